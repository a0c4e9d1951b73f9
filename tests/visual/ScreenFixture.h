// Screenshot tests: windows shown on a real X server (the "visual_screens" test runs the test
// program under xvfb-run), grabbed from the screen, saved as PNG for a person to look at, and
// checked: nothing clipped at the window's default size, tab order in reading order, text drawn.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

class QWidget;

namespace kalvo::test {

/// True on an X server (the offscreen platform has no screen to grab).
bool RealDisplay();

/// Shows Window at its default size, waits until it is on screen, grabs it from the screen and
/// saves it as <screens folder>/<Name>.png (the folder is KALVO_SCREEN_DIR, else the temporary
/// folder). Returns the grabbed image.
QImage GrabOnScreen(QWidget& Window, const std::string& Name);

/// Visible widgets cut by their parent's edge, or smaller than their minimum size hint.
std::vector<std::string> ClippedWidgets(QWidget& Window);
/// Pairs of widgets next to each other in the tab chain whose order goes against reading order
/// (top to bottom, then left to right, comparing the containers they sit in).
std::vector<std::string> TabOrderFaults(QWidget& Window);
/// Pixels in Area darker than mid-grey (text and lines).
int DarkPixels(const QImage& Image, const QRect& Area);
/// Pixels in Area whose red, green and blue differ from Color's by less than Tolerance in sum.
int PixelsNear(const QImage& Image, const QRect& Area, QColor Color, int Tolerance = 60);
/// Area of Widget within its top-level window's grab, in the image's pixels.
QRect AreaOf(const QWidget& Widget, const QImage& Grab);

}  // namespace kalvo::test

/// Skips a screenshot test where there is no X server.
#define KALVO_REQUIRE_DISPLAY() \
  if (!::kalvo::test::RealDisplay()) GTEST_SKIP() << "needs an X server: run as the visual_screens test"
