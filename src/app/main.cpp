#include <QApplication>
#include <QStyleFactory>

#include "app/TForm16.h"

// korvane-duplicates [file.sdf]: the window; an SD file given on the command
// line is taken as if it had been chosen with "Open".
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  korvane::TForm16 window;
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1)
    window.OpenSdFile(args.at(1).toStdString());
  return app.exec();
}
