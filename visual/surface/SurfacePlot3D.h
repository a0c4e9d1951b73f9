// The 3-D surface plot: a matrix drawn as a coloured surface of quadrilateral cells inside an
// optional shaded bounding cube, with three scaled axes, rotation, zoom and pan by mouse, the cell
// under the pointer, exports and a state stream.
//
// Geometry. Grid point (row r, column c) lies at X = (r − NR/2 − 0.5)·300/(NR − 1), Y likewise
// over the columns, Z = the value scaled so that the Z axis range spans −150…150; each times its
// axis' ScaleFactor. A rotation matrix R built from ViewAngleX and ViewAngleZ projects a model
// point to the screen: x = Round((R11·X + R12·Y + R13·Z)·zoom + CenterX), y likewise with row 2;
// row 3 gives the depth. The surface is drawn back to front by the order of its loops alone (no
// sorting, no depth buffer), the order following from the two view angles.
//
// Painting renders into an off-screen image and copies it to the screen at once. On an image the
// cells are filled by a rasteriser of our own (a spectrogram-sized matrix has half a million of
// them); printers, PDF and SVG get the same cells as polygons through the painter.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "numeric/Kalvo.h"
#include "platform/rtl/Components.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/ChartFont.h"
#include "visual/chart/series/Palettes.h"

class QPainter;

namespace kalvo {

/// What surrounds the surface: nothing, the cube's edges, or its shaded faces.
KALVO_ENUM(TPlotBoundingBox, bbNone, bbFrame, bbFaces)
/// What a drag with the mouse does.
KALVO_ENUM(TMouseActMode, maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoom, maZoomWind, maZoomWindPos,
           maZoomDrag, maDragCrossH, maDragLabel, maRotate, maRotAndZoom, maRotXOnly, maRotZOnly)
/// The axis a scale label belongs to.
KALVO_ENUM(TP3ScaleKind, p3skX, p3skY, p3skZ)

/// One axis of the plot: its range (labels only for X and Y), scaling of the model, ticks and look.
class TPlot3DAxis : public TPersistent {
  KALVO_CLASS(TPlot3DAxis, TPersistent)

  explicit TPlot3DAxis(const std::string& ATitle = std::string());
  static void DeclareProperties(TPropertyBuilder<TPlot3DAxis>& P);
  void Assign(TPersistent* Source) override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// FormatFloat mask of the scale labels.
  const std::string& LabelFormat() const { return FLabelFormat; }
  void SetLabelFormat(const std::string& Value);
  /// Kept, streamed and edited; not drawn.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  /// Stretch of the model along this axis.
  double ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(double Value);
  double RangeMin() const { return FRangeMin; }
  void SetRangeMin(double Value);
  double RangeMax() const { return FRangeMax; }
  void SetRangeMax(double Value);
  /// Wished number of tick intervals, 2…20.
  int TickCount() const { return FTickCount; }
  void SetTickCount(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  /// Called after every change (the plot repaints).
  std::function<void()> OnChange;

private:
  void Changed();
  bool FVisible = true;
  std::string FLabelFormat = "0.###";
  std::string FTitle;
  double FScaleFactor = 1;
  double FRangeMin = -1;
  double FRangeMax = 1;
  int FTickCount = 3;
  TColor FColor = clBlack;
};

/// The values of the ticks of an axis from Min to Max: a step of 1, 2 or 5 times a power of ten
/// near |Max − Min|/TickCount, signed like Max − Min. None when Max = Min.
std::vector<double> NiceTicks(int TickCount, double Max, double Min);

/// The surface plot control.
class TPlot3D : public QWidget, public TComponent {
  KALVO_CLASS(TPlot3D, TComponent)

  /// Created 650 × 500 pixels, with an empty matrix.
  explicit TPlot3D(TComponent* AOwner, QWidget* Parent = nullptr);
  ~TPlot3D() override;
  static void DeclareProperties(TPropertyBuilder<TPlot3D>& P);

  // ---- Published look ----
  /// The axis label font.
  TFont* Font() const { return FFont.get(); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value) { FAlign = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; }
  TColor ColorBakGnd() const { return FColorBakGnd; }
  void SetColorBakGnd(TColor Value);
  /// Cells take the colour of the average of their four values, else of their maximum.
  bool ColorCodeAvg() const { return FColorCodeAvg; }
  void SetColorCodeAvg(bool Value);
  /// Pen of the cube's faces and front edges.
  TColor ColorCubeFrame() const { return FColorCubeFrame; }
  void SetColorCubeFrame(TColor Value);
  /// Pen of the three hidden edges.
  TColor ColorCubeHidLin() const { return FColorCubeHidLin; }
  void SetColorCubeHidLin(TColor Value);
  /// Face shades run from Low (faces seen edge-on) to High (faces seen from the front).
  TColor ColorCubeFaceLow() const { return FColorCubeFaceLow; }
  void SetColorCubeFaceLow(TColor Value);
  TColor ColorCubeFaceHigh() const { return FColorCubeFaceHigh; }
  void SetColorCubeFaceHigh(TColor Value);
  TColor ColorMesh() const { return FColorMesh; }
  void SetColorMesh(TColor Value);
  bool MeshVisible() const { return FMeshVisible; }
  void SetMeshVisible(bool Value);
  /// Zoom, 0.01…10; setting it takes the present size as the reference size.
  double Magnification() const { return FMagnification; }
  void SetMagnification(double Value);
  TMouseActMode MouseAction() const { return FMouseAction; }
  void SetMouseAction(TMouseActMode Value) { FMouseAction = Value; }
  TPlotBoundingBox BoundBox() const { return FBoundBox; }
  void SetBoundBox(TPlotBoundingBox Value);
  /// View angles in degrees; a value above 360 or below 0 is wrapped into 0…360.
  double ViewAngleX() const { return FViewAngleX; }
  void SetViewAngleX(double Value);
  double ViewAngleZ() const { return FViewAngleZ; }
  void SetViewAngleZ(double Value);
  TColorPalette* ColorPalette() const { return FPalette.get(); }
  TPlot3DAxis* XAxis() const { return FAxes[0].get(); }
  TPlot3DAxis* YAxis() const { return FAxes[1].get(); }
  TPlot3DAxis* ZAxis() const { return FAxes[2].get(); }

  // ---- Data ----
  /// (RowCount + 1) × (ColCount + 1) values; row 0 and column 0 are not drawn. After changing
  /// its size or values, call UpdateZRange.
  TKal& Matrix() { return *FMatrix; }
  const TKal& Matrix() const { return *FMatrix; }
  int RowCount() const { return std::max(FMatrix->Rows() - 1, 0); }
  int ColCount() const { return std::max(FMatrix->Cols() - 1, 0); }
  /// Resize the matrix to N + 1 rows (columns).
  void SetRowCount(int N);
  void SetColCount(int N);
  /// Data range of the drawn values (the finite ones); the Z axis range follows it as the palette's PaletteScale
  /// says (ppsAuto: taken; ppsPeakHold: widened; ppsNone: kept). Then the colours are rebuilt
  /// and the plot repainted.
  void UpdateZRange();
  /// The Z axis range := the data range; the palette's running range restarts.
  void ApplyZRange();
  double DataMin() const { return FDataMin; }
  double DataMax() const { return FDataMax; }
  /// Grid size the application draws at (the plot stores it only).
  int Resolution() const { return FResolution; }
  void SetResolution(int Value);

  // ---- Projection ----
  int CenterX() const { return FCenterX; }
  int CenterY() const { return FCenterY; }
  /// Centre of the projection, clamped to −Width…2·Width (−Height…2·Height).
  void SetCenterX(int Value);
  void SetCenterY(int Value);
  /// min(Height/reference height, Width/reference width)·Magnification.
  double EffectiveZoom() const { return FZoom; }
  /// Rotation matrix, rows as in the projection formulas.
  const std::array<std::array<double, 3>, 3>& Rotation() const { return FR; }
  /// The screen point of a model point.
  QPoint Project(double X, double Y, double Z) const;
  /// Model coordinates of grid point (Row, Col) of the matrix.
  void ModelPoint(int Row, int Col, double& X, double& Y, double& Z) const;
  /// Screen position of grid point (Row, Col) at the last rendering.
  QPoint ScreenPoint(int Row, int Col) const;
  /// The cell (lower corner Row, Col) whose screen quadrilateral holds (X, Y) at the last
  /// rendering, the one drawn last where several do; false when none.
  bool CellAt(int X, int Y, int& Row, int& Col) const;

  // ---- Painting and export ----
  /// Draws the plot on Canvas (whose device is Size big): cube faces, hidden edges, the surface,
  /// front edges, axes; then OnDataRendered. Only draws.
  void RenderPlot(QPainter& Canvas);
  /// The plot as the screen shows it, rendered anew.
  QImage RenderImage();
  /// Writes the plot as a bitmap file: FileName with its extension replaced by ".bmp".
  void SaveToBitmapFile(const std::string& FileName);
  /// Writes the plot as an SVG drawing: FileName with its extension replaced by ".svg".
  void SaveToMetafile(const std::string& FileName);
  /// The plot on the clipboard as an SVG drawing and an image.
  void CopyToClipboard();

  // ---- State stream ----
  /// The class name as a string record, then the component stream of the plot without its name.
  /// The matrix is not part of it.
  void SaveToStream(TStream& Stream);
  /// Reads a stream of SaveToStream: every published property back to its default, then the
  /// stream's values; the plot keeps its Name and matrix. A stream of another class raises
  /// "Data format type missmatch: stored <> own"; a damaged one raises the reader's error; in
  /// both cases the plot stays as it was.
  void LoadFromStream(TStream& Stream);

  // ---- Events ----
  std::function<void(TObject* Sender, QPainter& Canvas)> OnDataRendered;
  std::function<void(TObject* Sender, int& CenterX, int& CenterY, double& RotXAngle, double& RotZAngle,
                     double& Magnification, Qt::KeyboardModifiers Shift)>
      OnMouseAction;
  /// Right after OnMouseAction: the editor follows the plot.
  TNotifyEvent OnUpdateEditor;
  std::function<void(TObject* Sender, QPainter& Canvas, bool& Handled, int CellX, int CellY,
                     const std::array<QPoint, 4>& Quad, TColor& Color)>
      OnBeforeRenderPolygon;
  std::function<void(TObject* Sender, QPainter& Canvas, TP3ScaleKind ScaleType, std::string& CurrentTickLabel,
                     int ChartX, int ChartY)>
      OnBeforeDrawScaleLabel;
  std::function<void(TObject* Sender, bool OverPlot, Qt::KeyboardModifiers Shift, int MouseCellX, int MouseCellY)>
      OnMouseMoveOverPlot;

  /// A palette or axis changed: colours rebuilt, plot repainted.
  void ParameterChanged();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  struct TScale {
    double ZScale, ZOffset;
  };
  void UpdateRotation();
  void UpdateZoom();
  /// The palette's table for the data range (balance applied).
  void RebuildPalette();
  /// Something drawn changed: render again at the next paint.
  void Redraw();
  TScale ZScaling() const;
  void ProjectGrid(const TScale& S);
  void DrawCubeFaces(QPainter& Canvas, int Front);
  void DrawSurface(QPainter& Canvas);
  void DrawAxes(QPainter& Canvas, int Front);
  /// Ticks and labels of one axis; a label that would overlap one in Drawn is left out.
  void DrawAxisScale(QPainter& Canvas, TP3ScaleKind Kind, const QPoint& A, const QPoint& B, double Min,
                     double Max, std::vector<QRect>& Drawn);
  QPoint CornerPoint(int Corner) const;
  double CornerDepth(int Corner) const;
  void MarkDragStart(const QPoint& Pos);
  void MouseAct(QMouseEvent* Event);
  void HitTest(QMouseEvent* Event);
  void SetAngleValue(double& Field, double Value);

  std::unique_ptr<TFont> FFont;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TColor FColorBakGnd = 0xFFFFFF;
  bool FColorCodeAvg = false;
  TColor FColorCubeFrame = 0x404040;
  TColor FColorCubeHidLin = 0xB0B0B0;
  TColor FColorCubeFaceLow = 0xC0C0C0;
  TColor FColorCubeFaceHigh = 0xFEEEEE;
  TColor FColorMesh = 0x000000;
  bool FMeshVisible = true;
  double FMagnification = 1;
  TMouseActMode FMouseAction = maRotate;
  TPlotBoundingBox FBoundBox = bbFaces;
  double FViewAngleX = 60;
  double FViewAngleZ = 15;
  std::unique_ptr<TColorPalette> FPalette;
  std::array<std::unique_ptr<TPlot3DAxis>, 3> FAxes;

  std::unique_ptr<TKal> FMatrix;
  double FDataMin = 0, FDataMax = 0;
  int FResolution = 80;

  int FCenterX = 0, FCenterY = 0;
  std::array<std::array<double, 3>, 3> FR{};
  double FZoom = 1;
  int FRefWidth = 650, FRefHeight = 500;
  // Grid point positions and draw-order numbers of the last rendering, and the colour of the cell
  // at each lower corner: (NR+1)·(NC+1) each, column by column (the order of drawing).
  std::vector<int> FPosX, FPosY, FOrder;
  std::vector<TColor> FCellColor;
  QImage FImage;
  bool FImageValid = false;
  bool FConstructing = true;
  // Drag start: pointer, centre, zoom, angles.
  QPoint FDragPos;
  int FDragCenterX = 0, FDragCenterY = 0;
  double FDragZoom = 1, FDragAngleX = 0, FDragAngleZ = 0;
};

}  // namespace kalvo
