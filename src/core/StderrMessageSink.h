#pragma once

#include "core/MessageSink.h"

namespace korvane {

// Prints each message as one line on stderr ("<caption>: <text>", line breaks
// inside the text flattened), for the command line.
class StderrMessageSink : public MessageSink {
 public:
  void Show(Kind kind, const std::string& caption, const std::string& text) override;
};

}  // namespace korvane
