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
  // The window's tests pin the fragment rules on the records as written;
  // the tests of the matching levels choose theirs.
  WindowDriver() : window(std::make_unique<TForm16>(&dialogs)) {
    window->SetMatchingLevel(MatchingLevel::AsWritten);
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

  // The user's actions, each made as the user makes it: a click on a hidden
  // or disabled button does nothing.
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
  // Types `name` into the property box.
  void ChooseProperty(const std::string& name) {
    Combo()->setEditText(QString::fromStdString(name));
  }
  void Analyze() { Click("IAeverButton6"); }
  void AutoSearch() { Click("IAeverButton7"); }
  // The compounds: "F", "Previous", "Next", "L", "GO TO" and the chevrons.
  void FirstCompound() { Click("IAeverButton11"); }
  void PreviousCompound() { Click("IAeverButton1"); }
  void NextCompound() { Click("IAeverButton2"); }
  void LastCompound() { Click("IAeverButton10"); }
  void GoTo(const std::string& number) {
    Edit("Edit6")->setText(QString::fromStdString(number));
    Click("IAeverButton5");
  }
  void PreviousWithDuplicates() { Click("IAeverButton8"); }
  void NextWithDuplicates() { Click("IAeverButton9"); }
  // The duplicates of the current compound: "Previous" and "Next" above them.
  void PreviousDuplicate() { Click("IAeverButton3"); }
  void NextDuplicate() { Click("IAeverButton4"); }
  // "RECALCULATE" with `threshold` typed in its box; "RESET".
  void Recalculate(const std::string& threshold) {
    Edit("Edit4")->setText(QString::fromStdString(threshold));
    Click("IAeverButton12");
  }
  void Reset() { Click("IAeverButton13"); }
  // The "Delete Compound" buttons under the compound and the duplicate, and
  // "Restore ALL".
  void ToggleCompound() { Click("SpeedButton4"); }
  void ToggleDuplicate() { Click("SpeedButton2"); }
  void RestoreAll() { Click("SpeedButton1"); }
  // "LIST OF DELETED CPDs", "CLEAN SDFile", "SAVE LIST TO FILE", "CLEAN LIST".
  void ListDeleted() { Click("IAeverButton17"); }
  void CleanSdFile() { Click("IAeverButton16"); }
  void SaveList() { Click("IAeverButton15"); }
  void CleanList() { Click("IAeverButton14"); }

  // What the window shows.
  std::string SdPath() { return Text("Edit5"); }
  std::string DescriptorPath() { return Text("Edit1"); }
  std::string Status() { return Text("Label15"); }
  std::string Compound() { return Text("Label10"); }
  std::string CompoundProperty() { return Text("Edit2"); }
  std::string Duplicate() { return Text("Label11"); }
  std::string DuplicateProperty() { return Text("Edit3"); }
  // "2 / 3": the duplicate shown and how many there are.
  std::string Position() { return Text("Label12"); }
  bool NoDuplicateShown() { return Shown("Label6"); }
  bool CompoundDeletedShown() { return Shown("Label16"); }
  bool DuplicateDeletedShown() { return Shown("Label7"); }
  std::string CompoundToggleCaption() { return Text("SpeedButton4"); }
  std::string DuplicateToggleCaption() { return Text("SpeedButton2"); }

  QTemporaryDir dir;
  QString previousDir;
  FakeDialogs dialogs;
  std::unique_ptr<TForm16> window;
};

}  // namespace korvane::testing
