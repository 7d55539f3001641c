#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdlib>

#include "app/TForm16.h"
#include "core/HeapRetention.h"
#include "core/TemporaryPaths.h"
#include "core/WorkFolder.h"

// korvane-duplicates [file.sdf]: the window; an SD file given on the command
// line is taken as if it had been chosen with "Open".
int main(int argc, char* argv[]) {
  korvane::ReturnLargeBlocksToSystem();
  // Qt wants a private runtime folder and complains on every start when the
  // session has none (a plain ssh login, a container). One of our own, 0700
  // under $TMPDIR, keeps it quiet and goes away with the window; declared
  // before the application so that it outlives it.
  korvane::WorkFolder runtime;
  // Ended by Ctrl-C or a kill, the window leaves neither that folder nor a
  // half-written file behind.
  korvane::TemporaryPaths::InstallSignalHandlers();
  const char* xdgRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (xdgRuntime == nullptr || *xdgRuntime == '\0')
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  korvane::TForm16 window;
  window.show();
  // [--as-written | --parent] [file.sdf]: the matching level and the SD file
  // of a scripted start.
  std::string path;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args.at(i) == "--as-written")
      window.SetMatchingLevel(korvane::MatchingLevel::AsWritten);
    else if (args.at(i) == "--parent")
      window.SetMatchingLevel(korvane::MatchingLevel::Parent);
    else if (args.at(i) == "--structure" || args.at(i) == "--normalize")
      window.SetMatchingLevel(korvane::MatchingLevel::Structure);
    else if (path.empty())
      path = args.at(i).toStdString();
  }
  if (!path.empty()) {
    // Once the event loop runs, so the window is on screen while the file is
    // read and any message about it has the window as its parent.
    QTimer::singleShot(0, &window, [&window, path] { window.OpenSdFile(path); });
  }
  return app.exec();
}
