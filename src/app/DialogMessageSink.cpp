/*
 * Shows a message directly or through the GUI thread's event loop.
 */
#include "app/DialogMessageSink.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace korvane {

void DialogMessageSink::Show(Kind kind, const std::string& caption, const std::string& text) {
  // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
  if (QThread::currentThread() == guiObject_->thread()) {
    dialogs_.Message(kind, caption, text);
    return;
  }
  QMetaObject::invokeMethod(
      guiObject_, [&] { dialogs_.Message(kind, caption, text); }, Qt::BlockingQueuedConnection);
}

}  // namespace korvane
