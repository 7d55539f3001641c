// Times the window's "Auto. Search" where its message log gets about
// 400,000 pair lines: a set of compounds in groups of four equal descriptor
// rows (each group gives 12 lines), analysed from a TXT descriptor table, then
// searches, each but the first replacing the log of the one before. The
// window is driven only through its controls, so the same program measures
// any version of it. The same search is also timed without the window (the
// pair store and AutoSearch as the window calls them), for what the window
// itself adds: clearing and filling its log and showing the last pair.
// Prints one line of figures; run it offscreen.
//
//   window_log_bench [--compounds N] [--property] [--runs R] [--grab out.png]

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AutoSearch.h"
#include "app/DialogService.h"
#include "app/TForm16.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "pairs/PairStoreFactory.h"
#include "sdf/SdfFile.h"

namespace {

using korvane::DialogService;
using korvane::MessageSink;

// Answers every file dialog from a queue and counts the boxes, which must
// not appear in a clean run.
class QuietDialogs : public DialogService {
 public:
  void Message(MessageSink::Kind, const std::string&, const std::string& text) override {
    std::fprintf(stderr, "box: %s\n", text.c_str());
    ++boxes;
  }
  bool Offer(MessageSink::Kind kind, const std::string& caption, const std::string& text,
             const std::string&) override {
    Message(kind, caption, text);
    return false;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&,
                                          const std::string&, bool) override {
    if (answers.empty())
      return std::nullopt;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::string> answers;
  int boxes = 0;
};

// One-atom records, each with an MW item; `compounds` of them.
void WriteSdFile(const std::string& path, int compounds) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= compounds; ++i) {
    out << "c" << i << "\r\n  bench\r\n\r\n"
        << "  1  0  0  0  0  0  0  0  0  0999 V2000\r\n"
        << "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\r\n"
        << "M  END\r\n>  <MW>\r\n"
        << 100 + (i - 1) / 4 << ".25\r\n\r\n$$$$\r\n";
  }
}

// One descriptor; compounds 4g+1..4g+4 share the value g.
void WriteTable(const std::string& path, int compounds) {
  std::ofstream out(path, std::ios::binary);
  out << compounds << " 1\r\n";
  for (int i = 0; i < compounds; ++i)
    out << i / 4 << "\r\n";
}

template <class T>
T* Control(korvane::TForm16& window, const char* name) {
  T* control = window.findChild<T*>(name);
  if (control == nullptr) {
    std::fprintf(stderr, "no control %s\n", name);
    std::exit(2);
  }
  return control;
}

long LogLineCount(korvane::TForm16& window) {
  QWidget* log = Control<QWidget>(window, "Memo1");
  for (const char* property : {"lineCount", "blockCount"}) {
    const QVariant count = log->property(property);
    if (count.isValid())
      return count.toLongLong();
  }
  return -1;
}

class NoMessages : public MessageSink {
 public:
  void Show(Kind, const std::string&, const std::string&) override {}
};

// The window's search without the window: the same store and the same call
// (with a watcher of each step, as the window passes one).
double SearchAlone(int compounds, const std::string& sdf, bool property) {
  auto table = std::make_shared<korvane::DescriptorTable>();
  table->Resize(compounds, 1);
  for (int i = 1; i <= compounds; ++i)
    table->Set(i, 1, (i - 1) / 4);
  korvane::NullProgress quiet;
  const std::unique_ptr<korvane::PairStore> store = korvane::MakeTablePairStore(
      table, compounds, 1, korvane::DuplicateRule{}, korvane::PairStoreChoice::Automatic, quiet);
  korvane::SdfFile file(sdf);
  NoMessages messages;
  QElapsedTimer timer;
  timer.start();
  korvane::AutoSearch search(*store, property ? &file : nullptr, property ? "MW" : "", messages);
  korvane::AutoSearchState state;
  std::int32_t last = 0;
  const std::vector<std::string> lines =
      search.Run(state, quiet, [&](const korvane::AutoSearchStep& step) { last = step.compound; });
  const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
  if (last != compounds || lines.empty())
    std::exit(3);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int compounds = 135000;
  int runs = 3;
  bool property = false;
  QString grab;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compounds") == 0 && i + 1 < argc)
      compounds = std::max(4, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--property") == 0)
      property = true;
    else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc)
      grab = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();  // before any cd
    else {
      std::fprintf(
          stderr,
          "usage: window_log_bench [--compounds N] [--property] [--runs R] [--grab out.png]\n");
      return 2;
    }
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));

  QTemporaryDir dir;
  const std::string sdf = QDir(dir.path()).filePath("bench.sdf").toStdString();
  const std::string table = QDir(dir.path()).filePath("bench.txt").toStdString();
  WriteSdFile(sdf, compounds);
  WriteTable(table, compounds);

  // First, in a fresh process, so that it finds the memory as the window's
  // first search does.
  std::vector<double> alone;
  for (int run = 0; run < runs; ++run)
    alone.push_back(SearchAlone(compounds, sdf, property));
  const double searchAlone = Median(alone);

  QuietDialogs dialogs;
  korvane::TForm16 window(&dialogs);
  window.show();
  QApplication::processEvents();
  window.OpenSdFile(sdf);
  Control<QRadioButton>(window, "RadioButton1")->setChecked(true);
  dialogs.answers.push_back(table);
  Control<QPushButton>(window, "BitBtn1")->click();
  if (property)
    Control<QComboBox>(window, "ComboBox1")->setEditText("MW");
  Control<QPushButton>(window, "IAeverButton6")->click();
  QApplication::processEvents();

  // Each run: a search on a window that shows the run before's lines (the
  // first one on a short log), timed from the click until the window has
  // painted again.
  QPushButton* search = Control<QPushButton>(window, "IAeverButton7");
  std::vector<double> first;
  std::vector<double> again;
  long lines = 0;
  for (int run = 0; run < runs + 1; ++run) {
    QElapsedTimer timer;
    timer.start();
    search->click();
    window.repaint();
    QApplication::processEvents();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    lines = LogLineCount(window);
    (run == 0 ? first : again).push_back(seconds);
  }
  // The window as the last search left it.
  if (!grab.isEmpty())
    window.grab().save(grab);
  std::printf(
      "compounds %d  property %s  log lines %ld  | first search (short log before) %.3f s  "
      "search over a full log %.3f s  | the same search without the window %.3f s  (medians of "
      "%d)  boxes %d\n",
      compounds, property ? "MW" : "none", lines, first[0], Median(again), searchAlone, runs,
      dialogs.boxes);
  return dialogs.boxes == 0 ? 0 : 1;
}
