// The surface plot's state: properties, axes, the Z range, rotation and zoom, the state stream.
#include "visual/surface/SurfacePlot3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <QEvent>
#include <QResizeEvent>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

// ---- TPlot3DAxis ----

TPlot3DAxis::TPlot3DAxis(const std::string& ATitle) : FTitle(ATitle) {}

// The defaults given here repeat the field initialisers in the header (visible, 3 ticks, clBlack);
// change both together, or a reset axis differs from a new one.
void TPlot3DAxis::DeclareProperties(TPropertyBuilder<TPlot3DAxis>& P) {
  P.Bool("Visible", &TPlot3DAxis::Visible, &TPlot3DAxis::SetVisible, true);
  P.String("LabelFormat", &TPlot3DAxis::LabelFormat, &TPlot3DAxis::SetLabelFormat);
  P.String("Title", &TPlot3DAxis::Title, &TPlot3DAxis::SetTitle);
  P.Double("ScaleFactor", &TPlot3DAxis::ScaleFactor, &TPlot3DAxis::SetScaleFactor);
  P.Double("RangeMin", &TPlot3DAxis::RangeMin, &TPlot3DAxis::SetRangeMin);
  P.Double("RangeMax", &TPlot3DAxis::RangeMax, &TPlot3DAxis::SetRangeMax);
  P.Int("TickCount", &TPlot3DAxis::TickCount, &TPlot3DAxis::SetTickCount, 3);
  P.Int("Color", &TPlot3DAxis::Color, &TPlot3DAxis::SetColor, clBlack);
}

// Copies the fields directly instead of through the setters, so the plot hears of one change
// rather than eight. OnChange is not copied: the axis stays wired to its own plot. A null source
// or one of another class goes to the base class.
void TPlot3DAxis::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPlot3DAxis*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FVisible = s->FVisible;
  FLabelFormat = s->FLabelFormat;
  FTitle = s->FTitle;
  FScaleFactor = s->FScaleFactor;
  FRangeMin = s->FRangeMin;
  FRangeMax = s->FRangeMax;
  FTickCount = s->FTickCount;
  FColor = s->FColor;
  Changed();
}

void TPlot3DAxis::Changed() {
  if (OnChange) OnChange();
}

// Setting the value already held does nothing, which saves a colour rebuild and a repaint.
#define KALVO_AXIS_SETTER(Name, Type, Field) \
  void TPlot3DAxis::Set##Name(Type Value) {  \
    if (Field == Value) return;              \
    Field = Value;                           \
    Changed();                               \
  }
KALVO_AXIS_SETTER(Visible, bool, FVisible)
KALVO_AXIS_SETTER(LabelFormat, const std::string&, FLabelFormat)
KALVO_AXIS_SETTER(Title, const std::string&, FTitle)
KALVO_AXIS_SETTER(ScaleFactor, double, FScaleFactor)
KALVO_AXIS_SETTER(RangeMin, double, FRangeMin)
KALVO_AXIS_SETTER(RangeMax, double, FRangeMax)
KALVO_AXIS_SETTER(Color, TColor, FColor)
#undef KALVO_AXIS_SETTER

void TPlot3DAxis::SetTickCount(int Value) {
  // Clamped before the comparison: 50 on an axis already at 20 becomes 20 and notifies nobody.
  Value = std::clamp(Value, 2, 20);
  if (FTickCount == Value) return;
  FTickCount = Value;
  Changed();
}

// ---- TPlot3D: construction and properties ----

TPlot3D::TPlot3D(TComponent* AOwner, QWidget* Parent)
    : QWidget(Parent),
      TComponent(AOwner),
      FFont(std::make_unique<TFont>()),
      FPalette(std::make_unique<TColorPalette>()),
      FMatrix(std::make_unique<TKal>()) {
  FAxes[0] = std::make_unique<TPlot3DAxis>("X");
  FAxes[1] = std::make_unique<TPlot3DAxis>("Y");
  FAxes[2] = std::make_unique<TPlot3DAxis>("Z");
  // Axes and palette go through ParameterChanged because they can alter the colour table; the font
  // affects drawing only, so Redraw is enough for it.
  for (auto& a : FAxes) a->OnChange = [this] { ParameterChanged(); };
  FPalette->OnUpdateColor = [this](TObject*) { ParameterChanged(); };
  FFont->OnChange = [this](TObject*) { Redraw(); };
  setAttribute(Qt::WA_OpaquePaintEvent);  // the whole control is drawn by every paint
  setMouseTracking(true);
  resize(650, 500);
  // Qt delivers the resize event of a hidden widget only before it is first shown, so centre,
  // rotation and zoom are worked out here for callers that project or render earlier.
  // FConstructing holds back update() until all of this is done.
  FRefWidth = 650;
  FRefHeight = 500;
  FCenterX = width() / 2;
  FCenterY = height() / 2;
  UpdateRotation();
  UpdateZoom();
  FConstructing = false;
}

TPlot3D::~TPlot3D() {
  Destroying();
  DestroyComponents();
}

// The centre, the resolution and the reference size have no entry here, so the state stream does
// not carry them. The defaults must agree with the field initialisers in the header.
void TPlot3D::DeclareProperties(TPropertyBuilder<TPlot3D>& P) {
  P.Object("Font", &TPlot3D::Font);
  P.Enum("Align", &TPlot3D::Align, &TPlot3D::SetAlign, alNone);
  P.Bool("Visible", &TPlot3D::Visible, &TPlot3D::SetVisible, true);
  P.Bool("ShowHint", &TPlot3D::ShowHint, &TPlot3D::SetShowHint, false);
  P.Bool("ParentShowHint", &TPlot3D::ParentShowHint, &TPlot3D::SetParentShowHint, true);
  P.Int("ColorBakGnd", &TPlot3D::ColorBakGnd, &TPlot3D::SetColorBakGnd, 0xFFFFFF);
  P.Bool("ColorCodeAvg", &TPlot3D::ColorCodeAvg, &TPlot3D::SetColorCodeAvg, false);
  P.Int("ColorCubeFrame", &TPlot3D::ColorCubeFrame, &TPlot3D::SetColorCubeFrame, 0x404040);
  P.Int("ColorCubeHidLin", &TPlot3D::ColorCubeHidLin, &TPlot3D::SetColorCubeHidLin, 0xB0B0B0);
  P.Int("ColorCubeFaceLow", &TPlot3D::ColorCubeFaceLow, &TPlot3D::SetColorCubeFaceLow, 0xC0C0C0);
  P.Int("ColorCubeFaceHigh", &TPlot3D::ColorCubeFaceHigh, &TPlot3D::SetColorCubeFaceHigh, 0xFEEEEE);
  P.Int("ColorMesh", &TPlot3D::ColorMesh, &TPlot3D::SetColorMesh, 0x000000);
  P.Bool("MeshVisible", &TPlot3D::MeshVisible, &TPlot3D::SetMeshVisible, true);
  P.Double("Magnification", &TPlot3D::Magnification, &TPlot3D::SetMagnification);
  P.Enum("MouseAction", &TPlot3D::MouseAction, &TPlot3D::SetMouseAction, maRotate);
  P.Enum("BoundBox", &TPlot3D::BoundBox, &TPlot3D::SetBoundBox, bbFaces);
  P.Double("ViewAngleX", &TPlot3D::ViewAngleX, &TPlot3D::SetViewAngleX);
  P.Double("ViewAngleZ", &TPlot3D::ViewAngleZ, &TPlot3D::SetViewAngleZ);
  P.Object("ColorPalette", &TPlot3D::ColorPalette);
  P.Object("XAxis", &TPlot3D::XAxis);
  P.Object("YAxis", &TPlot3D::YAxis);
  P.Object("ZAxis", &TPlot3D::ZAxis);
}

void TPlot3D::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  QWidget::setVisible(Value);
}

#define KALVO_PLOT_SETTER(Name, Type, Field) \
  void TPlot3D::Set##Name(Type Value) {      \
    if (Field == Value) return;              \
    Field = Value;                           \
    Redraw();                                \
  }
KALVO_PLOT_SETTER(ColorBakGnd, TColor, FColorBakGnd)
KALVO_PLOT_SETTER(ColorCodeAvg, bool, FColorCodeAvg)
KALVO_PLOT_SETTER(ColorCubeFrame, TColor, FColorCubeFrame)
KALVO_PLOT_SETTER(ColorCubeHidLin, TColor, FColorCubeHidLin)
KALVO_PLOT_SETTER(ColorCubeFaceLow, TColor, FColorCubeFaceLow)
KALVO_PLOT_SETTER(ColorCubeFaceHigh, TColor, FColorCubeFaceHigh)
KALVO_PLOT_SETTER(ColorMesh, TColor, FColorMesh)
KALVO_PLOT_SETTER(MeshVisible, bool, FMeshVisible)
KALVO_PLOT_SETTER(BoundBox, TPlotBoundingBox, FBoundBox)
#undef KALVO_PLOT_SETTER

void TPlot3D::SetMagnification(double Value) {
  Value = std::clamp(Value, 0.01, 10.0);
  if (FMagnification == Value) return;
  FMagnification = Value;
  // With the present size as reference, the zoom equals the magnification right after this call.
  // Set to 2 at 1300 × 1000, the zoom is 2; shrinking the width to 650 then gives min(1, 0.5)·2 =
  // 1.
  FRefWidth = std::max(width(), 1);
  FRefHeight = std::max(height(), 1);
  UpdateZoom();
  Redraw();
}

void TPlot3D::SetAngleValue(double& Field, double Value) {
  if (Field == Value) return;
  // The remainder of a division by 360, lifted by 360 when negative: 370 → 10, −30 → 330,
  // −360 → 360; 360 stays. (fmod is exact, where Frac(v/360)·360 leaves 9.99999999999996.)
  if (Value > 360 || Value < 0) {
    // fmod keeps the sign of the dividend: −750 leaves −30 and becomes 330, while 720 leaves 0 and
    // stays 0.
    const double r = std::fmod(Value, 360);
    Value = r < 0 || (r == 0 && Value < 0) ? r + 360 : r;
  }
  Field = Value;
  UpdateRotation();
  Redraw();
}

void TPlot3D::SetViewAngleX(double Value) { SetAngleValue(FViewAngleX, Value); }
void TPlot3D::SetViewAngleZ(double Value) { SetAngleValue(FViewAngleZ, Value); }

void TPlot3D::SetResolution(int Value) {
  if (FResolution == Value) return;
  FResolution = Value;
  Redraw();
}

void TPlot3D::SetCenterX(int Value) {
  // The centre may leave the control by one width at most: −650 to 1300 for a plot 650 wide.
  Value = std::clamp(Value, -width(), 2 * width());
  if (FCenterX == Value) return;
  FCenterX = Value;
  Redraw();
}

void TPlot3D::SetCenterY(int Value) {
  Value = std::clamp(Value, -height(), 2 * height());
  if (FCenterY == Value) return;
  FCenterY = Value;
  Redraw();
}

// The extra row is the undrawn row 0; a negative N counts as 0 and leaves that row alone.
void TPlot3D::SetRowCount(int N) { FMatrix->Size(std::max(N, 0) + 1, FMatrix->Cols()); }
void TPlot3D::SetColCount(int N) { FMatrix->Size(FMatrix->Rows(), std::max(N, 0) + 1); }

// ---- Range, palette, rotation, zoom ----

void TPlot3D::UpdateZRange() {
  // The limits start crossed, so the first finite value sets both. Without any finite value they
  // stay crossed, and the mn <= mx test below leaves the Z axis as it is.
  double mx = -std::numeric_limits<double>::infinity(), mn = std::numeric_limits<double>::infinity();
  const int nr = RowCount(), nc = ColCount();
  // Over the finite values only: one level of −inf dB must not flatten the whole surface.
  for (int r = 1; r <= nr; ++r) {
    // Widened to 64 bits before multiplying, so the offset into a large matrix does not overflow
    // an int.
    const float* row = FMatrix->Values() + int64_t{r} * FMatrix->Cols();
    for (int c = 1; c <= nc; ++c)
      if (std::isfinite(row[c])) {
        mx = std::max<double>(mx, row[c]);
        mn = std::min<double>(mn, row[c]);
      }
  }
  FDataMax = mx;
  FDataMin = mn;
  TPlot3DAxis& z = *ZAxis();
  if (mn <= mx) {
    // One notification for both ends.
    auto keep = std::move(z.OnChange);
    // An axis at −60…0 with data at −80…−10 becomes −80…−10 under ppsAuto, −80…0 under
    // ppsPeakHold, and stays −60…0 under ppsNone.
    switch (FPalette->PaletteScale()) {
      case ppsAuto:
        z.SetRangeMin(mn);
        z.SetRangeMax(mx);
        break;
      case ppsPeakHold:
        if (z.RangeMin() > mn) z.SetRangeMin(mn);
        if (z.RangeMax() < mx) z.SetRangeMax(mx);
        break;
      case ppsNone: break;
    }
    z.OnChange = std::move(keep);
  }
  // Sized here because ScreenPoint checks its index against FPosX; until the next rendering the
  // positions read as 0.
  const size_t n = static_cast<size_t>(nr + 1) * static_cast<size_t>(nc + 1);
  FPosX.assign(n, 0);
  FPosY.assign(n, 0);
  FOrder.assign(n, 0);
  ParameterChanged();
}

void TPlot3D::ApplyZRange() {
  // The notifier is set aside so that the two setters do not each rebuild the colours while only
  // one end of the range is new.
  auto keep = std::move(ZAxis()->OnChange);
  ZAxis()->SetRangeMin(FDataMin);
  ZAxis()->SetRangeMax(FDataMax);
  ZAxis()->OnChange = std::move(keep);
  FPalette->ResetRange();  // notifies: colours rebuilt, plot repainted
}

void TPlot3D::RebuildPalette() {
  // Works on float copies, so FDataMax and FDataMin keep the true data range whatever the palette
  // does to its arguments.
  float mx = static_cast<float>(FDataMax), mn = static_cast<float>(FDataMin);
  FPalette->BalanceRange(mx, mn);
  FPalette->UpdateRange(mx, mn);
}

void TPlot3D::ParameterChanged() {
  // The colour table is rebuilt here rather than while painting, so that painting only draws.
  if (RowCount() > 0 && ColCount() > 0) RebuildPalette();
  Redraw();
}

void TPlot3D::Redraw() {
  // Only marks the image stale and asks for a paint, so several property changes in a row can end
  // in a single rendering.
  FImageValid = false;
  if (!FConstructing) update();
}

// FR is a turn about Z by ViewAngleZ followed by a turn about X by ViewAngleX. With both at 0 it
// is the identity; with ViewAngleX at 90 the second row becomes (0, 0, −1), and since screen y
// grows downwards, larger values stand higher. Call it after every change of an angle.
void TPlot3D::UpdateRotation() {
  const double ax = FViewAngleX * std::numbers::pi / 180, az = FViewAngleZ * std::numbers::pi / 180;
  FR = {{{std::cos(az), -std::sin(az), 0},
         {std::cos(ax) * std::sin(az), std::cos(ax) * std::cos(az), -std::sin(ax)},
         {std::sin(ax) * std::sin(az), std::sin(ax) * std::cos(az), std::cos(ax)}}};
  // The cosine of 90° comes out near 6e-17; such residues become an exact 0.
  for (auto& row : FR)
    for (double& v : row)
      if (std::abs(v) < 1e-6) v = 0;
}

void TPlot3D::UpdateZoom() {
  FZoom = std::min(double(height()) / FRefHeight, double(width()) / FRefWidth) * FMagnification;
}

void TPlot3D::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // A resize centres the plot again, so an earlier pan is lost.
  SetCenterX(width() / 2);
  SetCenterY(height() / 2);
  UpdateZoom();
  Redraw();
}

void TPlot3D::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::StyleChange) Redraw();
}

QPoint TPlot3D::Project(double X, double Y, double Z) const {
  // Halves round to even.
  return QPoint(static_cast<int>(std::lrint((FR[0][0] * X + FR[0][1] * Y + FR[0][2] * Z) * FZoom + FCenterX)),
                static_cast<int>(std::lrint((FR[1][0] * X + FR[1][1] * Y + FR[1][2] * Z) * FZoom + FCenterY)));
}

TPlot3D::TScale TPlot3D::ZScaling() const {
  const double span = ZAxis()->RangeMax() - ZAxis()->RangeMin();
  // A Z range of no width puts the surface in the cube's middle plane.
  if (span == 0 || !std::isfinite(span)) return {0, 0};
  // Maps RangeMin to −150 and RangeMax to 150. For 20…80 the scale is 300/60 = 5 and the offset
  // −150 − 100 = −250, so 20 gives −150 and 80 gives 150.
  const double zs = 300 / span;
  return {zs, -150 - zs * ZAxis()->RangeMin()};
}

// Rows 1…NR spread evenly over −150…150 before scaling: with three rows dx is 150 and they lie at
// −150, 0 and 150. A single row takes dx = 1, which avoids a division by zero, and lands at 0.
void TPlot3D::ModelPoint(int Row, int Col, double& X, double& Y, double& Z) const {
  const int nr = RowCount(), nc = ColCount();
  const double dx = nr > 1 ? 300.0 / (nr - 1) : 1, dy = nc > 1 ? 300.0 / (nc - 1) : 1;
  X = (Row - nr / 2.0 - 0.5) * dx * XAxis()->ScaleFactor();
  Y = (Col - nc / 2.0 - 0.5) * dy * YAxis()->ScaleFactor();
  const TScale s = ZScaling();
  Z = (s.ZScale * FMatrix->Values()[int64_t{Row} * FMatrix->Cols() + Col] + s.ZOffset) * ZAxis()->ScaleFactor();
}

QPoint TPlot3D::ScreenPoint(int Row, int Col) const {
  // Positions are stored column by column, unlike the matrix, which is stored row by row: with
  // three drawn rows, point (2, 1) is entry 1·4 + 2 = 6. An index past the end gives the point (0,
  // 0).
  const size_t i = static_cast<size_t>(Col) * static_cast<size_t>(RowCount() + 1) + static_cast<size_t>(Row);
  if (i >= FPosX.size()) return QPoint();
  return QPoint(FPosX[i], FPosY[i]);
}

// ---- State stream ----

void TPlot3D::SaveToStream(TStream& Stream) {
  StreamWriteString(Stream, ClassName());
  const std::string name = Name();
  // The name is blanked so that the stream holds none, and the guard puts it back even when
  // writing throws.
  ChangeName("");
  TScopeExit restore([&]() noexcept { ChangeName(name); });
  WriteComponent(Stream, this);
}

void TPlot3D::LoadFromStream(TStream& Stream) {
  const std::string stored = StreamReadString(Stream);
  const TClassInfo* cls = GetClass(stored);
  // Accepts the plot's own class name or that of a registered class it descends from. The test
  // comes before any change, so a refused stream leaves the plot untouched.
  if (stored != ClassName() && !(cls && InheritsFrom(*cls)))
    throw Exception("Data format type missmatch: " + stored + " <> " + ClassName());
  // A damaged stream puts back the state the plot had.
  TMemoryStream backup;
  const std::string name = Name();
  ChangeName("");
  WriteComponent(backup, this);
  try {
    // Defaults first, so that a property the stream does not mention ends at its default and not
    // at its old value.
    ResetPropertiesToDefaults(*this);
    ReadComponent(Stream, this);
  } catch (...) {
    // Writing left the position at the end, so it is rewound. The second reset clears whatever the
    // failed read had already set.
    backup.SetPosition(0);
    ResetPropertiesToDefaults(*this);
    ReadComponent(backup, this);
    ChangeName(name);
    throw;
  }
  ChangeName(name);
}

}  // namespace kalvo
