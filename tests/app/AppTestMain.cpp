#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>

#include <unistd.h>

#include <cstdlib>
#include <string>

// The window tests need a QApplication before any widget exists, and must
// run without a display (also when ctest lists the tests).
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string runtime = QDir::tempPath().toStdString() + "/korvane-app-tests-runtime";
    QDir().mkpath(QString::fromStdString(runtime));
    QFile::setPermissions(QString::fromStdString(runtime),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  // The window keeps one setting between runs; the tests keep theirs in a
  // folder of their own, never in the user's, and one per process, since
  // ctest runs several test processes at once.
  const std::string config = QDir::tempPath().toStdString() + "/korvane-app-tests-config-" +
                             std::to_string(::getpid());
  QDir().mkpath(QString::fromStdString(config));
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int status = 0;
  {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  QDir(QString::fromStdString(config)).removeRecursively();
  return status;
}
