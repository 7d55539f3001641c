#pragma once

#include <QPixmap>
#include <QSize>

namespace korvane {

// The picture of the two "search for a compound with duplicates" buttons:
// two chevrons side by side pointing left or right, drawn on a transparent
// background so the button's gradient shows through.
QPixmap DoubleChevronPicture(bool pointsLeft, QSize size);

}  // namespace korvane
