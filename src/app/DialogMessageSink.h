#pragma once

#include "app/DialogService.h"
#include "core/MessageSink.h"

class QObject;

namespace korvane {

// Routes the core's messages to the window's dialog service. A message that
// comes from a worker thread is shown on the GUI thread, and the worker
// waits until the box is closed, as it would on the GUI thread.
class DialogMessageSink : public MessageSink {
 public:
  // `guiObject` lives in the GUI thread; the boxes are shown in its thread.
  DialogMessageSink(DialogService& dialogs, QObject* guiObject)
      : dialogs_(dialogs), guiObject_(guiObject) {}

  void Show(Kind kind, const std::string& caption, const std::string& text) override;

 private:
  DialogService& dialogs_;
  QObject* guiObject_;
};

}  // namespace korvane
