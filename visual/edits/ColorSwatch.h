// A colour swatch: a framed rectangle filled with one colour, which reports the mouse button
// released over it (editor forms open the colour dialog on a left click).
#pragma once

#include <QFrame>
#include <functional>

#include "visual/chart/ChartColors.h"

namespace kalvo {

class TColorSwatch : public QFrame {
public:
  explicit TColorSwatch(const char* Name, QWidget* Parent = nullptr);
  TColor Color() const { return FColor; }
  /// Shows Value (clNone shows an empty swatch).
  void SetColor(TColor Value);
  QSize sizeHint() const override { return {40, 20}; }
  QSize minimumSizeHint() const override { return {24, 16}; }

  /// A mouse button was released over the swatch.
  std::function<void(Qt::MouseButton Button)> OnMouseUp;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  TColor FColor = clWhite;
};

/// The colour the user chooses in the colour dialog, starting from Current; Current when the
/// dialog is cancelled.
TColor EditColor(TColor Current);

}  // namespace kalvo
