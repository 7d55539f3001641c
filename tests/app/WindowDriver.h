#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeDialogs.h"
#include "app/LogView.h"
#include "app/TForm16.h"
#include "depiction/TMol2DView.h"

namespace korvane::testing {

// One real window with the fake dialogs, shown offscreen, and a scratch
// folder that is also the working directory while the test runs (the window
// writes its fixed-name files there).
class WindowDriver {
 public:
  WindowDriver() : window(std::make_unique<TForm16>(&dialogs)) {
    EXPECT_TRUE(dir.isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    window->show();
  }
  ~WindowDriver() {
    window.reset();
    QDir::setCurrent(previousDir);
  }

  template <class T>
  T* Get(const char* name) {
    T* widget = window->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLabel* Label(const char* name) { return Get<QLabel>(name); }
  QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }
  QPushButton* Button(const char* name) { return Get<QPushButton>(name); }
  QComboBox* Combo() { return Get<QComboBox>("ComboBox1"); }
  QRadioButton* Radio(const char* name) { return Get<QRadioButton>(name); }

  std::string Text(const char* name) {
    if (auto* label = window->findChild<QLabel*>(name))
      return label->text().toStdString();
    if (auto* edit = window->findChild<QLineEdit*>(name))
      return edit->text().toStdString();
    if (auto* button = window->findChild<QPushButton*>(name))
      return button->text().toStdString();
    ADD_FAILURE() << "no text control " << name;
    return {};
  }
  bool Shown(const char* name) { return Get<QWidget>(name)->isVisible(); }
  bool Enabled(const char* name) { return Get<QWidget>(name)->isEnabled(); }

  // A click as the user makes it: nothing happens on a hidden or disabled
  // button. Returns when the handler (and any long work) is over.
  void Click(const char* name) { Button(name)->click(); }

  std::vector<std::string> Log() { return Get<LogView>("Memo1")->Lines(); }

  std::string Path(const std::string& name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  // Writes `text` byte for byte.
  std::string WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
  }

  // "Open" beside the SD path, answering the dialog with `path`.
  void OpenSd(const std::string& path) {
    dialogs.Answer(path);
    Click("BitBtn2");
  }
  // "Open" beside the descriptor path with the kind radio button `kind`.
  void OpenDescriptor(const char* kind, const std::string& path) {
    Radio(kind)->setChecked(true);
    dialogs.Answer(path);
    Click("BitBtn1");
  }

  QTemporaryDir dir;
  QString previousDir;
  FakeDialogs dialogs;
  std::unique_ptr<TForm16> window;
};

}  // namespace korvane::testing
