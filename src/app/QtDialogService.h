#pragma once

#include <QString>

#include "app/DialogService.h"

class QWidget;

namespace korvane {

// The real boxes and dialogs, parented to the window.
class QtDialogService : public DialogService {
 public:
  explicit QtDialogService(QWidget* parent) : parent_(parent) {}

  void Message(MessageSink::Kind kind, const std::string& caption,
               const std::string& text) override;
  bool Offer(MessageSink::Kind kind, const std::string& caption, const std::string& text,
             const std::string& action) override;
  std::optional<std::string> OpenFileName(const std::string& title, const std::string& filter,
                                          const std::string& defaultExtension,
                                          bool fileMustExist) override;

  // "SDF File (*.SDF)|*.SDF" in the form QFileDialog takes: one line per
  // description, the patterns in parentheses.
  static QString ToQtFilter(const std::string& filter);

 private:
  QWidget* parent_;
};

}  // namespace korvane
