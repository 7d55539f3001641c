#pragma once

#include <QColor>
#include <QPushButton>

namespace korvane {

// The window's gradient push buttons: a fill colour that runs to a second
// colour from the centre outwards, oval or rectangular, with an optional
// picture in place of the caption.
class ShapedButton : public QPushButton {
  Q_OBJECT

 public:
  enum class Shape { Oval, Rectangle };

  ShapedButton(const QString& caption, Shape shape, const QColor& fill, const QColor& centre,
               QWidget* parent);

  // Caption font and colour; the default is black 11-pixel bold.
  void SetCaptionFont(int pixelSize, const QColor& colour);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateStyle();

  Shape shape_;
  QColor fill_;
  QColor centre_;
  int captionPixels_ = 11;
  QColor captionColour_ = Qt::black;
};

}  // namespace korvane
