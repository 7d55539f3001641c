#include "app/TForm16.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <exception>

#include "app/ChevronPicture.h"
#include "app/LongTask.h"
#include "app/QtDialogService.h"
#include "app/ShapedButton.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"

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
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  cancel->setContext(Qt::WindowShortcut);
  connect(cancel, &QShortcut::activated, this, &TForm16::CancelLongWork);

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
  Mol2DView1 = new QWidget(Panel1);
  Mol2DView1->setObjectName("Mol2DView1");
  Mol2DView1->setGeometry(4, 47, 428, 362);
  Mol2DView1->setAutoFillBackground(true);
  {
    QPalette white = Mol2DView1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Mol2DView1->setPalette(white);
  }
  Label6 = MakeLabel(Panel1, "Label6", "NO DUPPLICATE FOUND", kYellow, 18, 419);
  Label3 = MakeLabel(Panel1, "Label3", "Property value :", kWhite, 216, 419);
  Edit2 = MakeEdit(Panel1, "Edit2", 331, 416, 98, 24);
  SpeedButton1 = MakePushButton(Panel1, "SpeedButton1", "Restore ALL", 77, 446, 137, 22);
  SpeedButton4 = MakePushButton(Panel1, "SpeedButton4", "Delete Compound", 214, 446, 137, 22);

  // The duplicate, right of the compound panel.
  Label12 = MakeLabel(central_, "Label12", "XXXXXX", kWhite, 446, 116, 260);
  IAeverButton3 = MakeShaped(central_, "IAeverButton3", "Previous", 717, 114, 75, 20);
  IAeverButton4 = MakeShaped(central_, "IAeverButton4", "Next", 791, 114, 75, 20);
  Mol2DView2 = new QWidget(central_);
  Mol2DView2->setObjectName("Mol2DView2");
  Mol2DView2->setGeometry(440, 145, 428, 362);
  Mol2DView2->setAutoFillBackground(true);
  {
    QPalette white = Mol2DView2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Mol2DView2->setPalette(white);
  }
  Label9 = MakeLabel(central_, "Label9", "ID :", kWhite, 450, 515);
  Label11 = MakeLabel(central_, "Label11", "XXX", kRed, 478, 515, 98);
  Label7 = MakeLabel(central_, "Label7", "DELETED", kYellow, 579, 515);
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
  Memo1 = new QPlainTextEdit(Panel3);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(432, 1, 443, 112);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
  Bind(IAeverButton6, &TForm16::IAeverButton6Click);
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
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

void TForm16::RunLongWork(const std::function<void(ProgressSink&)>& work) {
  busy_ = true;
  progress_->Restart();
  BlockControls(true);
  std::exception_ptr error;
  try {
    LongTask::Run([&] { work(*progress_); });
  } catch (...) {
    error = std::current_exception();
  }
  BlockControls(false);
  busy_ = false;
  if (closePending_)
    QTimer::singleShot(0, this, &QWidget::close);
  if (error)
    std::rethrow_exception(error);
}

void TForm16::BlockControls(bool block) {
  if (!block) {
    for (auto it = blocked_.rbegin(); it != blocked_.rend(); ++it)
      it->first->setEnabled(it->second);
    blocked_.clear();
    return;
  }
  // Each control keeps the state its stage gave it: what was disabled
  // before stays disabled afterwards. The log stays usable for scrolling.
  const QList<QWidget*> controls = {
      Edit5,          BitBtn2,        Edit1,          BitBtn1,       RadioButton1,   RadioButton2,
      RadioButton3,   ComboBox1,      IAeverButton6,  IAeverButton7, Button2,        Panel1,
      IAeverButton3,  IAeverButton4,  SpeedButton2,   Edit4,         IAeverButton12, IAeverButton13,
      IAeverButton17, IAeverButton16, IAeverButton15, IAeverButton14};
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
  Memo1->appendPlainText(QString::fromStdString(line));
}

void TForm16::ClearLog() {
  Memo1->clear();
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
  AutoLines.assign(1, std::string());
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

void TForm16::IAeverButton6Click() {
  if (Edit5->text().isEmpty()) {
    Inform(MessageSink::Kind::Information, "Please select a Structure Data File.");
    return;
  }
}

void TForm16::OpenSdFile(const std::string& path) {}

}  // namespace korvane
