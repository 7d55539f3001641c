#pragma once

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisRun.h"
#include "analysis/BrowsingState.h"
#include "analysis/LoadedDescriptors.h"
#include "app/DialogMessageSink.h"
#include "app/DialogService.h"
#include "app/DrawingLayout.h"
#include "app/RelationLabel.h"
#include "app/WindowProgressSink.h"
#include "core/WorkFolder.h"
#include "sdf/MatchingLevel.h"
#include "descriptors/DescriptorFileKind.h"
#include "pairs/PairStore.h"
#include "sdf/PropertyReader.h"
#include "sdf/TableRows.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QWidget;

namespace korvane {

class BusyInputFilter;
class LogView;
class SdfFile;
class ShapedButton;
class TMol2DView;

// The one window: every control, all working state and every user action.
// Handlers are thin: they read the controls, call the core and write the
// controls. Long work runs on a worker thread (see RunLongWork) while the
// window keeps repainting; the other controls are blocked meanwhile and Esc
// asks the work to stop.
class TForm16 : public QMainWindow {
  Q_OBJECT

 public:
  // The window's client height before and after the first "Analyze".
  static constexpr int kCompactHeight = 107;
  static constexpr int kFullHeight = 680;
  static constexpr int kClientWidth = 872;

  // `dialogs` null: the real message boxes and file dialogs.
  explicit TForm16(DialogService* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm16() override;

  // Takes an SD file as if it had been chosen with "Open" (the program's
  // optional argument).
  void OpenSdFile(const std::string& path);

  // The matching level the next analysis of generated fragments runs at (the
  // program's --as-written and --parent choose it for scripted starts).
  void SetMatchingLevel(MatchingLevel level);
  MatchingLevel ChosenMatchingLevel() const;

  // Asks the long work in progress, if any, to stop.
  void CancelLongWork();
  bool Busy() const { return busy_; }

  // Handlers, named after the controls they serve; each says what the user
  // pressed.
  // The window has been created.
  void FormCreate();
  // "?" at the top right.
  void Button2Click();
  // Typing in, or picking from, the property box.
  void ComboBox1Change();
  // "2D layout" ticked or cleared.
  void CheckBox2Click();
  // "Open" beside the SD file box.
  void BitBtn2Click();
  // "Open" beside the descriptor file box.
  void IAeverButton5Click();
  // "Analyze".
  void IAeverButton6Click();
  // "F": the first compound.
  void IAeverButton11Click();
  // "Previous" above the compound.
  void IAeverButton1Click();
  // "Next" above the compound.
  void IAeverButton2Click();
  // "L": the last compound.
  void IAeverButton50Click();
  // "GO TO" with a number in the box under it.
  void IAeverButton60Click();
  // The double left chevron: back to a compound with duplicates.
  void IAeverButton8Click();
  // The double right chevron: on to a compound with duplicates.
  void IAeverButton9Click();
  // "Previous" above the duplicate.
  void IAeverButton3Click();
  // "Next" above the duplicate.
  void IAeverButton4Click();
  // "RECALCULATE" with a threshold in the box above it.
  void IAeverButton12Click();
  // "RESET".
  void IAeverButton13Click();
  // "Auto. Search".
  void IAeverButton7Click();
  // "Delete Compound" (or "Restore Compound") under the compound.
  void SpeedButton4Click();
  // "Delete Compound" (or "Restore Compound") under the duplicate.
  void SpeedButton2Click();
  // "Restore ALL".
  void SpeedButton1Click();
  // "LIST OF DELETED CPDs".
  void IAeverButton17Click();
  // "CLEAN SDFile".
  void IAeverButton16Click();
  // "SAVE LIST TO FILE".
  void IAeverButton15Click();
  // "CLEAN LIST".
  void IAeverButton14Click();

  // Display routines of browsing: the full display of the current compound
  // with its first duplicate; the duplicates of compound n; compound n's
  // drawing on the left, on the right.
  void DISPLAY_FUNC();
  void DF_Str_Builder(std::int32_t n);
  void Display_Mol(std::int32_t n);
  void Display_Dupp(std::int32_t n);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What reading a chosen SD file found; the automatic search's lines and
  // where it ended.
  struct SdFileScan;
  struct AutoSearchRun;

  // The controls, one builder per panel, then the handlers bound to them.
  void BuildControls();
  void BuildTopPanel();
  void BuildCompoundPanel();
  void BuildDuplicateArea();
  void BuildBottomPanel();
  void BindHandlers();
  // Binds a control's click to a handler: no handler starts while long work
  // runs, and what a handler throws ends it with the standard error box.
  void Bind(QPushButton* button, void (TForm16::*handler)());
  void Guarded(const std::function<void()>& handler);
  void ShowError(const std::string& text);
  void Inform(MessageSink::Kind kind, const std::string& text);
  // Whether an Esc that came while the work ran, after its last look at
  // the request, still stops it (ECancelled once it has ended).
  enum class LateStop { Taken, Ignored };
  // Runs `work` off the GUI thread with the controls blocked; rethrows what
  // it threw. Esc is taken from the moment this is called: the work stops at
  // its next look, and with LateStop::Taken a work that ended meanwhile ends
  // in ECancelled all the same, so the caller keeps nothing of it.
  void RunLongWork(const std::function<void(ProgressSink&)>& work,
                   LateStop stopLate = LateStop::Taken);
  void BlockControls(bool block);
  void SetClientHeight(int height);
  void LogLine(const std::string& line);
  void LogLines(std::vector<std::string> lines);
  void ClearLog();

  // Files.
  // The working directory follows the folder of the file last chosen.
  void FollowChosenFile(const std::string& path);
  // Takes an SD file already chosen: reads it, logs its record count and
  // offers its data-item names.
  void TakeSdFile(const std::string& path);
  // Shows `path` as the SD file and reads it as long work; a stopped read
  // gives the file open before back.
  SdFileScan ScanSdFile(const std::string& path);
  void LogRecordCount(std::int64_t textAfterEnd);
  // The items of the property box; the text typed or picked stays.
  void OfferPropertyNames(const std::vector<std::string>& names);
  // Loads a descriptor file as long work; the window keeps what it loaded
  // only when the load has ended unstopped. The status, or nothing when
  // there was nothing to load.
  std::optional<std::string> LoadDescriptors(DescriptorFileKind kind, const std::string& chosen);
  // The SD file reader bound to SdfPath (opened when first needed).
  SdfFile& SdfText();
  // Compound n's value of the data item named in ComboBox1, as its box shows
  // it. `reader` is made on the first read and kept for the others of the
  // same display, so an item that no record has is said once per display.
  std::string ReadPropertyText(std::int32_t n, std::optional<PropertyReader>& reader);

  // Browsing.
  void DrawRecord(TMol2DView* view, std::int32_t n);
  // The current compound on the left: drawing, property, deletion state.
  void ShowCompound(std::int32_t n, std::optional<PropertyReader>& property);
  // The duplicate at the current position on the right, if there is one.
  void ShowDuplicate(std::optional<PropertyReader>& property);
  void ShowCompoundState(std::int32_t n);
  void ShowDuplicateState(std::int32_t m);
  // The relation label of the pair of the current compound and m.
  void ShowRelation(std::int32_t m);
  void ShowDistance(std::int32_t n, std::int32_t m);
  void ShowNoDuplicate();
  std::string PairLogLine() const;
  // The duplicates' "Next" (+1) and "Previous" (-1).
  void StepDuplicate(int step);
  // The chevrons: on to the next compound with duplicates in direction
  // `step` (+1 or -1).
  void SearchWithDuplicates(int step);
  void ApplyRule(bool thresholdMode, double threshold);
  // Both "Delete Compound" buttons: the caption says which way the click goes.
  void ToggleCompound(std::int32_t n, QPushButton* button, QLabel* deletedLabel);

  // The automatic search.
  AutoSearchRun RunAutoSearch();
  // The window as the search leaves it: the last compound, with its last
  // duplicate if it has any.
  void ShowWhereTheSearchEnded(const AutoSearchRun& run);

  // The analysis run.
  // Why "Analyze" cannot start with what is loaded, if it cannot.
  std::optional<std::string> AnalysisRefusal(bool descriptorFile, bool smfKind) const;
  void RunAnalysisRun(bool descriptorFile, bool smfKind, bool skipBad);
  void LogSkippedRecords(const AnalysisResult& result);
  AnalysisRequest AnalysisRequestFor(bool descriptorFile, bool smfKind) const;
  // Nothing of the window's state changes before a run has succeeded.
  void TakeAnalysisResult(AnalysisResult result, bool descriptorFile, bool normalized);
  void FinishAnalysis();

  // Services.
  std::unique_ptr<DialogService> ownDialogs_;
  DialogService* dialogs_;
  std::unique_ptr<DialogMessageSink> messages_;
  std::unique_ptr<WindowProgressSink> progress_;
  std::unique_ptr<BusyInputFilter> inputFilter_;
  std::unique_ptr<DrawingLayout> layout_;
  std::unique_ptr<RelationLabel> relation_;
  // The compounds the two views show (0: none yet), to draw them again.
  std::int32_t shownCompound_ = 0;
  std::int32_t shownDuplicate_ = 0;
  bool busy_ = false;
  bool closePending_ = false;
  std::vector<std::pair<QWidget*, bool>> blocked_;

  // Controls, named as on the form.
  QWidget* central_ = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QLabel* Label14 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  // The matching level: as written, structure (at start) or parent.
  QComboBox* LevelBox = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  ShapedButton* IAeverButton6 = nullptr;
  ShapedButton* IAeverButton7 = nullptr;
  QLabel* Label15 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* Button2 = nullptr;

  QFrame* Panel1 = nullptr;
  ShapedButton* IAeverButton11 = nullptr;
  ShapedButton* IAeverButton1 = nullptr;
  ShapedButton* IAeverButton8 = nullptr;
  ShapedButton* IAeverButton5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  ShapedButton* IAeverButton2 = nullptr;
  ShapedButton* IAeverButton9 = nullptr;
  ShapedButton* IAeverButton10 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label16 = nullptr;
  TMol2DView* Mol2DView1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* SpeedButton4 = nullptr;

  QLabel* Label12 = nullptr;
  ShapedButton* IAeverButton3 = nullptr;
  ShapedButton* IAeverButton4 = nullptr;
  TMol2DView* Mol2DView2 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* LabelRelation = nullptr;
  // Beside the duplicate's ID: the distance of the pair on show.
  QLabel* LabelDistance = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* SpeedButton2 = nullptr;

  QFrame* Panel3 = nullptr;
  QLabel* Label13 = nullptr;
  QLineEdit* Edit4 = nullptr;
  ShapedButton* IAeverButton12 = nullptr;
  ShapedButton* IAeverButton13 = nullptr;
  ShapedButton* IAeverButton17 = nullptr;
  ShapedButton* IAeverButton16 = nullptr;
  ShapedButton* IAeverButton15 = nullptr;
  ShapedButton* IAeverButton14 = nullptr;
  LogView* Memo1 = nullptr;
  QFrame* Panel4 = nullptr;

  // Working state.
  std::string SdfPath;
  // Where the SD file is read: SdfPath itself, or its decompressed copy in
  // InputCopies_ when SdfPath is gzip-compressed.
  std::string SdfReadPath_;
  WorkFolder InputCopies_;
  // The rows behind SdfReadPath_ when SdfPath is a SMILES file or a table:
  // the cleaned copy is written in the user's format from them.
  std::shared_ptr<const TableRows> TableRows_;
  std::string SmfPath;
  std::unique_ptr<SdfFile> SdfText_;
  std::int32_t NbCompounds = 0;
  std::int32_t NbDescriptors = 0;
  bool SdfChosen = false;
  bool PropChosen = false;
  // The descriptor table (DescTable) and SMF matrix (SmfMatrix) loaded,
  // shared with the pair store.
  LoadedDescriptors Descriptors;
  // The file name last chosen in the descriptor-file dialog.
  std::string DescriptorDialogFile;
  // Who duplicates whom, from the last analysis run (DistMatrix).
  std::unique_ptr<PairStore> DistMatrix;
  // The distance of a pair under the last analysis run; empty before one.
  std::function<double(std::int32_t, std::int32_t)> PairDistance_;
  // Whether records with 3D coordinates are drawn in the 2D layout: the
  // user's last choice for such a file, kept between runs (true until the
  // user first unticks "2D layout" with a 3D record on show).
  bool LayoutFor3d_ = true;
  // The file on show has 3D coordinates (its first record has).
  bool FileIs3d_ = false;
  // Where the user is (CpdIndex, DuppIndex, DuppList, DuppFound), the
  // presence flags (Present) and which distances count (ThresholdMode,
  // DistThreshold).
  BrowsingState Browsing;
  // The pair lines of the last automatic search, line j at index j - 1;
  // shared with the log that shows them.
  std::shared_ptr<const std::vector<std::string>> AutoLines;
  std::int32_t AutoCount = 0;
};

}  // namespace korvane
