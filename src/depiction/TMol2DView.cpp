#include "depiction/TMol2DView.h"

#include <QPainter>

namespace korvane {

TMol2DView::TMol2DView(QWidget* parent) : QWidget(parent) {
  // Numbers are read through core/NumberText, always with "." as the decimal
  // separator, so the view leaves the process locale alone.
  setAttribute(Qt::WA_OpaquePaintEvent);
  drawing_.UseWindowSettings();
  drawing_.RebuildBuffer(width(), height());
}

TMol2DView::~TMol2DView() = default;

void TMol2DView::SetFileName(const std::string& path) {
  // Either the new molecule or, when there is no such file, a white view.
  drawing_.LoadFromFile(path);
  update();
}

void TMol2DView::LoadFromLines(const std::vector<std::string>& lines) {
  drawing_.LoadFromLines(lines);
  update();
}

void TMol2DView::Clear() {
  drawing_.Clear();
  update();
}

void TMol2DView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!drawing_.HasMolecule())
    return;
  drawing_.RebuildBuffer(width(), height());
  p.drawImage(QPoint(0, 0), drawing_.Buffer());
}

}  // namespace korvane
