#include "app/QtDialogService.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace korvane {

namespace {

const char* const kDefaultCaption = "KORVANE/Duplicates v1.2";

}  // namespace

void QtDialogService::Message(MessageSink::Kind kind, const std::string& caption,
                              const std::string& text) {
  const QString title =
      caption.empty() ? QString(kDefaultCaption) : QString::fromStdString(caption);
  const QString body = QString::fromStdString(text);
  switch (kind) {
    case MessageSink::Kind::Information:
      QMessageBox::information(parent_, title, body);
      break;
    case MessageSink::Kind::Warning:
      QMessageBox::warning(parent_, title, body);
      break;
    case MessageSink::Kind::Error:
      QMessageBox::critical(parent_, title, body);
      break;
    case MessageSink::Kind::Plain: {
      QMessageBox box(QMessageBox::NoIcon, title, body, QMessageBox::Ok, parent_);
      box.exec();
      break;
    }
  }
}

bool QtDialogService::Offer(MessageSink::Kind kind, const std::string& caption,
                            const std::string& text, const std::string& action) {
  const QString title =
      caption.empty() ? QString(kDefaultCaption) : QString::fromStdString(caption);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case MessageSink::Kind::Information:
      icon = QMessageBox::Information;
      break;
    case MessageSink::Kind::Warning:
      icon = QMessageBox::Warning;
      break;
    case MessageSink::Kind::Error:
      icon = QMessageBox::Critical;
      break;
    case MessageSink::Kind::Plain:
      break;
  }
  QMessageBox box(icon, title, QString::fromStdString(text), QMessageBox::Ok, parent_);
  // The text quotes the file (a record's title): never read as markup.
  box.setTextFormat(Qt::PlainText);
  // OK stays the default: Enter on a box that reports an error must not
  // start more work.
  QPushButton* go = box.addButton(QString::fromStdString(action), QMessageBox::AcceptRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == go;
}

QString QtDialogService::ToQtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList lines;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // Qt reads the patterns from the last parentheses of the line; a
    // description that already shows them is taken as it is.
    if (description.contains('(' + patterns + ')'))
      lines << description;
    else
      lines << description + " (" + patterns + ")";
  }
  if (parts.size() % 2 == 1 && !parts.back().isEmpty())
    lines << parts.back();
  return lines.join(";;");
}

std::optional<std::string> QtDialogService::OpenFileName(const std::string& title,
                                                         const std::string& filter,
                                                         const std::string& defaultExtension,
                                                         bool fileMustExist) {
  QFileDialog dialog(parent_, QString::fromStdString(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog matches "*.SDF" against "data.sdf" as well; some
  // desktops' dialogs would not, and would hide the user's files.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Picking a name that does not exist yet is allowed only where the caller
  // says so; the descriptor dialog insists on an existing file.
  dialog.setFileMode(fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(ToQtFilter(filter));
  QString suffix = QString::fromStdString(defaultExtension);
  if (suffix.startsWith('.'))
    suffix.remove(0, 1);
  if (!suffix.isEmpty())
    dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty())
    return std::nullopt;
  return chosen.front().toStdString();
}

}  // namespace korvane
