/*
 * Draws the button through one style sheet, which UpdateStyle rebuilds whole from the stored
 * shape, colours, caption font and current size. Whatever changes one of these must call
 * UpdateStyle afterwards.
 */
#include "app/ShapedButton.h"

#include <QResizeEvent>

namespace korvane {

ShapedButton::ShapedButton(const QString& caption, Shape shape, const QColor& fill,
                           const QColor& centre, QWidget* parent)
    : QPushButton(caption, parent), shape_(shape), fill_(fill), centre_(centre) {
  // Tab can focus the button but a click does not, so clicking leaves the keyboard focus where it
  // was.
  setFocusPolicy(Qt::TabFocus);
  UpdateStyle();
}

void ShapedButton::SetCaptionFont(int pixelSize, const QColor& colour) {
  captionPixels_ = pixelSize;
  captionColour_ = colour;
  UpdateStyle();
}

void ShapedButton::UpdateStyle() {
  // An oval is an ellipse inscribed in the button, so its corner radii
  // follow the button's size.
  QString radius = "border-radius: 2px;";
  if (shape_ == Shape::Oval) {
    // Horizontal and vertical radius, in whole pixels: a 209 by 26 button gets "104px 13px".
    const QString corner = QString("%1px %2px").arg(width() / 2).arg(height() / 2);
    radius = QString(
                 "border-top-left-radius: %1; border-top-right-radius: %1;"
                 " border-bottom-left-radius: %1; border-bottom-right-radius: %1;")
                 .arg(corner);
  }
  const QString gradient = QString(
      "qradialgradient(cx:0.5, cy:0.5, radius:0.75, fx:0.5, fy:0.35, stop:0 %1, stop:1 %2)");
  // The focal point moves from above the centre to below it, so the highlight shifts down while
  // the button is held.
  const QString pressedGradient = QString(
      "qradialgradient(cx:0.5, cy:0.5, radius:0.75, fx:0.5, fy:0.65, stop:0 %1, stop:1 %2)");
  // The first arg call fills %1 to %3 together; the next two fill the lowest marker left, %4 then
  // %5, so their order matters.
  setStyleSheet(QString("QPushButton { background: %1; border: 1px solid #303030; %2"
                        " color: %3; font-family: 'DejaVu Sans'; font-weight: bold;"
                        " font-size: %4px; padding: 0px; }"
                        " QPushButton:pressed { background: %5; }"
                        " QPushButton:disabled { color: #707070; }")
                    .arg(gradient.arg(centre_.name(), fill_.name()), radius, captionColour_.name())
                    .arg(captionPixels_)
                    .arg(pressedGradient.arg(centre_.name(), fill_.darker(115).name())));
}

// The constructor styles the button before its final geometry is set, so an oval gets its proper
// radii here.
void ShapedButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  UpdateStyle();
}

}  // namespace korvane
