// The main window: its controls, the state of a session and every user action.

#include "app/TForm16.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "analysis/AutoSearch.h"
#include "analysis/DeletedList.h"
#include "analysis/PairList.h"
#include "app/BusyInputFilter.h"
#include "app/ChevronPicture.h"
#include "app/LogView.h"
#include "app/LongTask.h"
#include "app/QtDialogService.h"
#include "app/ShapedButton.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/SameFile.h"
#include "depiction/TMol2DView.h"
#include "fragments/NormalizationStep.h"
#include "pairs/TableEuclidean.h"
#include "rdkit/SmilesTable.h"
#include "sdf/CleanedSdf.h"
#include "sdf/CleanedTable.h"
#include "sdf/InputFormat.h"
#include "sdf/SdfFile.h"

namespace korvane {

namespace {

// The reading error as raised (its first line, the box's as ever), then
// where it is and what was wrong, and the way on.
std::string UnreadableRecordText(const EInputError& error, const std::string& shownFile) {
  std::string text = error.what();
  text += "\n\nCompound " + std::to_string(error.Compound());
  if (!error.Title().empty())
    text += " (" + error.Title() + ")";
  if (error.Line() > 0)
    text += ", line " + std::to_string(error.Line());
  if (!shownFile.empty())
    text += " of " + shownFile;
  if (!error.Detail().empty())
    text += ": " + error.Detail();
  text += "\n\nSkip the records that cannot be read and go on? They take part in no pair.";
  return text;
}

// The one setting kept between runs: how 3D files open.
constexpr const char* kLayoutFor3dKey = "drawing/2dLayoutFor3dRecords";

QSettings Settings() {
  return QSettings(QStringLiteral("KORVANE"), QStringLiteral("Duplicates"));
}

// The name ending of the SD text made of a SMILES file's or a table's rows.
constexpr const char* kRowsCopySuffix = "-rows.sdf";

bool IsRowsCopy(const std::string& readPath) {
  const std::string suffix = kRowsCopySuffix;
  return readPath.size() > suffix.size() &&
         readPath.compare(readPath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

namespace {

const char* const kCaption = "KORVANE/Duplicates v1.2";
const char* const kFontFamily = "DejaVu Sans";

const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);

QFont PixelFont(int pixels, bool bold) {
  QFont font(kFontFamily);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The labels' bold face, semi-condensed: DejaVu Sans runs wider than the
// narrow sans the form was laid out with, and each label must end before
// the box it names.
QFont LabelFont() {
  QFont font = PixelFont(11, true);
  font.setStretch(QFont::SemiCondensed);
  return font;
}

QFrame* MakePanel(QWidget* parent, const char* name, int x, int y, int w, int h, int bevel,
                  const QString& colour = "black") {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setGeometry(x, y, w, h);
  panel->setStyleSheet(QString("QFrame#%1 { background-color: %2; border: %3px outset #808080; }")
                           .arg(name, colour)
                           .arg(bevel));
  return panel;
}

// Labels size themselves to their text, as the form's labels do; `width`
// fixes the width of those whose text changes while the program runs.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour,
                  int x, int y, int width = 0) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(LabelFont());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->move(x, y);
  label->adjustSize();
  if (width > 0)
    label->resize(width, label->height());
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const QColor& background = kWhite) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, w, h);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, Qt::black);
  edit->setPalette(palette);
  return edit;
}

QPushButton* MakePushButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                            int w, int h) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(x, y, w, h);
  return button;
}

ShapedButton* MakeShaped(QWidget* parent, const char* name, const QString& caption, int x, int y,
                         int w, int h, ShapedButton::Shape shape = ShapedButton::Shape::Rectangle,
                         const QColor& fill = kSilver, const QColor& centre = kWhite) {
  auto* button = new ShapedButton(caption, shape, fill, centre, parent);
  button->setObjectName(name);
  button->setGeometry(x, y, w, h);
  return button;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, int x, int y) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  QPalette palette = radio->palette();
  palette.setColor(QPalette::WindowText, kWhite);
  radio->setPalette(palette);
  radio->move(x, y);
  radio->adjustSize();
  return radio;
}

TMol2DView* MakeView(QWidget* parent, const char* name, int x, int y, MessageSink* messages) {
  auto* view = new TMol2DView(parent);
  view->setObjectName(name);
  view->setGeometry(x, y, 428, 362);
  view->SetColorAtoms(true);
  view->SetTerminalGroups(true);
  view->SetDoubleBoundSpace(5);
  view->SetStereoBoundWidth(3);
  view->SetMessageSink(messages);
  return view;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int x, int y) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(name);
  QPalette palette = check->palette();
  palette.setColor(QPalette::WindowText, kWhite);
  check->setPalette(palette);
  check->move(x, y);
  check->adjustSize();
  check->setChecked(false);
  return check;
}

// The descriptor file kind of the checked radio button, and the filter of
// its file dialog.
struct DescriptorChoice {
  DescriptorFileKind kind;
  const char* filter;
};

DescriptorChoice CheckedDescriptorKind(bool dragon, bool smf, bool svm) {
  if (dragon)
    return {DescriptorFileKind::DragonTxt, "Dragon TXT File (*.TXT)|*.TXT"};
  if (smf)
    return {DescriptorFileKind::Smf, "SMF File (*.SMF)|*.SMF"};
  if (svm)
    return {DescriptorFileKind::Svm, "SVM File (*.SVM)|*.SVM"};
  return {DescriptorFileKind::Txt, "Text File (*.TXT)|*.TXT"};
}

// During a run in order-independent mode, the warnings about records that
// could not be normalized (one per record) are kept for the log instead of
// one box each; every other message goes to the boxes as before. Called from
// the run's thread.
class NormalizationWarnings : public MessageSink {
 public:
  explicit NormalizationWarnings(MessageSink& boxes) : boxes_(boxes) {}
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    if (caption == NormalizationStep::kCaption) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back("Warning: " + text);
      return;
    }
    boxes_.Show(kind, caption, text);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(lines_);
  }

 private:
  MessageSink& boxes_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace

// What reading a chosen SD file found.
struct TForm16::SdFileScan {
  std::string readPath;  // the file itself, or its decompressed copy
  std::unique_ptr<SdfFile> file;
  std::int32_t count = 0;
  std::int64_t textAfterEnd = 0;
  std::vector<std::string> names;
  std::shared_ptr<const TableRows> rows;  // a SMILES file or table's rows
};

// The lines of an automatic search, the property boxes as it leaves them,
// and its last step.
struct TForm16::AutoSearchRun {
  AutoSearchState state;
  std::vector<std::string> lines;
  AutoSearchStep last;
};

TForm16::TForm16(DialogService* dialogs, QWidget* parent) : QMainWindow(parent) {
  if (dialogs == nullptr) {
    ownDialogs_ = std::make_unique<QtDialogService>(this);
    dialogs = ownDialogs_.get();
  }
  dialogs_ = dialogs;
  messages_ = std::make_unique<DialogMessageSink>(*dialogs_, this);
  BuildControls();
  progress_ = std::make_unique<WindowProgressSink>(ProgressBar1, Label15);

  // Esc asks the running long work to stop; it is the one key that still
  // works while the other controls are blocked.
  inputFilter_ = std::make_unique<BusyInputFilter>(this, [this] { CancelLongWork(); });
  layout_ = std::make_unique<DrawingLayout>();
  LayoutFor3d_ = Settings().value(kLayoutFor3dKey, true).toBool();

  // Centred for the full window, so that growing it keeps it on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.x() + (desk.width() - kClientWidth) / 2,
         desk.y() + std::max(0, (desk.height() - kFullHeight) / 2));
  }
  FormCreate();
}

TForm16::~TForm16() = default;

// ---------------------------------------------------------------------------
// Controls

void TForm16::BuildControls() {
  setWindowTitle(kCaption);
  setFont(PixelFont(11, false));
  central_ = new QWidget(this);
  central_->setObjectName("Form16");
  central_->setAutoFillBackground(true);
  QPalette palette = central_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  central_->setPalette(palette);
  setCentralWidget(central_);
  setFixedSize(kClientWidth, kFullHeight);

  BuildTopPanel();
  BuildCompoundPanel();
  BuildDuplicateArea();
  BuildBottomPanel();
  BindHandlers();
}

// The files, the property, "Analyze" and the progress.
void TForm16::BuildTopPanel() {
  Panel2 = MakePanel(central_, "Panel2", -2, -2, 876, 102, 2);
  Label1 = MakeLabel(Panel2, "Label1", "Select SDF file:", kYellow, 40, 8);
  Edit5 = MakeEdit(Panel2, "Edit5", 132, 5, 297, 21, kYellow);
  BitBtn2 = MakePushButton(Panel2, "BitBtn2", "Open", 428, 5, 98, 21);
  Label14 = MakeLabel(Panel2, "Label14", "Select descriptor file:", kWhite, 8, 30);
  Edit1 = MakeEdit(Panel2, "Edit1", 132, 27, 297, 21, kWhite);
  BitBtn1 = MakePushButton(Panel2, "BitBtn1", "Open", 428, 28, 98, 21);
  RadioButton1 = MakeRadio(Panel2, "RadioButton1", "TXT File", 96, 52);
  RadioButton2 = MakeRadio(Panel2, "RadioButton2", "Dragon TXT File", 177, 52);
  RadioButton3 = MakeRadio(Panel2, "RadioButton3", "SMF File", 297, 52);
  RadioButton4 = MakeRadio(Panel2, "RadioButton4", "SVM File", 375, 52);
  RadioButton4->setVisible(false);
  // Where the hidden "SVM File" stands, so it covers no other control.
  // The matching level: how each record is read before its fragments are
  // counted; the structure level at start.
  LevelBox = new QComboBox(Panel2);
  LevelBox->setObjectName("LevelBox");
  for (MatchingLevel level :
       {MatchingLevel::AsWritten, MatchingLevel::Structure, MatchingLevel::Parent}) {
    LevelBox->addItem(QString::fromUtf8(std::string(MatchingLevelName(level)).c_str()),
                      static_cast<int>(level));
  }
  LevelBox->setToolTip(
      "How two records must agree to be duplicates: as written, as one "
      "structure, or as one parent (salts, charges and tautomers set aside)");
  LevelBox->setGeometry(375, 50, 88, 21);
  SetMatchingLevel(MatchingLevel::Structure);
  // Off at start: the drawings are the MOL blocks as written. Right after
  // "Order-independent", before the "Analyze" button.
  CheckBox2 =
      MakeCheck(Panel2, "CheckBox2", "2D layout", LevelBox->x() + LevelBox->width() + 6, 52);
  RadioButton1->setChecked(true);
  Label2 = MakeLabel(Panel2, "Label2", "Select Property:", kWhite, 539, 13);
  ComboBox1 = new QComboBox(Panel2);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setGeometry(633, 8, 162, 21);
  IAeverButton6 = MakeShaped(Panel2, "IAeverButton6", "Analyze", 597, 39, 209, 26,
                             ShapedButton::Shape::Oval, kYellow, kWhite);
  IAeverButton6->SetCaptionFont(21, Qt::black);
  IAeverButton7 = MakeShaped(Panel2, "IAeverButton7", "Auto. Search", 597, 67, 209, 26,
                             ShapedButton::Shape::Oval, kRed, kWhite);
  IAeverButton7->SetCaptionFont(14, Qt::black);
  Label15 =
      MakeLabel(Panel2, "Label15", "Calculations in progress ...      XX % ", kYellow, 12, 70, 513);
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(12, 86, 513, 12);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setToolTip("Esc stops the work in progress");
  Button2 = MakePushButton(Panel2, "Button2", "?", 834, 7, 36, 25);
}

// Navigation and the current compound.
void TForm16::BuildCompoundPanel() {
  Panel1 = MakePanel(central_, "Panel1", -2, 98, 434, 473, 2);
  IAeverButton11 = MakeShaped(Panel1, "IAeverButton11", "F", 5, 8, 19, 36);
  IAeverButton1 = MakeShaped(Panel1, "IAeverButton1", "Previous", 24, 8, 75, 19);
  IAeverButton8 = MakeShaped(Panel1, "IAeverButton8", "", 24, 27, 74, 17);
  IAeverButton8->setIcon(QIcon(DoubleChevronPicture(true, QSize(30, 11))));
  IAeverButton8->setIconSize(QSize(30, 11));
  IAeverButton8->setToolTip("Previous compound with duplicates");
  IAeverButton5 = MakeShaped(Panel1, "IAeverButton5", "GO TO", 97, 8, 49, 18);
  Edit6 = MakeEdit(Panel1, "Edit6", 98, 25, 47, 21);
  IAeverButton2 = MakeShaped(Panel1, "IAeverButton2", "Next", 146, 8, 75, 19);
  IAeverButton9 = MakeShaped(Panel1, "IAeverButton9", "", 145, 27, 76, 17);
  IAeverButton9->setIcon(QIcon(DoubleChevronPicture(false, QSize(30, 11))));
  IAeverButton9->setIconSize(QSize(30, 11));
  IAeverButton9->setToolTip("Next compound with duplicates");
  IAeverButton10 = MakeShaped(Panel1, "IAeverButton10", "L", 221, 8, 19, 36);
  Label8 = MakeLabel(Panel1, "Label8", "ID :", kWhite, 266, 17);
  Label10 = MakeLabel(Panel1, "Label10", "XXX", kRed, 295, 17, 74);
  Label16 = MakeLabel(Panel1, "Label16", "DELETED", kYellow, 371, 17);
  Mol2DView1 = MakeView(Panel1, "Mol2DView1", 4, 47, messages_.get());
  Label6 = MakeLabel(Panel1, "Label6", "NO DUPPLICATE FOUND", kYellow, 18, 419);
  Label3 = MakeLabel(Panel1, "Label3", "Property value :", kWhite, 216, 419);
  Edit2 = MakeEdit(Panel1, "Edit2", 331, 416, 98, 24);
  SpeedButton1 = MakePushButton(Panel1, "SpeedButton1", "Restore ALL", 77, 446, 137, 22);
  SpeedButton4 = MakePushButton(Panel1, "SpeedButton4", "Delete Compound", 214, 446, 137, 22);
}

// The duplicate, right of the compound panel.
void TForm16::BuildDuplicateArea() {
  Label12 = MakeLabel(central_, "Label12", "XXXXXX", kWhite, 446, 116, 260);
  IAeverButton3 = MakeShaped(central_, "IAeverButton3", "Previous", 717, 114, 75, 20);
  IAeverButton4 = MakeShaped(central_, "IAeverButton4", "Next", 791, 114, 75, 20);
  Mol2DView2 = MakeView(central_, "Mol2DView2", 440, 145, messages_.get());
  Label9 = MakeLabel(central_, "Label9", "ID :", kWhite, 450, 515);
  Label11 = MakeLabel(central_, "Label11", "XXX", kRed, 478, 515, 98);
  Label7 = MakeLabel(central_, "Label7", "DELETED", kYellow, 579, 515);
  // Right of "Delete Compound", under the ID: what the pair really is.
  LabelRelation = MakeLabel(central_, "LabelRelation", "", kYellow, 583, 546);
  LabelDistance = MakeLabel(central_, "LabelDistance", "", kWhite, 450, 530, 180);
  relation_ = std::make_unique<RelationLabel>(LabelRelation);
  Label4 = MakeLabel(central_, "Label4", "Property value :", kWhite, 646, 515);
  Edit3 = MakeEdit(central_, "Edit3", 761, 512, 106, 24);
  SpeedButton2 = MakePushButton(central_, "SpeedButton2", "Delete Compound", 440, 544, 137, 22);
}

// Threshold, lists, the cleaned file and the message log.
void TForm16::BuildBottomPanel() {
  Panel3 = MakePanel(central_, "Panel3", -2, 570, 873, 116, 0);
  Label13 = MakeLabel(Panel3, "Label13", "Distance Threshold : ", kWhite, 14, 15);
  Edit4 = MakeEdit(Panel3, "Edit4", 134, 12, 56, 21);
  Edit4->setText("0.0");
  IAeverButton12 = MakeShaped(Panel3, "IAeverButton12", "RECALCULATE", 13, 34, 117, 22);
  IAeverButton13 = MakeShaped(Panel3, "IAeverButton13", "RESET", 129, 34, 62, 22);
  IAeverButton17 = MakeShaped(Panel3, "IAeverButton17", "LIST OF DELETED CPDs", 276, 1, 157, 20);
  IAeverButton16 = MakeShaped(Panel3, "IAeverButton16", "CLEAN SDFile", 276, 21, 157, 20);
  IAeverButton15 = MakeShaped(Panel3, "IAeverButton15", "SAVE LIST TO FILE", 276, 41, 157, 20);
  IAeverButton14 = MakeShaped(Panel3, "IAeverButton14", "CLEAN LIST", 276, 61, 157, 20);
  Memo1 = new LogView(Panel3);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(432, 1, 443, 112);
  Memo1->setFont(PixelFont(13, false));
  QPalette memo = Memo1->palette();
  memo.setColor(QPalette::Base, Qt::black);
  memo.setColor(QPalette::Text, kYellow);
  Memo1->setPalette(memo);
  Panel4 = MakePanel(Panel3, "Panel4", 421, 18, 12, 94, 1, "#404040");
}

// Handlers as the form binds them; several handler names do not match the
// control that triggers them.
void TForm16::BindHandlers() {
  Bind(Button2, &TForm16::Button2Click);
  Bind(BitBtn2, &TForm16::BitBtn2Click);
  Bind(BitBtn1, &TForm16::IAeverButton5Click);
  Bind(IAeverButton6, &TForm16::IAeverButton6Click);
  Bind(IAeverButton7, &TForm16::IAeverButton7Click);
  Bind(IAeverButton11, &TForm16::IAeverButton11Click);
  Bind(IAeverButton1, &TForm16::IAeverButton1Click);
  Bind(IAeverButton2, &TForm16::IAeverButton2Click);
  Bind(IAeverButton10, &TForm16::IAeverButton50Click);
  Bind(IAeverButton5, &TForm16::IAeverButton60Click);
  Bind(IAeverButton8, &TForm16::IAeverButton8Click);
  Bind(IAeverButton9, &TForm16::IAeverButton9Click);
  Bind(IAeverButton3, &TForm16::IAeverButton3Click);
  Bind(IAeverButton4, &TForm16::IAeverButton4Click);
  Bind(IAeverButton12, &TForm16::IAeverButton12Click);
  Bind(IAeverButton13, &TForm16::IAeverButton13Click);
  Bind(SpeedButton4, &TForm16::SpeedButton4Click);
  Bind(SpeedButton2, &TForm16::SpeedButton2Click);
  Bind(SpeedButton1, &TForm16::SpeedButton1Click);
  Bind(IAeverButton17, &TForm16::IAeverButton17Click);
  Bind(IAeverButton16, &TForm16::IAeverButton16Click);
  Bind(IAeverButton15, &TForm16::IAeverButton15Click);
  Bind(IAeverButton14, &TForm16::IAeverButton14Click);
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { Guarded([this] { CheckBox2Click(); }); });
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
}

// ---------------------------------------------------------------------------
// Running handlers and long work

void TForm16::Bind(QPushButton* button, void (TForm16::*handler)()) {
  connect(button, &QPushButton::clicked, this,
          [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void TForm16::Guarded(const std::function<void()>& handler) {
  // A click that slipped through while long work runs (a queued event, a
  // test's direct click) must not start a second handler inside the first.
  if (busy_)
    return;
  try {
    handler();
  } catch (const ECancelled&) {
    Label15->clear();
    ProgressBar1->setValue(0);
    LogLine("Stopped at the user's request.");
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unexpected error");
  }
}

void TForm16::ShowError(const std::string& text) {
  messages_->Show(MessageSink::Kind::Error, "", text);
}

void TForm16::Inform(MessageSink::Kind kind, const std::string& text) {
  messages_->Show(kind, "", text);
}

void TForm16::RunLongWork(const std::function<void(ProgressSink&)>& work, LateStop stopLate) {
  busy_ = true;
  progress_->Restart();
  // Input to the window stops at once; the controls are shown disabled only
  // when the work lasts long enough to be seen, so that quick work does not
  // make the window flicker.
  qApp->installEventFilter(inputFilter_.get());
  QTimer blockLater;
  blockLater.setSingleShot(true);
  connect(&blockLater, &QTimer::timeout, this, [this] { BlockControls(true); });
  blockLater.start(150);
  std::exception_ptr error;
  try {
    LongTask::Run([&] { work(*progress_); });
    // Some steps do not look for the request while they run (a file read
    // or scanned in one go): a stop asked meanwhile is taken when they end,
    // before the handler keeps anything they made.
    if (stopLate == LateStop::Taken)
      progress_->CheckCancel();
  } catch (...) {
    error = std::current_exception();
  }
  blockLater.stop();
  BlockControls(false);
  qApp->removeEventFilter(inputFilter_.get());
  busy_ = false;
  if (closePending_)
    QTimer::singleShot(0, this, &QWidget::close);
  if (error)
    std::rethrow_exception(error);
}

void TForm16::BlockControls(bool block) {
  if (block && !blocked_.empty())
    return;
  if (!block) {
    for (auto it = blocked_.rbegin(); it != blocked_.rend(); ++it)
      it->first->setEnabled(it->second);
    blocked_.clear();
    return;
  }
  // Each control keeps the state its stage gave it: what was disabled
  // before stays disabled afterwards. The log stays usable for scrolling.
  const QList<QWidget*> controls = {
      Edit5,          BitBtn2,        Edit1,          BitBtn1,        RadioButton1,
      RadioButton2,   RadioButton3,   LevelBox,       CheckBox2,      ComboBox1,
      IAeverButton6,  IAeverButton7,  Button2,        Panel1,         IAeverButton3,
      IAeverButton4,  SpeedButton2,   Edit3,          Edit4,          IAeverButton12,
      IAeverButton13, IAeverButton17, IAeverButton16, IAeverButton15, IAeverButton14};
  for (QWidget* control : controls) {
    blocked_.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
    control->setEnabled(false);
  }
}

void TForm16::CancelLongWork() {
  if (busy_)
    progress_->Cancel();
}

void TForm16::closeEvent(QCloseEvent* event) {
  // Closing ends the program without a question; running work is asked to
  // stop first and the window closes as soon as it has.
  if (busy_) {
    closePending_ = true;
    progress_->Cancel();
    event->ignore();
    return;
  }
  event->accept();
}

void TForm16::SetClientHeight(int height) {
  setFixedSize(kClientWidth, height);
}

void TForm16::LogLine(const std::string& line) {
  Memo1->AppendLine(line);
}

void TForm16::LogLines(std::vector<std::string> lines) {
  Memo1->AppendLines(std::move(lines));
}

void TForm16::ClearLog() {
  Memo1->Clear();
}

// ---------------------------------------------------------------------------
// Start and the top panel

void TForm16::FormCreate() {
  SetClientHeight(kCompactHeight);
  // The first compound, no duplicate shown, exact duplicates.
  Browsing = BrowsingState();
  Label10->clear();
  Label12->clear();
  Label11->clear();
  Label6->setVisible(false);
  Label15->clear();
  Label16->setVisible(false);
  IAeverButton7->setVisible(false);
  Panel1->setEnabled(false);
  Label7->setVisible(false);
  Panel3->setEnabled(false);
  IAeverButton3->setEnabled(false);
  IAeverButton4->setEnabled(false);
  SpeedButton2->setEnabled(false);
  SpeedButton1->setVisible(false);
  AutoCount = 0;
  AutoLines = std::make_shared<const std::vector<std::string>>();
  IAeverButton15->setVisible(false);
  IAeverButton14->setVisible(false);
  Button2->setVisible(false);
}

void TForm16::ComboBox1Change() {
  PropChosen = !ComboBox1->currentText().isEmpty();
}

void TForm16::Button2Click() {
  ClearLog();
  LogLines({"KORVANE/Duplicates v1.2",
            "Scientific contact: Dr. Anne Morel (anne.morel@korvane.example.org)",
            "Software contact: Pierre Lenoir (pierre.lenoir@korvane.example.org)", "",
            "Please refer to user manual for technical questions.",
            "For specific requests please do not hesitate to contact us."});
}

// ---------------------------------------------------------------------------
// Files

void TForm16::FollowChosenFile(const std::string& path) {
  const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
  if (!folder.isEmpty())
    QDir::setCurrent(folder);
}

SdfFile& TForm16::SdfText() {
  if (!SdfText_ || SdfText_->Path() != SdfReadPath_) {
    SdfText_.reset();
    SdfText_ = std::make_unique<SdfFile>(SdfReadPath_);
  }
  return *SdfText_;
}

void TForm16::BitBtn2Click() {
  const std::optional<std::string> chosen = dialogs_->OpenFileName(
      "Select *.SDF of Structures Data File",
      "SDF File (*.SDF)|*.SDF|SMILES or table|*.smi;*.smiles;*.csv;*.tsv;*.gz",
      ".SDF", false);
  if (!chosen || chosen->empty())
    return;
  FollowChosenFile(*chosen);
  TakeSdFile(*chosen);
}

void TForm16::OpenSdFile(const std::string& path) {
  // The path is made absolute before the working directory moves to its
  // folder, so a relative name from the command line keeps naming the file.
  const std::string absolute =
      QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  Guarded([&] {
    FollowChosenFile(absolute);
    TakeSdFile(absolute);
  });
}

void TForm16::TakeSdFile(const std::string& path) {
  const std::string previousCopy = SdfReadPath_ != SdfPath ? SdfReadPath_ : "";
  const std::string previousTableCopy =
      TableRows_ && TableRows_->SourcePath != SdfPath ? TableRows_->SourcePath : "";
  SdFileScan scan = ScanSdFile(path);
  TableRows_ = scan.rows;
  if (!previousTableCopy.empty() && !(TableRows_ && TableRows_->SourcePath == previousTableCopy))
    std::filesystem::remove(previousTableCopy);
  SdfReadPath_ = scan.readPath;
  SdfText_ = std::move(scan.file);
  // Docking output and 3D exports are an unreadable mass of hydrogens as
  // written: such a file opens in the 2D layout unless the user said no.
  // SMILES have no drawing of their own: they are laid out like 3D files.
  FileIs3d_ = scan.count >= 1 && (IsRowsCopy(scan.readPath) ||
                                  DrawingLayout::IsThreeD(SdfText_->ReadMolBlock(1)));
  if (FileIs3d_ && CheckBox2->isChecked() != LayoutFor3d_) {
    const QSignalBlocker quiet(CheckBox2);
    CheckBox2->setChecked(LayoutFor3d_);
    layout_->SetEnabled(LayoutFor3d_);
  }
  if (!previousCopy.empty() && previousCopy != scan.readPath)
    std::filesystem::remove(previousCopy);
  NbCompounds = scan.count;
  LogRecordCount(scan.textAfterEnd);
  OfferPropertyNames(scan.names);
  SdfChosen = true;
}

TForm16::SdFileScan TForm16::ScanSdFile(const std::string& path) {
  // What a stopped read gives back: the file open before stays open.
  const std::string previousPath = SdfPath;
  const std::string previousReadPath = SdfReadPath_;
  const std::string previousSmfPath = SmfPath;
  const QString previousText = Edit5->text();
  std::unique_ptr<SdfFile> previousFile = std::move(SdfText_);
  SdfPath = path;
  SdfReadPath_ = path;
  Edit5->setText(QString::fromStdString(SdfPath));
  // data.sdf.gz gets data.SMF, as data.sdf does.
  SmfPath = ChangeFileExt(WithoutGzipExt(SdfPath), ".SMF");
  relation_->Forget();

  SdFileScan scan;
  scan.readPath = path;
  try {
    RunLongWork([&](ProgressSink& progress) {
      // A compressed file is read from its decompressed copy.
      scan.readPath = InputCopies_.Spool(path, "input.sdf");
      progress.CheckCancel();
      // A SMILES file or a table is read as the SD text made of its rows.
      const InputFormat format = InputFormat::Of(scan.readPath, path);
      if (!format.IsSdf()) {
        // A fresh name: the copy of the file open now stays until this one is read.
        std::string rows;
        for (int n = 1; rows.empty() || std::filesystem::exists(rows); ++n)
          rows = InputCopies_.Path() + "/input-" + std::to_string(n) + kRowsCopySuffix;
        rows = InputCopies_.File(rows.substr(InputCopies_.Path().size() + 1));
        // A decompressed copy stays: the cleaned file is copied from it.
        scan.rows = std::make_shared<const TableRows>(
            SmilesTable::WriteSdf(scan.readPath, path, format, {}, rows, &progress));
        scan.readPath = rows;
      }
      scan.file = std::make_unique<SdfFile>(scan.readPath);
      scan.count = scan.file->RecordCount();
      progress.CheckCancel();
      scan.textAfterEnd = scan.file->TextAfterLastRecord();
      scan.names = Available_PROP(scan.readPath);
    });
  } catch (const ECancelled&) {
    if (scan.readPath != path && scan.readPath != previousReadPath)
      std::filesystem::remove(scan.readPath);
    SdfPath = previousPath;
    SdfReadPath_ = previousReadPath;
    SmfPath = previousSmfPath;
    Edit5->setText(previousText);
    SdfText_ = std::move(previousFile);
    throw;
  }
  return scan;
}

void TForm16::LogRecordCount(std::int64_t textAfterEnd) {
  LogLine(std::to_string(NbCompounds) + " structures found in SDFile.");
  // A last record without its "$$$$" line is not counted: say so rather than
  // lose it without a word.
  if (textAfterEnd != 0) {
    LogLine("Warning: the text from line " + std::to_string(textAfterEnd) +
            " on is not closed by a \"$$$$\" line: it is no record and is left out.");
  }
}

void TForm16::OfferPropertyNames(const std::vector<std::string>& names) {
  const QString text = ComboBox1->currentText();
  const QSignalBlocker quiet(ComboBox1);
  ComboBox1->clear();
  for (const std::string& name : names)
    ComboBox1->addItem(QString::fromStdString(name));
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(text);
}

void TForm16::IAeverButton5Click() {
  const DescriptorChoice choice = CheckedDescriptorKind(
      RadioButton2->isChecked(), RadioButton3->isChecked(), RadioButton4->isChecked());
  const std::optional<std::string> chosen =
      dialogs_->OpenFileName("Select Descriptor file", choice.filter, "", true);
  if (!chosen || chosen->empty())
    return;
  FollowChosenFile(*chosen);
  DescriptorDialogFile = *chosen;
  const std::optional<std::string> status = LoadDescriptors(choice.kind, *chosen);
  if (!status)
    return;
  Edit1->setText(QString::fromStdString(*chosen));
  NbCompounds = Descriptors.Compounds();
  NbDescriptors = Descriptors.Descriptors();
  Label15->setText(QString::fromStdString(*status));
}

std::optional<std::string> TForm16::LoadDescriptors(DescriptorFileKind kind,
                                                    const std::string& chosen) {
  LoadedDescriptors loaded = Descriptors;
  std::optional<std::string> status;
  RunLongWork([&](ProgressSink& progress) {
    progress.CheckCancel();
    // A compressed file is loaded from a decompressed copy, dropped after.
    const std::string readPath = InputCopies_.Spool(chosen, "descriptors");
    try {
      progress.CheckCancel();
      status = loaded.Load(kind, readPath, *messages_);
    } catch (...) {
      if (readPath != chosen)
        std::filesystem::remove(readPath);
      throw;
    }
    if (readPath != chosen)
      std::filesystem::remove(readPath);
  });
  if (status)
    Descriptors = std::move(loaded);
  return status;
}

// ---------------------------------------------------------------------------
// Browsing

void TForm16::DrawRecord(TMol2DView* view, std::int32_t n) {
  view->Clear();
  std::vector<std::uint8_t> hydrogens;
  const std::vector<std::string> lines =
      layout_->Apply(SdfText().ReadMolBlock(n), *messages_, hydrogens);
  view->LoadFromLines(lines);
  view->Drawing().ShowHydrogens(hydrogens);
}

void TForm16::Display_Mol(std::int32_t n) {
  DrawRecord(Mol2DView1, n);
  shownCompound_ = n;
}

void TForm16::Display_Dupp(std::int32_t n) {
  DrawRecord(Mol2DView2, n);
  shownDuplicate_ = n;
}

void TForm16::CheckBox2Click() {
  layout_->SetEnabled(CheckBox2->isChecked());
  if (FileIs3d_) {
    // The choice made for a 3D file is the one the next 3D file opens with.
    LayoutFor3d_ = CheckBox2->isChecked();
    Settings().setValue(kLayoutFor3dKey, LayoutFor3d_);
  }
  // The structures on show are drawn again the chosen way.
  if (shownCompound_ >= 1 && !Mol2DView1->Lines().empty())
    Display_Mol(shownCompound_);
  if (shownDuplicate_ >= 1 && !Mol2DView2->Lines().empty())
    Display_Dupp(shownDuplicate_);
}

std::string TForm16::ReadPropertyText(std::int32_t n, std::optional<PropertyReader>& reader) {
  if (!reader)
    reader.emplace(SdfText(), ComboBox1->currentText().toStdString(), *messages_);
  return reader->Read(n).Text();
}

void TForm16::DF_Str_Builder(std::int32_t n) {
  Browsing.ListDuplicates(DistMatrix.get(), n, NbCompounds);
}

void TForm16::ShowCompoundState(std::int32_t n) {
  const bool present = Browsing.IsPresent(n);
  SpeedButton4->setText(BrowsingState::ToggleCaption(present));
  Label16->setVisible(!present);
}

void TForm16::ShowDuplicateState(std::int32_t m) {
  const bool present = Browsing.IsPresent(m);
  SpeedButton2->setText(BrowsingState::ToggleCaption(present));
  Label7->setVisible(!present);
}

void TForm16::ShowRelation(std::int32_t m) {
  if (!SdfChosen) {
    relation_->Hide();
    return;
  }
  relation_->Show(Browsing.Compound(), m,
                  [this](std::int32_t n) { return SdfText().ReadMolBlock(n); });
}

void TForm16::ShowNoDuplicate() {
  relation_->Hide();
  LabelDistance->clear();
  Mol2DView2->Clear();
  Label6->setVisible(true);
  Label11->clear();
  Edit3->clear();
  Label12->clear();
}

std::string TForm16::PairLogLine() const {
  return "CPD=" + Label10->text().toStdString() + "  PROP=" + Edit2->text().toStdString() +
         "  CPD=" + Label11->text().toStdString() + "  PROP=" + Edit3->text().toStdString();
}

void TForm16::ShowCompound(std::int32_t n, std::optional<PropertyReader>& property) {
  if (SdfChosen)
    Display_Mol(n);
  if (PropChosen)
    Edit2->setText(QString::fromStdString(ReadPropertyText(n, property)));
  ShowCompoundState(n);
}

void TForm16::ShowDuplicate(std::optional<PropertyReader>& property) {
  const std::optional<std::int32_t> m = Browsing.ShownDuplicate();
  if (!m)
    return;
  if (SdfChosen)
    Display_Dupp(*m);
  Label12->setText(QString::fromStdString(Browsing.PositionText()));
  Label11->setText(QString::number(*m));
  if (PropChosen)
    Edit3->setText(QString::fromStdString(ReadPropertyText(*m, property)));
  ShowDuplicateState(*m);
  ShowRelation(*m);
  ShowDistance(Browsing.Compound(), *m);
}

void TForm16::ShowDistance(std::int32_t n, std::int32_t m) {
  if (!PairDistance_) {
    LabelDistance->clear();
    return;
  }
  // Four significant digits tell near from far; the lists keep them all.
  char text[48];
  std::snprintf(text, sizeof text, "distance %.4g", PairDistance_(n, m));
  LabelDistance->setText(QString::fromLatin1(text));
}

void TForm16::DISPLAY_FUNC() {
  const std::int32_t n = Browsing.Compound();
  Label10->setText(QString::number(n));
  PropChosen = !ComboBox1->currentText().isEmpty();
  SdfChosen = !Edit5->text().isEmpty();
  // One reader for the whole display: an item no record has is said once.
  std::optional<PropertyReader> property;
  ShowCompound(n, property);
  DF_Str_Builder(n);
  if (!Browsing.StartDuplicates()) {
    ShowNoDuplicate();
    SpeedButton2->setText(BrowsingState::kDeleteCaption);
    return;
  }
  Label6->setVisible(false);
  ShowDuplicate(property);
  if (!Label11->text().isEmpty())
    LogLine(PairLogLine());
}

void TForm16::IAeverButton11Click() {
  Browsing.First();
  DISPLAY_FUNC();
}

void TForm16::IAeverButton1Click() {
  Browsing.Previous();
  DISPLAY_FUNC();
}

void TForm16::IAeverButton2Click() {
  Browsing.Next(NbCompounds);
  DISPLAY_FUNC();
}

void TForm16::IAeverButton50Click() {
  Browsing.Last(NbCompounds);
  DISPLAY_FUNC();
}

void TForm16::IAeverButton60Click() {
  switch (Browsing.GoTo(Edit6->text().toStdString(), NbCompounds)) {
    case BrowsingState::GoToOutcome::EmptyText:
      Inform(MessageSink::Kind::Plain, "Invalid Number");
      Edit6->clear();
      DISPLAY_FUNC();
      break;
    case BrowsingState::GoToOutcome::Moved:
      DISPLAY_FUNC();
      break;
    case BrowsingState::GoToOutcome::Outside:
      break;
  }
}

void TForm16::SearchWithDuplicates(int step) {
  if (Browsing.AtEnd(step, NbCompounds))
    return;
  // The compounds passed on the way have no duplicates to show, so the
  // search runs off the GUI thread and only the compound where it stops is
  // displayed.
  const PairStore* store = DistMatrix.get();
  const std::int32_t count = NbCompounds;
  std::optional<std::int32_t> found;
  RunLongWork([&](ProgressSink& progress) {
    found = Browsing.FindWithDuplicates(store, step, count, progress);
  });
  ProgressBar1->setValue(0);
  Browsing.SetCompound(found.value_or(Browsing.Compound()));
  DISPLAY_FUNC();
}

void TForm16::IAeverButton8Click() {
  SearchWithDuplicates(-1);
}

void TForm16::IAeverButton9Click() {
  SearchWithDuplicates(+1);
}

void TForm16::StepDuplicate(int step) {
  if (!Browsing.StepDuplicate(step))
    return;
  std::optional<PropertyReader> property;
  ShowDuplicate(property);
}

void TForm16::IAeverButton4Click() {
  StepDuplicate(+1);
}

void TForm16::IAeverButton3Click() {
  StepDuplicate(-1);
}

void TForm16::ApplyRule(bool thresholdMode, double threshold) {
  if (DistMatrix) {
    const DuplicateRule previous = DistMatrix->Rule();
    const DuplicateRule rule{thresholdMode, threshold};
    try {
      RunLongWork([&](ProgressSink& progress) { DistMatrix->SetRule(rule, progress); });
    } catch (const ECancelled&) {
      // A store stopped half way knows only some of the pairs: it goes back
      // to the rule it had, and that cannot be stopped again.
      RunLongWork(
          [&](ProgressSink&) {
            NullProgress quiet;
            DistMatrix->SetRule(previous, quiet);
          },
          LateStop::Ignored);
      ProgressBar1->setValue(0);
      throw;
    }
    ProgressBar1->setValue(0);
  }
  Browsing.SetRule(thresholdMode, threshold);
}

void TForm16::IAeverButton12Click() {
  double threshold = 0.0;
  try {
    threshold = Browsing.ThresholdFrom(Edit4->text().toStdString());
  } catch (const EConvertError&) {
    // Threshold mode is on with the threshold as it was, without a new
    // display; the duplicates found from now on follow it.
    ApplyRule(true, Browsing.Threshold());
    throw;
  }
  ApplyRule(true, threshold);
  IAeverButton11Click();
}

void TForm16::IAeverButton13Click() {
  Edit4->setText("0.0");
  ApplyRule(false, Browsing.Threshold());
  IAeverButton11Click();
}

// ---------------------------------------------------------------------------
// Deletion and restoration

void TForm16::ToggleCompound(std::int32_t n, QPushButton* button, QLabel* deletedLabel) {
  const std::optional<BrowsingState::Toggled> toggled =
      Browsing.Toggle(n, button->text().toStdString());
  if (!toggled)
    return;
  deletedLabel->setVisible(!toggled->present);
  LogLine(toggled->logLine);
  button->setText(BrowsingState::ToggleCaption(toggled->present));
}

void TForm16::SpeedButton4Click() {
  ToggleCompound(Browsing.Compound(), SpeedButton4, Label16);
  SpeedButton1->setVisible(true);
}

void TForm16::SpeedButton2Click() {
  // Nothing to toggle while "NO DUPPLICATE FOUND" is shown.
  const std::optional<std::int32_t> shown = Browsing.ShownDuplicate();
  if (Label6->isHidden() && shown)
    ToggleCompound(*shown, SpeedButton2, Label7);
  SpeedButton1->setVisible(true);
}

void TForm16::SpeedButton1Click() {
  ClearLog();
  LogLine("All compounds have been restored.");
  Browsing.RestoreAll();
}

// ---------------------------------------------------------------------------
// Lists and the cleaned SD file

void TForm16::IAeverButton17Click() {
  ClearLog();
  LogLines(DeletedListLines(Browsing.Present(), NbCompounds));
}

void TForm16::IAeverButton15Click() {
  const std::string path = QDir::current().filePath("Dupplicates_List.txt").toStdString();
  RefuseOverwritingInput(path, {SdfPath, DescriptorDialogFile});
  WriteDuplicatesList(path, DescriptorDialogFile, *AutoLines);
  LogLine("List of duplicates written to " + path);
}

void TForm16::IAeverButton14Click() {
  if (AutoCount == 0)
    return;
  const std::vector<std::string> kept = CleanPairLines(*AutoLines);
  const std::string path = QDir::current().filePath("Cleaned_List.txt").toStdString();
  RefuseOverwritingInput(path, {SdfPath, DescriptorDialogFile});
  WriteCleanedList(path, kept);
  ClearLog();
  LogLines(kept);
}

void TForm16::IAeverButton16Click() {
  const std::string sdfPath = SdfReadPath_;
  // A SMILES file or a table is cleaned in its own format.
  const std::shared_ptr<const TableRows> rows = TableRows_;
  const std::string outPath = rows ? CleanedTablePath(SdfPath, rows->Format)
                                   : CleanedSdfPath(WithoutGzipExt(SdfPath));
  const std::vector<bool> present = Browsing.Present();
  const std::int32_t count = NbCompounds;
  try {
    // A copy that has ended is on disk: an Esc after its last record
    // cannot take it back, so it is not reported as stopped.
    RunLongWork(
        [&](ProgressSink& progress) {
          if (rows)
            WriteCleanedTable(*rows, outPath, present, progress);
          else
            WriteCleanedSdf(sdfPath, outPath, present, count, progress);
        },
        LateStop::Ignored);
  } catch (...) {
    ProgressBar1->setValue(0);
    throw;
  }
  ProgressBar1->setValue(0);
  const auto written = std::count(present.begin() + (present.empty() ? 0 : 1), present.end(), true);
  LogLine(std::string(rows ? "Cleaned file written to " : "Cleaned SD file written to ") + outPath + " (" + std::to_string(written) + " of " +
          std::to_string(count) + " compounds)");
}

// ---------------------------------------------------------------------------
// Automatic search

void TForm16::IAeverButton7Click() {
  ClearLog();
  AutoSearchRun run = RunAutoSearch();
  ProgressBar1->setValue(0);
  ShowWhereTheSearchEnded(run);
  AutoCount = static_cast<std::int32_t>(run.lines.size());
  AutoLines = std::make_shared<const std::vector<std::string>>(std::move(run.lines));
  Memo1->AppendShared(AutoLines);
  IAeverButton15->setVisible(true);
  IAeverButton14->setVisible(true);
}

TForm16::AutoSearchRun TForm16::RunAutoSearch() {
  // The flags as the last display left them: the boxes are not looked at
  // again during the search.
  const std::string propertyName = PropChosen ? ComboBox1->currentText().toStdString() : "";
  AutoSearchRun run;
  run.state.compoundProperty = Edit2->text().toStdString();
  run.state.duplicateProperty = Edit3->text().toStdString();
  if (!DistMatrix)
    return run;
  const PairStore& store = *DistMatrix;
  RunLongWork([&](ProgressSink& progress) {
    // Opening the SD file scans it: part of the work that Esc can stop.
    SdfFile* sdf = PropChosen ? &SdfText() : nullptr;
    progress.CheckCancel();
    AutoSearch search(store, sdf, propertyName, *messages_);
    run.lines = search.Run(run.state, progress, [&](const AutoSearchStep& step) {
      run.last = step;
      run.last.line = nullptr;
    });
  });
  return run;
}

void TForm16::ShowWhereTheSearchEnded(const AutoSearchRun& run) {
  Edit2->setText(QString::fromStdString(run.state.compoundProperty));
  Edit3->setText(QString::fromStdString(run.state.duplicateProperty));
  const AutoSearchStep& last = run.last;
  if (last.compound <= 0)
    return;
  Browsing.SetCompound(last.compound);
  Label10->setText(QString::number(last.compound));
  if (SdfChosen)
    Display_Mol(last.compound);
  ShowCompoundState(last.compound);
  DF_Str_Builder(last.compound);
  if (last.duplicate <= 0) {
    ShowNoDuplicate();
    return;
  }
  Browsing.SetPosition(last.duplicateIndex);
  Label6->setVisible(false);
  if (SdfChosen)
    Display_Dupp(last.duplicate);
  Label12->setText(QString("%1 / %2").arg(last.duplicateIndex).arg(last.duplicateCount));
  Label11->setText(QString::number(last.duplicate));
  ShowDuplicateState(last.duplicate);
  ShowRelation(last.duplicate);
}

// ---------------------------------------------------------------------------
// Analysis run

void TForm16::IAeverButton6Click() {
  if (Edit5->text().isEmpty()) {
    Inform(MessageSink::Kind::Information, "Please select a Structure Data File.");
    return;
  }
  const bool descriptorFile = !Edit1->text().isEmpty();
  const bool smfKind = RadioButton3->isChecked();
  // Checked before the window changes: a run that cannot start leaves it as
  // it was.
  if (const std::optional<std::string> refusal = AnalysisRefusal(descriptorFile, smfKind)) {
    Inform(MessageSink::Kind::Information, *refusal);
    return;
  }
  ProgressBar1->setStyleSheet(
      "QProgressBar { border: 1px solid #808080; background: white; }"
      " QProgressBar::chunk { background-color: rgb(255, 255, 0); }");
  SetClientHeight(kFullHeight);
  Button2->setVisible(true);
  // A record that cannot be read stops the run; the box that says so lets
  // the user go on without it, as --skip-bad does on the command line.
  try {
    RunAnalysisRun(descriptorFile, smfKind, false);
  } catch (const EInputError& error) {
    if (descriptorFile || error.Compound() <= 0)
      throw;
    if (!dialogs_->Offer(
            MessageSink::Kind::Error, "",
            UnreadableRecordText(error, error.File() == SdfReadPath_ ? SdfPath : error.File()),
            "Skip unreadable records"))
      return;
    RunAnalysisRun(descriptorFile, smfKind, true);
  }
  FinishAnalysis();
}

std::optional<std::string> TForm16::AnalysisRefusal(bool descriptorFile, bool smfKind) const {
  if (NbCompounds < 1) {
    return descriptorFile ? "No compounds to analyse: the descriptor file holds none."
                          : "No compounds to analyse: the SD file holds no structure records.";
  }
  if (descriptorFile && smfKind && !Descriptors.Smf()) {
    return "No SMF file is loaded. Open an SMF descriptor file with \"SMF File\" checked, or "
           "empty the descriptor file box to compute fragment descriptors.";
  }
  if (descriptorFile && !smfKind && !Descriptors.Table()) {
    return Descriptors.Smf()
               ? "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file, or "
                 "check \"SMF File\" to use the SMF file loaded."
               : "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file.";
  }
  return std::nullopt;
}

void TForm16::FinishAnalysis() {
  relation_->Forget();
  Label15->clear();
  ProgressBar1->setValue(0);
  Panel1->setEnabled(true);
  Panel3->setEnabled(true);
  IAeverButton3->setEnabled(true);
  IAeverButton4->setEnabled(true);
  SpeedButton2->setEnabled(true);
  IAeverButton7->setVisible(true);
  IAeverButton11Click();
}

AnalysisRequest TForm16::AnalysisRequestFor(bool descriptorFile, bool smfKind) const {
  AnalysisRequest request;
  Descriptors.PointAt(request, !descriptorFile ? AnalysisSource::Fragments
                               : smfKind       ? AnalysisSource::Smf
                                               : AnalysisSource::Table);
  request.sdfPath = SdfReadPath_;
  request.compounds = NbCompounds;
  request.descriptors = NbDescriptors;
  request.fragmentListPath = QDir::current().filePath("Mols_Frags.tmp").toStdString();
  request.smfPath = SmfPath;
  request.rule = DuplicateRule{Browsing.ThresholdMode(), Browsing.Threshold()};
  return request;
}

void TForm16::SetMatchingLevel(MatchingLevel level) {
  LevelBox->setCurrentIndex(LevelBox->findData(static_cast<int>(level)));
}

MatchingLevel TForm16::ChosenMatchingLevel() const {
  return static_cast<MatchingLevel>(LevelBox->currentData().toInt());
}

void TForm16::RunAnalysisRun(bool descriptorFile, bool smfKind, bool skipBad) {
  AnalysisRequest request = AnalysisRequestFor(descriptorFile, smfKind);
  request.skipBadRecords = skipBad;
  request.level = descriptorFile ? MatchingLevel::AsWritten : ChosenMatchingLevel();
  const bool normalize = request.level != MatchingLevel::AsWritten;

  NormalizationWarnings messages(*messages_);
  AnalysisResult result;
  try {
    RunLongWork([&](ProgressSink& progress) {
      // A record whose MOL block is never closed would be cut at its "$$$$"
      // and described as a structure it does not hold: refuse it by line.
      if (request.source == AnalysisSource::Fragments)
        CheckSdfShape(request.sdfPath, ScanSdf(request.sdfPath), false, skipBad);
      result = RunAnalysis(request, progress, messages);
    });
  } catch (...) {
    LogLines(messages.Take());
    throw;
  }
  LogLines(messages.Take());
  LogSkippedRecords(result);
  // The pair on show says its distance; the descriptors stay alive with it.
  std::shared_ptr<const TSMFv2_object> smf =
      result.smf ? std::shared_ptr<const TSMFv2_object>(result.smf) : request.smf;
  if (smf) {
    PairDistance_ = [smf](std::int32_t a, std::int32_t b) {
      return smf->Distance(a, b, 1, 0, 0.05);
    };
  } else if (std::shared_ptr<const DescriptorTable> table = request.table) {
    const int d = request.descriptors;
    PairDistance_ = [table, d](std::int32_t a, std::int32_t b) {
      return TableEuclidean(table->Row(a), table->Row(b), d);
    };
  } else {
    PairDistance_ = nullptr;
  }
  TakeAnalysisResult(std::move(result), descriptorFile, normalize);
}

void TForm16::LogSkippedRecords(const AnalysisResult& result) {
  if (result.skipped.empty())
    return;
  for (const FragmentDescriptorRun::SkippedRecord& s : result.skipped) {
    std::string line = "Skipped compound " + std::to_string(s.Compound);
    if (!s.Title.empty())
      line += " (" + s.Title + ")";
    if (s.Line > 0)
      line += ", line " + std::to_string(s.Line);
    LogLine(line + ": " + s.Reason);
  }
  LogLine(std::to_string(result.skipped.size()) + " of " + std::to_string(result.compounds) +
          " records skipped: they could not be read and take part in no pair.");
}

void TForm16::TakeAnalysisResult(AnalysisResult result, bool descriptorFile, bool normalized) {
  if (!descriptorFile) {
    // An analysis at the structure or parent level says so; as written, the
    // log says what it always said.
    if (normalized)
      LogLine(result.normalizationSummary);
    Edit1->setText(QString::fromStdString(result.smfPath));
    Descriptors.SetSmf(result.smf);
    NbDescriptors = result.descriptors;
  }
  NbCompounds = result.compounds;
  DistMatrix = std::move(result.store);
  Browsing.ResetPresence(NbCompounds);
  PropChosen = !ComboBox1->currentText().isEmpty();
  SdfChosen = !Edit5->text().isEmpty();
}

}  // namespace korvane
