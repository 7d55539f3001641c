/*
 * Swallows mouse button, key and shortcut events aimed at one window's widgets, and reports Esc
 * presses through a callback.
 */
#include "app/BusyInputFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace korvane {

BusyInputFilter::BusyInputFilter(QWidget* window, std::function<void()> onEscape)
    : window_(window), onEscape_(std::move(onEscape)) {}

bool BusyInputFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != window_)
    return false;
  // One Esc keystroke can also arrive as ShortcutOverride and KeyRelease, so only the press
  // counts. Auto-repeat sends more presses, so onEscape_ must stand repeated calls.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    onEscape_();
  }
  return true;
}

}  // namespace korvane
