#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include "app/TForm16.h"

// korvane-duplicates [file.sdf]: the window; an SD file given on the command
// line is taken as if it had been chosen with "Open".
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  korvane::TForm16 window;
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    // Once the event loop runs, so the window is on screen while the file is
    // read and any message about it has the window as its parent.
    const std::string path = args.at(1).toStdString();
    QTimer::singleShot(0, &window, [&window, path] { window.OpenSdFile(path); });
  }
  return app.exec();
}
