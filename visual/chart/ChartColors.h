// Colours as the charts store them: 0x00BBGGRR values, plus two markers that are not colours.
#pragma once

#include <cstdint>

#include <QColor>

namespace kalvo {

/// A colour as 0x00BBGGRR (red in the low byte), or one of the markers below.
using TColor = int32_t;

/// Marks a point that is not drawn (a gap in its series).
constexpr TColor clNone = 0x1FFFFFFF;
/// Marks a point drawn in its series' colour.
constexpr TColor clDefault = 0x20000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;

/// The Qt colour of a plain colour value (markers give black).
inline QColor ToQColor(TColor Color) {
  if (Color == clNone || Color == clDefault) return QColor(Qt::black);
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

/// The colour value of a Qt colour (its red, green and blue).
inline TColor FromQColor(const QColor& Color) {
  return static_cast<TColor>(Color.red() | (Color.green() << 8) | (Color.blue() << 16));
}

}  // namespace kalvo
