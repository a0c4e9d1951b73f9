// Rendering of the surface plot: the cube, the surface back to front, the axes with their scales,
// and the exports.
#include "visual/surface/SurfacePlot3D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgGenerator>

#include "numeric/scalar/RoundEven.h"
#include "platform/rtl/FloatFormat.h"
#include "visual/chart/ChartExport.h"

namespace kalvo {

namespace {

// Faces as corner sequences, and the faces and edges meeting at each corner (corner k lies at
// x = +150 when bit 2 is set, y by bit 1, z by bit 0).
constexpr int kFaces[6][4] = {{1, 5, 7, 3}, {2, 3, 7, 6}, {2, 6, 4, 0}, {0, 4, 5, 1}, {4, 5, 7, 6}, {0, 1, 3, 2}};
constexpr int kCornerFaces[8][3] = {{5, 3, 2}, {0, 3, 5}, {1, 2, 5}, {0, 1, 5}, {3, 4, 2}, {0, 3, 4}, {1, 2, 4}, {0, 4, 1}};
constexpr int kNeighbours[8][3] = {{1, 2, 4}, {0, 3, 5}, {0, 3, 6}, {1, 2, 7}, {0, 5, 6}, {1, 4, 7}, {2, 4, 7}, {3, 5, 6}};

int Sign(int Corner, int Bit) { return (Corner >> Bit) & 1 ? 1 : -1; }

// A grid point that has no place on the screen (a value that is not finite).
constexpr int kNowhere = std::numeric_limits<int>::min();

// The pixel of a projected coordinate, rounded half to even as the projection rounds. Far points
// are kept within ±100,000 pixels; NaN gives kNowhere.
inline int PixelOf(double V) {
  if (!(V > -1e5)) return V != V ? kNowhere : -100000;
  if (!(V < 1e5)) return 100000;
  return RoundEvenInt(V);
}

uint32_t Pixel(TColor C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

// Cells drawn straight into the pixels of a 32-bit image: each quadrilateral filled (pixel
// centres inside by the even-odd rule, rows half-open) and then outlined, as a polygon with a
// one-pixel pen is drawn.
class TQuadRaster {
public:
  TQuadRaster(uint32_t* Bits, int Stride, int Width, int Height)
      : FBits(Bits), FStride(Stride), FWidth(Width), FHeight(Height) {}

  void Quad(const QPoint* P, uint32_t Fill, uint32_t Pen) {
    int x0 = P[0].x(), x1 = x0, y0 = P[0].y(), y1 = y0;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, P[i].x());
      x1 = std::max(x1, P[i].x());
      y0 = std::min(y0, P[i].y());
      y1 = std::max(y1, P[i].y());
    }
    if (x1 - x0 <= 1 && y1 - y0 <= 1) {
      // Within two pixels square the outline covers every pixel the cell does: its corners.
      for (int i = 0; i < 4; ++i)
        if (Inside(P[i])) FBits[static_cast<ptrdiff_t>(P[i].y()) * FStride + P[i].x()] = Pen;
      return;
    }
    if (x1 < 0 || y1 < 0 || x0 >= FWidth || y0 >= FHeight) return;
    if (x1 - x0 <= 1 || y1 - y0 <= 1) {
      // A sliver two pixels wide (or high): its outline runs through every pixel it covers.
      for (int i = 0; i < 4; ++i) Line(P[i], P[(i + 1) & 3], Pen);
      return;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, FHeight - 1);
    for (int y = y0; y <= y1; ++y) {
      double xs[4];
      int n = 0;
      for (int i = 0; i < 4; ++i) {
        const QPoint& a = P[i];
        const QPoint& b = P[(i + 1) & 3];
        if (a.y() == b.y()) continue;
        const bool down = a.y() < b.y();
        const int lo = down ? a.y() : b.y(), hi = down ? b.y() : a.y();
        if (y < lo || y >= hi) continue;
        xs[n++] = a.x() + double(y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
      }
      std::sort(xs, xs + n);
      uint32_t* row = FBits + static_cast<ptrdiff_t>(y) * FStride;
      for (int k = 0; k + 1 < n; k += 2) {
        const int xa = std::max(static_cast<int>(std::ceil(xs[k])), 0);
        const int xb = std::min(static_cast<int>(std::floor(xs[k + 1])), FWidth - 1);
        for (int x = xa; x <= xb; ++x) row[x] = Fill;
      }
    }
    for (int i = 0; i < 4; ++i) Line(P[i], P[(i + 1) & 3], Pen);
  }

  void Line(QPoint A, QPoint B, uint32_t Color) {
    if (std::max(A.x(), B.x()) < 0 || std::max(A.y(), B.y()) < 0 || std::min(A.x(), B.x()) >= FWidth ||
        std::min(A.y(), B.y()) >= FHeight)
      return;
    int x = A.x(), y = A.y();
    const int dx = std::abs(B.x() - x), dy = -std::abs(B.y() - y);
    const int sx = x < B.x() ? 1 : -1, sy = y < B.y() ? 1 : -1;
    const bool inside = Inside(A) && Inside(B);
    int err = dx + dy;
    for (;;) {
      if (inside || (x >= 0 && y >= 0 && x < FWidth && y < FHeight)) FBits[static_cast<ptrdiff_t>(y) * FStride + x] = Color;
      if (x == B.x() && y == B.y()) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

private:
  bool Inside(QPoint P) const { return P.x() >= 0 && P.y() >= 0 && P.x() < FWidth && P.y() < FHeight; }
  uint32_t* FBits;
  int FStride, FWidth, FHeight;
};

// The image Canvas paints on, when the cells can go straight into its pixels.
QImage* RasterTarget(QPainter& Canvas) {
  QPaintDevice* d = Canvas.device();
  if (!d || d->devType() != QInternal::Image || !Canvas.transform().isIdentity()) return nullptr;
  auto* img = static_cast<QImage*>(d);
  const QImage::Format f = img->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return nullptr;
  if (img->devicePixelRatio() != 1) return nullptr;
  return img;
}

}  // namespace

std::vector<double> NiceTicks(int TickCount, double Max, double Min) {
  std::vector<double> ticks;
  if (Max == Min || !std::isfinite(Max) || !std::isfinite(Min) || TickCount < 1) return ticks;
  const double g = std::log10(std::abs(Max - Min) / TickCount);
  double whole = std::floor(g);
  double f = g - whole;
  // A power of ten that arrives a hair below or above itself counts as that power.
  if (f < 1e-10) f = 0;
  if (f > 1 - 1e-10) {
    f = 0;
    whole += 1;
  }
  const double p = std::pow(10.0, whole);
  double step = f < std::log10(2.0) - 1e-10 ? p : f < std::log10(5.0) - 1e-10 ? 2 * p : 5 * p;
  if (Max < Min) step = -step;
  // Walk from the low end towards the high end, whichever way the axis runs.
  const double lo = std::min(Min, Max), hi = std::max(Min, Max), a = std::abs(step);
  const double first = std::ceil((lo - 0.001 * a) / a);
  for (int i = 0; i < 10000; ++i) {
    const double v = (first + i) * a;  // multiples, not sums: no drift
    if (v > hi + 0.001 * a) break;
    ticks.push_back(std::abs(v) < 1e-12 * a ? 0.0 : v);
  }
  if (step < 0) std::reverse(ticks.begin(), ticks.end());
  return ticks;
}

QPoint TPlot3D::CornerPoint(int Corner) const {
  return Project(150.0 * Sign(Corner, 2) * XAxis()->ScaleFactor(), 150.0 * Sign(Corner, 1) * YAxis()->ScaleFactor(),
                 150.0 * Sign(Corner, 0) * ZAxis()->ScaleFactor());
}

double TPlot3D::CornerDepth(int Corner) const {
  return FR[2][0] * Sign(Corner, 2) + FR[2][1] * Sign(Corner, 1) + FR[2][2] * Sign(Corner, 0);
}

void TPlot3D::RenderPlot(QPainter& Canvas) {
  // The back corner is the one of least depth (the first on ties); the front one is opposite.
  int back = 0;
  for (int k = 1; k < 8; ++k)
    if (CornerDepth(k) < CornerDepth(back)) back = k;
  const int front = 7 - back;
  Canvas.save();
  if (FBoundBox != bbNone) {
    DrawCubeFaces(Canvas, front);
    Canvas.setPen(ToQColor(FColorCubeHidLin));
    for (int n : kNeighbours[back]) Canvas.drawLine(CornerPoint(back), CornerPoint(n));
  }
  DrawSurface(Canvas);
  if (FBoundBox != bbNone) {
    Canvas.setPen(ToQColor(FColorCubeFrame));
    for (int n : kNeighbours[front]) Canvas.drawLine(CornerPoint(front), CornerPoint(n));
  }
  DrawAxes(Canvas, front);
  Canvas.restore();
  if (OnDataRendered) OnDataRendered(this, Canvas);
}

void TPlot3D::DrawCubeFaces(QPainter& Canvas, int Front) {
  Canvas.setPen(ToQColor(FColorCubeFrame));
  for (int face : kCornerFaces[Front]) {
    QPoint q[4];
    double w = 0;
    for (int i = 0; i < 4; ++i) {
      q[i] = CornerPoint(kFaces[face][i]);
      w += CornerDepth(kFaces[face][i]);
    }
    // The shade follows how squarely the face looks at the viewer: per byte of the 32-bit
    // difference of the two colours (no clamping: the faces drawn look towards the viewer).
    const int64_t d = PixelOf(50 * w);
    const uint32_t delta = static_cast<uint32_t>(FColorCubeFaceHigh) - static_cast<uint32_t>(FColorCubeFaceLow);
    int64_t ch[3];
    for (int c = 0; c < 3; ++c)
      ch[c] = int64_t((delta >> (8 * c)) & 0xFF) * d / 200 + ((FColorCubeFaceLow >> (8 * c)) & 0xFF);
    const auto color = static_cast<TColor>(ch[0] + 256 * ch[1] + 65536 * ch[2]);
    if (FBoundBox == bbFaces)
      Canvas.setBrush(ToQColor(color));
    else
      Canvas.setBrush(Qt::NoBrush);
    Canvas.drawPolygon(q, 4);
  }
}

void TPlot3D::ProjectGrid(const TScale& S) {
  const int nr = RowCount(), nc = ColCount(), cols = FMatrix->Cols();
  const size_t stride = static_cast<size_t>(nr + 1), n = stride * static_cast<size_t>(nc + 1);
  if (FPosX.size() != n) {
    FPosX.assign(n, 0);
    FPosY.assign(n, 0);
    FOrder.assign(n, 0);
  }
  FCellColor.resize(n);
  const double dx = nr > 1 ? 300.0 / (nr - 1) : 1, dy = nc > 1 ? 300.0 / (nc - 1) : 1;
  const double fx = XAxis()->ScaleFactor(), fy = YAxis()->ScaleFactor(), fz = ZAxis()->ScaleFactor();
  // Screen x and y split into a part per row, a part per column and a part per value.
  std::vector<double> colX(static_cast<size_t>(nc + 1)), colY(static_cast<size_t>(nc + 1));
  for (int c = 1; c <= nc; ++c) {
    const double y = (c - nc / 2.0 - 0.5) * dy * fy;
    colX[static_cast<size_t>(c)] = FR[0][1] * y;
    colY[static_cast<size_t>(c)] = FR[1][1] * y;
  }
  // The cell colours by table look-up (as TColorPalette::ColorOf, inlined: half a million calls).
  const TColorPalette& pal = *FPalette;
  const TPaletteList& table = pal.Table();
  const int last = static_cast<int>(table.size()) - 1;
  const double lo = pal.MinValue(), scale = double(pal.Scale()) * pal.PaletteSteps();
  const TColor none = pal.BottomColor();  // no table (a constant matrix): the bottom colour
  auto colorOf = [&](double V) -> TColor {
    if (last < 0) return none;
    const double p = (V - lo) * scale;
    if (std::isnan(p)) return table.front().Color;
    return table[static_cast<size_t>(p <= 0 ? 0 : p >= last ? last : PixelOf(p))].Color;
  };
  const float* v = FMatrix->Values();
  // Tables are kept column by column, the order the surface is drawn in; the matrix is read in
  // bands of rows so that both stay in the cache.
  constexpr int kBand = 16;
  for (int r0 = 1; r0 <= nr; r0 += kBand) {
    const int r1 = std::min(r0 + kBand - 1, nr);
    double rowX[kBand], rowY[kBand];
    for (int r = r0; r <= r1; ++r) {
      const double x = (r - nr / 2.0 - 0.5) * dx * fx;
      rowX[r - r0] = FR[0][0] * x;
      rowY[r - r0] = FR[1][0] * x;
    }
    for (int c = 1; c <= nc; ++c) {
      const size_t base = static_cast<size_t>(c) * stride;
      for (int r = r0; r <= r1; ++r) {
        const float* a = v + int64_t{r} * cols + c;
        const double z = (S.ZScale * a[0] + S.ZOffset) * fz;
        // A value that is not finite (a level of −inf dB) has no place: its cells are not drawn.
        FPosX[base + static_cast<size_t>(r)] =
            std::isfinite(a[0]) ? PixelOf((rowX[r - r0] + colX[static_cast<size_t>(c)] + FR[0][2] * z) * FZoom + FCenterX)
                                : kNowhere;
        FPosY[base + static_cast<size_t>(r)] =
            PixelOf((rowY[r - r0] + colY[static_cast<size_t>(c)] + FR[1][2] * z) * FZoom + FCenterY);
        if (r < nr && c < nc) {
          const float* b = a + cols;
          const double value = FColorCodeAvg ? (double(a[0]) + a[1] + b[0] + b[1]) / 4
                                             : std::max(std::max(a[0], a[1]), std::max(b[0], b[1]));
          FCellColor[base + static_cast<size_t>(r)] = colorOf(value);
        }
      }
    }
  }
}

void TPlot3D::DrawSurface(QPainter& Canvas) {
  const int nr = RowCount(), nc = ColCount();
  if (nr < 2 || nc < 2) return;
  ProjectGrid(ZScaling());
  const size_t stride = static_cast<size_t>(nr + 1);
  const bool colsUp = (FViewAngleX > 180) != (FViewAngleZ < 90 || FViewAngleZ > 270);
  const bool rowsUp = (FViewAngleX > 180) == (FViewAngleZ > 180);
  QImage* image = OnBeforeRenderPolygon ? nullptr : RasterTarget(Canvas);
  std::unique_ptr<TQuadRaster> raster;
  if (image)
    raster = std::make_unique<TQuadRaster>(reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits())),
                                           static_cast<int>(image->bytesPerLine() / 4), image->width(), image->height());
  const uint32_t meshPixel = Pixel(FColorMesh);
  const QColor meshColor = ToQColor(FColorMesh);
  for (int s = 1; s <= nc - 1; ++s) {
    const int c = colsUp ? s : nc - s;
    for (int t = 1; t <= nr - 1; ++t) {
      const int r = rowsUp ? t : nr - t;
      // Corners (r, c), (r+1, c), (r+1, c+1), (r, c+1) in the column-major tables.
      const size_t i00 = static_cast<size_t>(c) * stride + static_cast<size_t>(r), i01 = i00 + stride;
      FOrder[i00] = nr * (s - 1) + t;
      FOrder[i00 + 1] = nr * (s - 1) + t + 1;
      FOrder[i01 + 1] = nr * s + t + 1;
      FOrder[i01] = nr * s + t;
      TColor color = FCellColor[i00];
      std::array<QPoint, 4> q = {QPoint(FPosX[i00], FPosY[i00]), QPoint(FPosX[i00 + 1], FPosY[i00 + 1]),
                                 QPoint(FPosX[i01 + 1], FPosY[i01 + 1]), QPoint(FPosX[i01], FPosY[i01])};
      if (q[0].x() == kNowhere || q[1].x() == kNowhere || q[2].x() == kNowhere || q[3].x() == kNowhere) continue;
      if (raster) {
        const uint32_t fill = Pixel(color);
        raster->Quad(q.data(), fill, FMeshVisible ? meshPixel : fill);
        continue;
      }
      if (OnBeforeRenderPolygon) {
        bool handled = false;
        OnBeforeRenderPolygon(this, Canvas, handled, r, c, q, color);
        if (handled) continue;
      }
      Canvas.setBrush(ToQColor(color));
      Canvas.setPen(FMeshVisible ? meshColor : ToQColor(color));
      Canvas.drawPolygon(q.data(), 4);
    }
  }
}

void TPlot3D::DrawAxes(QPainter& Canvas, int Front) {
  auto ordered = [this](int A, int B) {
    QPoint pa = CornerPoint(A), pb = CornerPoint(B);
    if (pb.x() < pa.x()) std::swap(pa, pb);
    return std::pair(pa, pb);
  };
  const int e1 = Front ^ 1;
  std::vector<QRect> drawn;
  if (XAxis()->Visible()) {
    auto [a, b] = ordered(e1, e1 ^ 4);
    Canvas.setPen(ToQColor(XAxis()->Color()));
    Canvas.drawLine(a, b);
    DrawAxisScale(Canvas, p3skX, a, b, XAxis()->RangeMin(), XAxis()->RangeMax(), drawn);
  }
  if (YAxis()->Visible()) {
    auto [a, b] = ordered(e1, e1 ^ 2);
    Canvas.setPen(ToQColor(YAxis()->Color()));
    Canvas.drawLine(a, b);
    DrawAxisScale(Canvas, p3skY, a, b, YAxis()->RangeMin(), YAxis()->RangeMax(), drawn);
  }
  if (ZAxis()->Visible()) {
    // The corner furthest right on the screen; the first on ties has z = −150.
    int k = 0;
    double best = -1e300;
    for (int i = 0; i < 8; ++i) {
      const double x = FR[0][0] * Sign(i, 2) + FR[0][1] * Sign(i, 1) + FR[0][2] * Sign(i, 0);
      if (x > best) {
        best = x;
        k = i;
      }
    }
    const QPoint a = CornerPoint(k), b = CornerPoint(k ^ 1);
    Canvas.setPen(ToQColor(ZAxis()->Color()));
    Canvas.drawLine(a, b);
    DrawAxisScale(Canvas, p3skZ, a, b, ZAxis()->RangeMin(), ZAxis()->RangeMax(), drawn);
  }
}

void TPlot3D::DrawAxisScale(QPainter& Canvas, TP3ScaleKind Kind, const QPoint& A, const QPoint& B, double Min,
                            double Max, std::vector<QRect>& Drawn) {
  const TPlot3DAxis& axis = *FAxes[Kind];
  Canvas.setFont(FFont->ToQFont());
  const QColor color = ToQColor(axis.Color());
  Canvas.setPen(color);
  Canvas.setBrush(Qt::NoBrush);
  const QFontMetrics fm(Canvas.font(), Canvas.device());
  const int h = fm.height();
  const double az = FViewAngleZ * std::numbers::pi / 180;
  const bool up = (FViewAngleX > 90 && FViewAngleX <= 180) || FViewAngleX > 270;
  const int k = FViewAngleX > 180 ? -1 : 1;
  for (double v : NiceTicks(axis.TickCount(), Max, Min)) {
    const double f = (v - Min) / (Max - Min);
    const int x = PixelOf(A.x() + f * (B.x() - A.x())), y = PixelOf(A.y() + f * (B.y() - A.y()));
    std::string label = FormatFloat(axis.LabelFormat(), v);
    if (OnBeforeDrawScaleLabel) OnBeforeDrawScaleLabel(this, Canvas, Kind, label, x, y);
    const QString text = QString::fromStdString(label);
    const int w = fm.horizontalAdvance(text) / 2;
    int left, top;
    if (Kind == p3skZ) {
      Canvas.drawLine(x, y, x + 8, y);
      left = x + 8 + 3;
      top = y - h / 2;
    } else {
      const int end = up ? y - 8 : y + 8;
      Canvas.drawLine(x, y, x, end);
      top = up ? end - h : end;
      if (Kind == p3skX) {
        const int shift = k * PixelOf(std::sin(az) * w);
        left = (FViewAngleZ <= 90 || FViewAngleZ > 270) ? x - w - shift : x - w + shift;
      } else {
        const int shift = k * PixelOf(std::cos(az) * w);
        left = FViewAngleZ > 180 ? x - w - shift : x - w + shift;
      }
    }
    // The X and Y scales meet at one corner: where their end labels would run into one another
    // ("2" and "0" reading as "20"), the later one is left out.
    const QRect box(left, top, 2 * w + 1, h);
    if (std::any_of(Drawn.begin(), Drawn.end(), [&](const QRect& r) { return r.intersects(box); })) continue;
    Drawn.push_back(box);
    Canvas.drawText(QPoint(left, top + fm.ascent()), text);
  }
}

// ---- Painting ----

QImage TPlot3D::RenderImage() {
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(ToQColor(FColorBakGnd));
  QPainter canvas(&image);
  if (ComponentState().Contains(csDesigning)) {
    const int r = FColorBakGnd & 0xFF, g = (FColorBakGnd >> 8) & 0xFF, b = (FColorBakGnd >> 16) & 0xFF;
    canvas.setPen(r * r + g * g + b * b > 50000 ? Qt::black : Qt::white);
    canvas.drawText(QPoint(10, 10 + canvas.fontMetrics().ascent()), QStringLiteral("Plot3D"));
  } else {
    RenderPlot(canvas);
  }
  return image;
}

void TPlot3D::paintEvent(QPaintEvent*) {
  if (FConstructing || !FVisible) return;
  // Rendered again only after a change; exposures copy the last picture.
  if (!FImageValid || FImage.size() != size()) {
    FImage = RenderImage();
    FImageValid = true;
  }
  QPainter p(this);
  p.drawImage(0, 0, FImage);
}

// ---- Export ----

namespace {

// FileName with its last extension replaced by Ext. (Cutting the name at its first point would
// overwrite "plot.bmp" when asked for "plot.old.png".)
std::string WithExtension(const std::string& FileName, const char* Ext) {
  return std::filesystem::path(FileName).replace_extension(Ext).string();
}

}  // namespace

void TPlot3D::SaveToBitmapFile(const std::string& FileName) {
  FImage = RenderImage();
  FImageValid = true;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  FImage.save(&buffer, "BMP");
  WriteFileWhole(WithExtension(FileName, ".bmp"), buffer.data());
}

namespace {

QByteArray SvgOf(TPlot3D& Plot) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  const QSize size = Plot.size().expandedTo(QSize(1, 1));
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setResolution(Plot.logicalDpiX() > 0 ? Plot.logicalDpiX() : 96);
  {
    QPainter canvas(&svg);
    canvas.fillRect(QRect(QPoint(0, 0), size), ToQColor(Plot.ColorBakGnd()));
    canvas.setClipRect(QRect(0, 0, size.width() + 1, size.height() + 1));
    Plot.RenderPlot(canvas);
  }
  return buffer.data();
}

}  // namespace

void TPlot3D::SaveToMetafile(const std::string& FileName) { WriteFileWhole(WithExtension(FileName, ".svg"), SvgOf(*this)); }

void TPlot3D::CopyToClipboard() {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/svg+xml"), SvgOf(*this));
  data->setImageData(RenderImage());
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

}  // namespace kalvo
