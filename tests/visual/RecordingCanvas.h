// A paint device that records what is drawn on it instead of drawing: the point count of every
// polyline, single points, lines, rectangles and texts. Charts paint on it as on any device.
#pragma once

#include <string>
#include <vector>

#include <QPaintDevice>
#include <QPaintEngine>

namespace kalvo::testing {

/// What a chart drew, call by call.
struct TRecording {
  std::vector<int> Polylines;  ///< point count of every polyline, in order
  std::vector<std::vector<QPointF>> PolylinePoints;
  std::vector<int> Polygons;  ///< point count of every filled polygon, in order
  std::vector<std::pair<QPointF, QPointF>> LineAt;  ///< every single line, its two ends
  std::vector<QRectF> RectAt;
  int Points = 0;
  int Lines = 0;
  int Rects = 0;
  std::vector<std::string> Texts;
  std::vector<QPointF> TextAt;  ///< where each text starts, in device pixels (baseline)
};

class TRecordingEngine : public QPaintEngine {
public:
  explicit TRecordingEngine(TRecording& R) : QPaintEngine(QPaintEngine::AllFeatures), FRec(R) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }
  void drawPolygon(const QPointF* P, int N, PolygonDrawMode Mode) override {
    if (Mode != PolylineMode) {
      FRec.Polygons.push_back(N);
      return;
    }
    FRec.Polylines.push_back(N);
    FRec.PolylinePoints.emplace_back(P, P + N);
  }
  void drawPolygon(const QPoint* P, int N, PolygonDrawMode Mode) override {
    if (Mode != PolylineMode) {
      FRec.Polygons.push_back(N);
      return;
    }
    FRec.Polylines.push_back(N);
    FRec.PolylinePoints.emplace_back();
    for (int i = 0; i < N; ++i) FRec.PolylinePoints.back().push_back(P[i]);
  }
  void drawPoints(const QPointF*, int N) override { FRec.Points += N; }
  void drawPoints(const QPoint*, int N) override { FRec.Points += N; }
  void drawLines(const QLineF* L, int N) override {
    FRec.Lines += N;
    for (int i = 0; i < N; ++i) FRec.LineAt.emplace_back(state->transform().map(L[i].p1()), state->transform().map(L[i].p2()));
  }
  void drawLines(const QLine* L, int N) override {
    FRec.Lines += N;
    for (int i = 0; i < N; ++i) FRec.LineAt.emplace_back(state->transform().map(QPointF(L[i].p1())), state->transform().map(QPointF(L[i].p2())));
  }
  void drawRects(const QRectF* R, int N) override {
    FRec.Rects += N;
    for (int i = 0; i < N; ++i) FRec.RectAt.push_back(state->transform().mapRect(R[i]));
  }
  void drawRects(const QRect* R, int N) override {
    FRec.Rects += N;
    for (int i = 0; i < N; ++i) FRec.RectAt.push_back(state->transform().mapRect(QRectF(R[i])));
  }
  void drawEllipse(const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& P, const QTextItem& T) override {
    FRec.Texts.push_back(T.text().toStdString());
    FRec.TextAt.push_back(state->transform().map(P));
  }

private:
  TRecording& FRec;
};

/// The device: Width × Height pixels at 96 dpi.
class TRecordingCanvas : public QPaintDevice {
public:
  TRecordingCanvas(int Width, int Height) : FWidth(Width), FHeight(Height), FEngine(Rec) {}
  ~TRecordingCanvas() override = default;
  QPaintEngine* paintEngine() const override { return &FEngine; }
  TRecording Rec;

protected:
  int metric(PaintDeviceMetric M) const override {
    switch (M) {
      case PdmWidth: return FWidth;
      case PdmHeight: return FHeight;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmWidthMM: return FWidth * 254 / 960;
      case PdmHeightMM: return FHeight * 254 / 960;
      case PdmNumColors: return 1 << 24;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

private:
  int FWidth, FHeight;
  mutable TRecordingEngine FEngine;
};

}  // namespace kalvo::testing
