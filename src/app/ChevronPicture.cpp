#include "app/ChevronPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

QPixmap DoubleChevronPicture(bool pointsLeft, QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double h = size.height();
  const double w = size.width();
  // Each chevron is a filled arrow head as tall as the picture and about
  // half as wide as it is tall; the two overlap a little, as on a tape deck.
  const double chevronWidth = h * 0.55;
  const double thickness = h * 0.32;
  const double total = chevronWidth * 2 - thickness * 0.2;
  const double left = (w - total) / 2;
  for (int i = 0; i < 2; ++i) {
    const double x0 = left + i * (chevronWidth - thickness * 0.2);
    QPainterPath path;
    path.moveTo(x0, 0);
    path.lineTo(x0 + thickness, 0);
    path.lineTo(x0 + chevronWidth, h / 2);
    path.lineTo(x0 + thickness, h);
    path.lineTo(x0, h);
    path.lineTo(x0 + chevronWidth - thickness, h / 2);
    path.closeSubpath();
    painter.fillPath(path, QColor(0, 0, 128));
  }
  painter.end();
  if (pointsLeft)
    return QPixmap::fromImage(picture.toImage().mirrored(true, false));
  return picture;
}

}  // namespace korvane
