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
#include <QTimer>

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

#include "app/BusyInputFilter.h"
#include "app/ChevronPicture.h"
#include "app/LogView.h"
#include "app/LongTask.h"
#include "app/QtDialogService.h"
#include "app/RelationLabel.h"
#include "app/ShapedButton.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/SameFile.h"
#include "depiction/TMol2DView.h"
#include "analysis/AutoSearch.h"
#include "sdf/CleanedSdf.h"
#include "analysis/DeletedList.h"
#include "descriptors/DescriptorFileLoader.h"
#include "analysis/PairList.h"
#include "sdf/SdfFile.h"
#include "analysis/AnalysisRun.h"
#include "fragments/NormalizationStep.h"

namespace korvane {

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

}  // namespace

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

  // Centred for the full window, so that growing it keeps it on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.x() + (desk.width() - kClientWidth) / 2,
         desk.y() + std::max(0, (desk.height() - kFullHeight) / 2));
  }
  FormCreate();
}

TForm16::~TForm16() = default;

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

  // Top panel: the files, the property, "Analyze" and the progress.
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
  CheckBox1 = new QCheckBox("Order-independent", Panel2);
  CheckBox1->setObjectName("CheckBox1");
  {
    QPalette palette = CheckBox1->palette();
    palette.setColor(QPalette::WindowText, kWhite);
    CheckBox1->setPalette(palette);
  }
  CheckBox1->move(375, 52);
  CheckBox1->adjustSize();
  CheckBox1->setChecked(false);
  // Off at start: the drawings are the MOL blocks as written.
  CheckBox2 = new QCheckBox("2D layout", Panel2);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setPalette(CheckBox1->palette());
  // Right after "Order-independent", before the "Analyze" button.
  CheckBox2->move(CheckBox1->x() + CheckBox1->width() + 6, 52);
  CheckBox2->adjustSize();
  CheckBox2->setChecked(false);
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

  // Compound panel: navigation and the current compound.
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

  // The duplicate, right of the compound panel.
  Label12 = MakeLabel(central_, "Label12", "XXXXXX", kWhite, 446, 116, 260);
  IAeverButton3 = MakeShaped(central_, "IAeverButton3", "Previous", 717, 114, 75, 20);
  IAeverButton4 = MakeShaped(central_, "IAeverButton4", "Next", 791, 114, 75, 20);
  Mol2DView2 = MakeView(central_, "Mol2DView2", 440, 145, messages_.get());
  Label9 = MakeLabel(central_, "Label9", "ID :", kWhite, 450, 515);
  Label11 = MakeLabel(central_, "Label11", "XXX", kRed, 478, 515, 98);
  Label7 = MakeLabel(central_, "Label7", "DELETED", kYellow, 579, 515);
  // Right of "Delete Compound", under the ID: what the pair really is.
  LabelRelation = MakeLabel(central_, "LabelRelation", "", kYellow, 583, 546);
  relation_ = std::make_unique<RelationLabel>(LabelRelation);
  Label4 = MakeLabel(central_, "Label4", "Property value :", kWhite, 646, 515);
  Edit3 = MakeEdit(central_, "Edit3", 761, 512, 106, 24);
  SpeedButton2 = MakePushButton(central_, "SpeedButton2", "Delete Compound", 440, 544, 137, 22);

  // Bottom panel: threshold, lists, the cleaned file and the message log.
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
  {
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::black);
    memo.setColor(QPalette::Text, kYellow);
    Memo1->setPalette(memo);
  }
  Panel4 = MakePanel(Panel3, "Panel4", 421, 18, 12, 94, 1, "#404040");

  // Handlers as the form binds them.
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
      RadioButton2,   RadioButton3,   CheckBox1,      CheckBox2,      ComboBox1,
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

void TForm16::FormCreate() {
  SetClientHeight(kCompactHeight);
  CpdIndex = 1;
  Label10->clear();
  DuppIndex = 0;
  Label12->clear();
  DuppStr.clear();
  Label11->clear();
  Label6->setVisible(false);
  Label15->clear();
  ThresholdMode = false;
  DuppList.clear();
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
  LogLine("KORVANE/Duplicates v1.2");
  LogLine("Scientific contact: Dr. Anne Morel (anne.morel@korvane.example.org)");
  LogLine("Software contact: Pierre Lenoir (pierre.lenoir@korvane.example.org)");
  LogLine("");
  LogLine("Please refer to user manual for technical questions.");
  LogLine("For specific requests please do not hesitate to contact us.");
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
      "Select *.SDF of Structures Data File", "SDF File (*.SDF)|*.SDF", ".SDF", false);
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

  std::unique_ptr<SdfFile> file;
  std::int32_t count = 0;
  std::int64_t textAfterEnd = 0;
  std::vector<std::string> names;
  std::string readPath = path;
  try {
    RunLongWork([&](ProgressSink& progress) {
      // A compressed file is read from its decompressed copy.
      readPath = InputCopies_.Spool(path, "input.sdf");
      progress.CheckCancel();
      file = std::make_unique<SdfFile>(readPath);
      count = file->RecordCount();
      progress.CheckCancel();
      textAfterEnd = file->TextAfterLastRecord();
      names = Available_PROP(readPath);
    });
  } catch (const ECancelled&) {
    if (readPath != path && readPath != previousReadPath)
      std::filesystem::remove(readPath);
    SdfPath = previousPath;
    SdfReadPath_ = previousReadPath;
    SmfPath = previousSmfPath;
    Edit5->setText(previousText);
    SdfText_ = std::move(previousFile);
    throw;
  }
  SdfReadPath_ = readPath;
  SdfText_ = std::move(file);
  if (!previousCopy.empty() && previousCopy != readPath)
    std::filesystem::remove(previousCopy);
  NbCompounds = count;
  LogLine(std::to_string(NbCompounds) + " structures found in SDFile.");
  // A last record without its "$$$$" line is not counted: say so rather than
  // lose it without a word.
  if (textAfterEnd != 0) {
    LogLine("Warning: the text from line " + std::to_string(textAfterEnd) +
            " on is not closed by a \"$$$$\" line: it is no record and is left out.");
  }

  // The items change, the text typed or picked before stays.
  const QString text = ComboBox1->currentText();
  const QSignalBlocker quiet(ComboBox1);
  ComboBox1->clear();
  for (const std::string& name : names)
    ComboBox1->addItem(QString::fromStdString(name));
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(text);
  SdfChosen = true;
}

void TForm16::IAeverButton5Click() {
  DescriptorFileKind kind = DescriptorFileKind::Txt;
  std::string filter = "Text File (*.TXT)|*.TXT";
  if (RadioButton2->isChecked()) {
    kind = DescriptorFileKind::DragonTxt;
    filter = "Dragon TXT File (*.TXT)|*.TXT";
  } else if (RadioButton3->isChecked()) {
    kind = DescriptorFileKind::Smf;
    filter = "SMF File (*.SMF)|*.SMF";
  } else if (RadioButton4->isChecked()) {
    kind = DescriptorFileKind::Svm;
    filter = "SVM File (*.SVM)|*.SVM";
  }
  const std::optional<std::string> chosen =
      dialogs_->OpenFileName("Select Descriptor file", filter, "", true);
  if (!chosen || chosen->empty())
    return;
  FollowChosenFile(*chosen);
  DescriptorDialogFile = *chosen;

  const bool table = kind == DescriptorFileKind::Txt || kind == DescriptorFileKind::DragonTxt;
  std::optional<std::string> status;
  // The load works on a copy and the window takes what it made only when it
  // has ended unstopped.
  DescriptorData loaded;
  loaded.NbCompounds = Descriptors.NbCompounds;
  loaded.NbDescriptors = Descriptors.NbDescriptors;
  loaded.DescriptorPath = Descriptors.DescriptorPath;
  std::shared_ptr<const DescriptorTable> loadedTable;
  RunLongWork([&](ProgressSink& progress) {
    // The loader fills the table it is given, keeping the cells a shorter
    // file does not supply; the window's copy is shared with the pair store
    // and handed back to the loader only for the time of a load.
    if (table && DescTable)
      loaded.DescTable = *DescTable;
    progress.CheckCancel();
    // A compressed file is loaded from a decompressed copy, dropped after.
    const std::string readPath = InputCopies_.Spool(*chosen, "descriptors");
    try {
      progress.CheckCancel();
      status = LoadDescriptorFile(kind, readPath, loaded, *messages_);
    } catch (...) {
      if (readPath != *chosen)
        std::filesystem::remove(readPath);
      throw;
    }
    if (readPath != *chosen) {
      std::filesystem::remove(readPath);
      loaded.DescriptorPath = *chosen;
    }
    if (status && table)
      loadedTable = std::make_shared<const DescriptorTable>(std::move(loaded.DescTable));
    loaded.DescTable = DescriptorTable();
  });
  Descriptors.NbCompounds = loaded.NbCompounds;
  Descriptors.NbDescriptors = loaded.NbDescriptors;
  Descriptors.DescriptorPath = loaded.DescriptorPath;
  if (loadedTable)
    DescTable = std::move(loadedTable);
  if (status && kind == DescriptorFileKind::Smf)
    SmfMatrix = std::move(loaded.SmfMatrix);
  if (!status)
    return;
  Edit1->setText(QString::fromStdString(*chosen));
  NbCompounds = Descriptors.NbCompounds;
  NbDescriptors = Descriptors.NbDescriptors;
  Label15->setText(QString::fromStdString(*status));
}

// ---------------------------------------------------------------------------
// Presence flags

bool TForm16::IsPresent(std::int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= Present.size())
    return true;
  return Present[static_cast<size_t>(n)];
}

void TForm16::SetPresent(std::int32_t n, bool present) {
  if (n < 1)
    return;
  // Another SD or descriptor file may have raised the count since the last
  // analysis; the flags grow with it instead of being written past their end.
  if (static_cast<size_t>(n) >= Present.size())
    Present.resize(static_cast<size_t>(n) + 1, true);
  Present[static_cast<size_t>(n)] = present;
}

// ---------------------------------------------------------------------------
// Browsing

void TForm16::Display_Mol(std::int32_t n) {
  Mol2DView1->Clear();
  const std::vector<std::string> lines = layout_->Apply(SdfText().ReadMolBlock(n), *messages_);
  Mol2DView1->LoadFromLines(lines);
  shownCompound_ = n;
}

void TForm16::Display_Dupp(std::int32_t n) {
  Mol2DView2->Clear();
  const std::vector<std::string> lines = layout_->Apply(SdfText().ReadMolBlock(n), *messages_);
  Mol2DView2->LoadFromLines(lines);
  shownDuplicate_ = n;
}

void TForm16::CheckBox2Click() {
  layout_->SetEnabled(CheckBox2->isChecked());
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
  DuppStr.clear();
  DuppList.clear();
  if (!DistMatrix)
    return;
  for (std::int32_t j : DistMatrix->DuplicatesOf(n)) {
    // The count may have shrunk since the run (another file opened).
    if (j > NbCompounds)
      break;
    DuppStr += std::to_string(j) + " ";
    DuppList.push_back(j);
  }
}

void TForm16::ShowCompoundState(std::int32_t n) {
  const bool present = IsPresent(n);
  SpeedButton4->setText(present ? "Delete Compound" : "Restore Compound");
  Label16->setVisible(!present);
}

void TForm16::ShowDuplicateState(std::int32_t m) {
  const bool present = IsPresent(m);
  SpeedButton2->setText(present ? "Delete Compound" : "Restore Compound");
  Label7->setVisible(!present);
}

void TForm16::ShowRelation(std::int32_t m) {
  if (!SdfChosen) {
    relation_->Hide();
    return;
  }
  relation_->Show(CpdIndex, m, [this](std::int32_t n) { return SdfText().ReadMolBlock(n); });
}

void TForm16::ShowNoDuplicate() {
  relation_->Hide();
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

void TForm16::DISPLAY_FUNC() {
  Label10->setText(QString::number(CpdIndex));
  PropChosen = !ComboBox1->currentText().isEmpty();
  SdfChosen = !Edit5->text().isEmpty();
  if (SdfChosen)
    Display_Mol(CpdIndex);
  std::optional<PropertyReader> property;
  if (PropChosen)
    Edit2->setText(QString::fromStdString(ReadPropertyText(CpdIndex, property)));
  ShowCompoundState(CpdIndex);
  DF_Str_Builder(CpdIndex);
  if (DuppList.empty()) {
    ShowNoDuplicate();
    SpeedButton2->setText("Delete Compound");
    DuppFound = false;
    return;
  }
  DuppIndex = 1;
  Label6->setVisible(false);
  const std::int32_t m = DuppList[0];
  if (SdfChosen)
    Display_Dupp(m);
  Label12->setText(QString("%1 / %2").arg(DuppIndex).arg(DuppList.size()));
  Label11->setText(QString::number(m));
  if (PropChosen)
    Edit3->setText(QString::fromStdString(ReadPropertyText(m, property)));
  ShowDuplicateState(m);
  ShowRelation(m);
  if (!Label11->text().isEmpty())
    LogLine(PairLogLine());
  DuppFound = true;
}

void TForm16::IAeverButton11Click() {
  CpdIndex = 1;
  DISPLAY_FUNC();
}

void TForm16::IAeverButton1Click() {
  if (CpdIndex > 1)
    --CpdIndex;
  DISPLAY_FUNC();
}

void TForm16::IAeverButton2Click() {
  if (CpdIndex < NbCompounds)
    ++CpdIndex;
  DISPLAY_FUNC();
}

void TForm16::IAeverButton50Click() {
  CpdIndex = NbCompounds;
  DISPLAY_FUNC();
}

void TForm16::IAeverButton60Click() {
  if (Edit6->text().isEmpty()) {
    Inform(MessageSink::Kind::Plain, "Invalid Number");
    Edit6->clear();
    DISPLAY_FUNC();
    return;
  }
  const std::int32_t n = StrToInt(Edit6->text().toStdString());
  if (n >= 1 && n <= NbCompounds) {
    CpdIndex = n;
    DISPLAY_FUNC();
  }
}

void TForm16::SearchWithDuplicates(int step) {
  DuppFound = false;
  const std::int32_t last = step > 0 ? NbCompounds : 1;
  if (step > 0 ? CpdIndex >= last : CpdIndex <= last)
    return;
  // The compounds passed on the way have no duplicates to show, so the
  // search runs off the GUI thread and only the compound where it stops is
  // displayed.
  const std::int32_t start = CpdIndex;
  const std::int32_t count = NbCompounds;
  std::int32_t found = last;
  RunLongWork([&](ProgressSink& progress) {
    const std::int64_t span = std::abs(static_cast<std::int64_t>(last) - start);
    for (std::int32_t k = start + step;; k += step) {
      if (DistMatrix) {
        for (std::int32_t j : DistMatrix->DuplicatesOf(k)) {
          if (j <= count) {
            found = k;
            return;
          }
        }
      }
      if (k == last)
        return;
      progress.Step(ProgressPercent(std::abs(static_cast<std::int64_t>(k) - start), span));
    }
  });
  ProgressBar1->setValue(0);
  CpdIndex = found;
  DISPLAY_FUNC();
}

void TForm16::IAeverButton8Click() {
  SearchWithDuplicates(-1);
}

void TForm16::IAeverButton9Click() {
  SearchWithDuplicates(+1);
}

void TForm16::IAeverButton4Click() {
  if (DuppList.empty())
    return;
  if (DuppIndex < static_cast<std::int32_t>(DuppList.size()))
    ++DuppIndex;
  const std::int32_t m = DuppList[static_cast<size_t>(DuppIndex) - 1];
  if (SdfChosen)
    Display_Dupp(m);
  Label11->setText(QString::number(m));
  Label12->setText(QString("%1 / %2").arg(DuppIndex).arg(DuppList.size()));
  if (PropChosen) {
    std::optional<PropertyReader> property;
    Edit3->setText(QString::fromStdString(ReadPropertyText(m, property)));
  }
  ShowDuplicateState(m);
  ShowRelation(m);
}

void TForm16::IAeverButton3Click() {
  if (DuppList.empty())
    return;
  if (DuppIndex > 1)
    --DuppIndex;
  const std::int32_t m = DuppList[static_cast<size_t>(DuppIndex) - 1];
  if (SdfChosen)
    Display_Dupp(m);
  Label11->setText(QString::number(m));
  Label12->setText(QString("%1 / %2").arg(DuppIndex).arg(DuppList.size()));
  if (PropChosen) {
    std::optional<PropertyReader> property;
    Edit3->setText(QString::fromStdString(ReadPropertyText(m, property)));
  }
  ShowDuplicateState(m);
  ShowRelation(m);
}

void TForm16::ApplyRule(bool thresholdMode, double threshold) {
  if (DistMatrix) {
    const DuplicateRule previous = DistMatrix->Rule();
    DuplicateRule rule;
    rule.thresholdMode = thresholdMode;
    rule.threshold = threshold;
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
  ThresholdMode = thresholdMode;
  DistThreshold = threshold;
}

void TForm16::IAeverButton12Click() {
  double threshold = DistThreshold;
  if (!Edit4->text().isEmpty()) {
    try {
      threshold = StrToFloat(Edit4->text().toStdString());
    } catch (const EConvertError&) {
      // Threshold mode is on with the threshold as it was, without a new
      // display; the duplicates found from now on follow it.
      ApplyRule(true, DistThreshold);
      throw;
    }
  }
  ApplyRule(true, threshold);
  IAeverButton11Click();
}

void TForm16::IAeverButton13Click() {
  Edit4->setText("0.0");
  ApplyRule(false, DistThreshold);
  IAeverButton11Click();
}

// ---------------------------------------------------------------------------
// Deletion and restoration

// Both "Delete Compound" buttons: the caption says which way the click goes.
void TForm16::ToggleCompound(std::int32_t n, QPushButton* button, QLabel* deletedLabel) {
  if (button->text() == "Delete Compound") {
    SetPresent(n, false);
    deletedLabel->setVisible(true);
    LogLine("Compound " + std::to_string(n) + " has been deleted.");
    button->setText("Restore Compound");
  } else if (button->text() == "Restore Compound") {
    SetPresent(n, true);
    deletedLabel->setVisible(false);
    LogLine("Compound " + std::to_string(n) + " has been restored.");
    button->setText("Delete Compound");
  }
}

void TForm16::SpeedButton4Click() {
  ToggleCompound(CpdIndex, SpeedButton4, Label16);
  SpeedButton1->setVisible(true);
}

void TForm16::SpeedButton2Click() {
  const bool shown =
      Label6->isHidden() && DuppIndex >= 1 && static_cast<size_t>(DuppIndex) <= DuppList.size();
  if (shown)
    ToggleCompound(DuppList[static_cast<size_t>(DuppIndex) - 1], SpeedButton2, Label7);
  SpeedButton1->setVisible(true);
}

void TForm16::SpeedButton1Click() {
  ClearLog();
  LogLine("All compounds have been restored.");
  std::fill(Present.begin(), Present.end(), true);
}

// ---------------------------------------------------------------------------
// Lists and the cleaned SD file

void TForm16::IAeverButton17Click() {
  ClearLog();
  LogLines(DeletedListLines(Present, NbCompounds));
}

void TForm16::IAeverButton15Click() {
  const std::string path = QDir::current().filePath("Dupplicates_List.txt").toStdString();
  RefuseOverwritingInput(path, {SdfPath, DescriptorDialogFile});
  WriteDuplicatesList(path, DescriptorDialogFile, *AutoLines);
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
  const std::string outPath = CleanedSdfPath(WithoutGzipExt(SdfPath));
  const std::vector<bool> present = Present;
  const std::int32_t count = NbCompounds;
  try {
    // A copy that has ended is on disk: an Esc after its last record
    // cannot take it back, so it is not reported as stopped.
    RunLongWork(
        [&](ProgressSink& progress) {
          WriteCleanedSdf(sdfPath, outPath, present, count, progress);
        },
        LateStop::Ignored);
  } catch (...) {
    ProgressBar1->setValue(0);
    throw;
  }
  ProgressBar1->setValue(0);
}

// ---------------------------------------------------------------------------
// Automatic search

void TForm16::IAeverButton7Click() {
  ClearLog();
  // The flags as the last display left them: the boxes are not looked at
  // again during the search.
  const std::string propertyName = PropChosen ? ComboBox1->currentText().toStdString() : "";
  AutoSearchState state;
  state.compoundProperty = Edit2->text().toStdString();
  state.duplicateProperty = Edit3->text().toStdString();
  std::vector<std::string> lines;
  std::int32_t lastCompound = 0;
  std::int32_t lastDuplicate = 0;
  std::int32_t lastPosition = 0;
  std::int32_t lastCount = 0;
  if (DistMatrix) {
    const PairStore& store = *DistMatrix;
    RunLongWork([&](ProgressSink& progress) {
      // Opening the SD file scans it: part of the work that Esc can stop.
      SdfFile* sdf = PropChosen ? &SdfText() : nullptr;
      progress.CheckCancel();
      AutoSearch search(store, sdf, propertyName, *messages_);
      lines = search.Run(state, progress, [&](const AutoSearchStep& step) {
        lastCompound = step.compound;
        lastDuplicate = step.duplicate;
        lastPosition = step.duplicateIndex;
        lastCount = step.duplicateCount;
      });
    });
  }
  ProgressBar1->setValue(0);

  // The window as the search leaves it: the last compound, with its last
  // duplicate if it has any.
  Edit2->setText(QString::fromStdString(state.compoundProperty));
  Edit3->setText(QString::fromStdString(state.duplicateProperty));
  if (lastCompound > 0) {
    CpdIndex = lastCompound;
    Label10->setText(QString::number(CpdIndex));
    if (SdfChosen)
      Display_Mol(CpdIndex);
    ShowCompoundState(CpdIndex);
    DF_Str_Builder(CpdIndex);
    if (lastDuplicate > 0) {
      DuppIndex = lastPosition;
      Label6->setVisible(false);
      if (SdfChosen)
        Display_Dupp(lastDuplicate);
      Label12->setText(QString("%1 / %2").arg(lastPosition).arg(lastCount));
      Label11->setText(QString::number(lastDuplicate));
      ShowDuplicateState(lastDuplicate);
      ShowRelation(lastDuplicate);
    } else {
      ShowNoDuplicate();
    }
  }
  AutoCount = static_cast<std::int32_t>(lines.size());
  AutoLines = std::make_shared<const std::vector<std::string>>(std::move(lines));
  Memo1->AppendShared(AutoLines);
  IAeverButton15->setVisible(true);
  IAeverButton14->setVisible(true);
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
  if (NbCompounds < 1) {
    Inform(MessageSink::Kind::Information,
           descriptorFile ? "No compounds to analyse: the descriptor file holds none."
                          : "No compounds to analyse: the SD file holds no structure records.");
    return;
  }
  if (descriptorFile && smfKind && !SmfMatrix) {
    Inform(MessageSink::Kind::Information,
           "No SMF file is loaded. Open an SMF descriptor file with \"SMF File\" checked, or "
           "empty the descriptor file box to compute fragment descriptors.");
    return;
  }
  if (descriptorFile && !smfKind && !DescTable) {
    Inform(MessageSink::Kind::Information,
           SmfMatrix
               ? "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file, or "
                 "check \"SMF File\" to use the SMF file loaded."
               : "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file.");
    return;
  }

  ProgressBar1->setStyleSheet(
      "QProgressBar { border: 1px solid #808080; background: white; }"
      " QProgressBar::chunk { background-color: rgb(255, 255, 0); }");
  SetClientHeight(kFullHeight);
  Button2->setVisible(true);

  RunAnalysisRun(descriptorFile, smfKind);
  FinishAnalysis();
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

namespace {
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

void TForm16::RunAnalysisRun(bool descriptorFile, bool smfKind) {
  AnalysisRequest request;
  request.source = !descriptorFile ? AnalysisSource::Fragments
                   : smfKind       ? AnalysisSource::Smf
                                   : AnalysisSource::Table;
  request.sdfPath = SdfReadPath_;
  request.compounds = NbCompounds;
  request.smf = SmfMatrix;
  request.table = DescTable;
  request.descriptors = NbDescriptors;
  request.fragmentListPath = QDir::current().filePath("Mols_Frags.tmp").toStdString();
  request.smfPath = SmfPath;
  request.rule.thresholdMode = ThresholdMode;
  request.rule.threshold = DistThreshold;

  const bool normalize = !descriptorFile && CheckBox1->isChecked();
  request.normalize = normalize;

  NormalizationWarnings messages(*messages_);
  AnalysisResult result;
  try {
    RunLongWork([&](ProgressSink& progress) {
      // A record whose MOL block is never closed would be cut at its "$$$$"
      // and described as a structure it does not hold: refuse it by line.
      if (request.source == AnalysisSource::Fragments)
        CheckSdfShape(request.sdfPath, ScanSdf(request.sdfPath), false);
      result = RunAnalysis(request, progress, messages);
    });
  } catch (...) {
    LogLines(messages.Take());
    throw;
  }
  LogLines(messages.Take());

  // Nothing of the window's state changes before the run has succeeded: a
  // failed or stopped run keeps the previous distances and deletions.
  if (!descriptorFile) {
    // An analysis in order-independent mode says so; the default mode logs
    // what it always logged.
    if (normalize)
      LogLine(result.normalizationSummary);
    Edit1->setText(QString::fromStdString(result.smfPath));
    SmfMatrix = result.smf;
    NbDescriptors = result.descriptors;
  }
  NbCompounds = result.compounds;
  DistMatrix = std::move(result.store);
  Present.assign(static_cast<size_t>(NbCompounds) + 1, true);
  PropChosen = !ComboBox1->currentText().isEmpty();
  SdfChosen = !Edit5->text().isEmpty();
}

}  // namespace korvane
