#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace korvane {

// While long work runs, drops the mouse clicks and keys meant for the
// window's own controls, so that no second handler can start inside the
// first even before the controls are shown disabled. Esc is let through as
// the request to stop. Boxes the work opens are windows of their own and
// keep their input.
class BusyInputFilter : public QObject {
 public:
  BusyInputFilter(QWidget* window, std::function<void()> onEscape);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> onEscape_;
};

}  // namespace korvane
