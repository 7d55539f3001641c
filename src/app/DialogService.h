#pragma once

#include <optional>
#include <string>

#include "core/MessageSink.h"

namespace korvane {

// Everything in the window that would stop and wait for the user: message
// boxes and file-open dialogs. The window only talks to this interface, so
// tests hand it a fake that records each call and answers at once.
class DialogService {
 public:
  virtual ~DialogService() = default;

  // A modal box with an OK button; caption empty for the window's title.
  virtual void Message(MessageSink::Kind kind, const std::string& caption,
                       const std::string& text) = 0;

  // A modal box with OK and one more button, `action`, for a way to go on
  // that the user has to choose (skipping what cannot be read). True when
  // the user pressed `action`; OK or closing the box is false.
  virtual bool Offer(MessageSink::Kind kind, const std::string& caption, const std::string& text,
                     const std::string& action) = 0;

  // A file-open dialog. `filter` is "Description|pattern[|Description|pattern...]",
  // `defaultExtension` is ".SDF" or empty. Returns the chosen path, or nothing
  // when the user cancelled.
  virtual std::optional<std::string> OpenFileName(const std::string& title,
                                                  const std::string& filter,
                                                  const std::string& defaultExtension,
                                                  bool fileMustExist) = 0;
};

}  // namespace korvane
