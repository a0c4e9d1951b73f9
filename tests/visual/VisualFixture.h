// Shared pieces of the chart tests: the application object every widget needs, a chart that
// counts the data-changed notifications of its series, and a painted image of a chart.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "visual/chart/Chart.h"

namespace kalvo::testing {

/// The one application object of the test program (offscreen platform under ctest). It lives
/// to the end of the process: destroyed among the exit handlers it would outlive Qt's own state.
inline QApplication& App() {
  // The form tests make theirs elsewhere; a second application object would break both.
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_visual";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/// Chart of a given size that counts SeriesChanged calls.
class TCountingChart : public TChart {
public:
  TCountingChart(int Width, int Height) : TChart(nullptr) {
    App();
    resize(Width, Height);
  }
  void SeriesChanged(TChartSeries* S) override {
    ++Changes;
    TChart::SeriesChanged(S);
  }
  int Changes = 0;
};

/// The chart laid out for the screen (its axes map as on the screen), then painted into an image
/// of its own size.
inline QImage Grab(TChart& Chart) {
  Chart.Layout(Chart.rect(), Chart.fontMetrics());
  QImage img(Chart.size(), QImage::Format_RGB32);
  QPainter p(&img);
  Chart.paint(p, QRect(QPoint(0, 0), Chart.size()));
  return img;
}

/// Test base: the application exists before any widget.
class VisualTest : public ::testing::Test {
protected:
  void SetUp() override { App(); }
};

}  // namespace kalvo::testing
