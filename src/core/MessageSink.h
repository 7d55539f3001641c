#pragma once

#include <string>

namespace korvane {

// Where the core's message boxes go: the window shows them as modal boxes,
// the command line prints them to stderr, tests record them. Nothing in the
// core waits for an answer, so one call per message is all there is.
class MessageSink {
 public:
  enum class Kind { Information, Warning, Plain, Error };

  virtual ~MessageSink() = default;
  // caption is the box title ("Erreur", ...), empty for the default title.
  virtual void Show(Kind kind, const std::string& caption, const std::string& text) = 0;
};

// Discards every message; for callers that have nobody to tell.
class NullMessageSink : public MessageSink {
 public:
  void Show(Kind, const std::string&, const std::string&) override {}
};

}  // namespace korvane
