#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DialogService.h"

namespace korvane::testing {

// Stands in for the message boxes and file dialogs: records every call and
// answers at once, so no test ever waits on a modal window.
class FakeDialogs : public DialogService {
 public:
  struct Box {
    MessageSink::Kind kind;
    std::string caption;
    std::string text;
  };
  struct FileDialog {
    std::string title;
    std::string filter;
    std::string defaultExtension;
    bool fileMustExist;
  };

  void Message(MessageSink::Kind kind, const std::string& caption,
               const std::string& text) override {
    boxes.push_back({kind, caption, text});
    if (onMessage)
      onMessage(boxes.back());
  }

  bool Offer(MessageSink::Kind kind, const std::string& caption, const std::string& text,
             const std::string& action) override {
    boxes.push_back({kind, caption, text});
    offered.push_back(action);
    if (onMessage)
      onMessage(boxes.back());
    if (offerAnswers.empty())
      return false;
    const bool taken = offerAnswers.front();
    offerAnswers.pop_front();
    return taken;
  }

  std::optional<std::string> OpenFileName(const std::string& title, const std::string& filter,
                                          const std::string& defaultExtension,
                                          bool fileMustExist) override {
    dialogs.push_back({title, filter, defaultExtension, fileMustExist});
    if (answers.empty())
      return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Next dialog answers with this path; std::nullopt stands for Cancel.
  void Answer(std::optional<std::string> path) { answers.push_back(std::move(path)); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes)
      texts.push_back(box.text);
    return texts;
  }

  // Runs while the box would be open (the caller waits meanwhile).
  std::function<void(const Box&)> onMessage;
  std::vector<Box> boxes;
  std::vector<FileDialog> dialogs;
  std::deque<std::optional<std::string>> answers;
  // The extra button of each Offer box, and whether the next ones are
  // pressed (OK when none is left).
  std::vector<std::string> offered;
  std::deque<bool> offerAnswers;
};

}  // namespace korvane::testing
