/*
 * Builds a window whose five pages of controls edit a TPlot3D live, without an apply step. Edit
 * leaves the plot's address in a property, and FormShow picks it up and fills the controls. From
 * then on the control handlers write to the plot through Act, which drops the write while FLoading
 * says the controls are being filled from the plot. In the other direction the plot calls
 * OnUpdateEditor, and UpdateViewControls brings scales, angles and zoom up to date. Colour and
 * font dialogs answer later, so their handlers test FPlot again.
 */
#include "visual/surface/SurfacePlotEdit.h"

#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/ScopeGuards.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

// ---- TSurfacePlotEditor ----

namespace {

// Returns the widget in its own type, so creating, naming and storing it fit in one expression;
// the object name is what findChild looks for.
template <class W> W* Named(W* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

QSlider* Bar(const char* Name, int Min, int Max, int Position) {
  auto* s = Named(new QSlider(Qt::Horizontal), Name);
  // The range must come before the value: a new slider runs 0…99 and would cut a start value of
  // 100 down to 99.
  s->setRange(Min, Max);
  s->setValue(Position);
  s->setMinimumWidth(200);
  return s;
}

// Handlers work with the item index, so the order of Items carries meaning and must agree with the
// values the index is turned into.
QComboBox* List(const char* Name, std::initializer_list<const char*> Items) {
  auto* c = Named(new QComboBox, Name);
  for (const char* i : Items) c->addItem(QString::fromUtf8(i));
  return c;
}

QString Fmt(const char* Mask, double V) { return QString::fromStdString(FormatFloat(Mask, V)); }

// Undoes IndexToBaseColor only while bcRed, bcGreen and bcBlue are numbered 0, 1 and 2, the order
// of the rainbow lists.
int BaseColorToIndex(TBaseColor C) { return static_cast<int>(C); }
// Any index other than 1 or 2 gives red, including the −1 of a list without a selection.
TBaseColor IndexToBaseColor(int I) { return I == 1 ? bcGreen : I == 2 ? bcBlue : bcRed; }

}  // namespace

TSurfacePlotEditor::TSurfacePlotEditor(QWidget* Parent) : QWidget(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("SurfacePlotEditor");
  setWindowTitle("Surface chart editor");
  // Closing only hides the window, so the same editor and its controls can be shown again by a
  // later Edit.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* main = new QVBoxLayout(this);
  FPages = Named(new QTabWidget, "PageControl");
  FPages->tabBar()->setUsesScrollButtons(false);  // every page's tab in view
  FPages->addTab(AxisPage(), "Axis");
  FPages->addTab(PalettePage(), "Palette");
  FPages->addTab(ColorPage(), "Color and Frames");
  FPages->addTab(ViewPage(), "3D View");
  FPages->addTab(ResolutionPage(), "Resolution");
  main->addWidget(FPages);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  FOK = Named(new QPushButton("OK"), "OK");
  bottom->addWidget(FOK);
  main->addLayout(bottom);
  connect(FOK, &QPushButton::clicked, this, &QWidget::close);
}

TPlot3D* TSurfacePlotEditor::Plot() const { return FPlot; }

TSurfacePlotEditor::~TSurfacePlotEditor() {
  // The callback holds a pointer to this editor; left in place, the plot's next mouse action would
  // call into a destroyed object.
  if (FPlot) FPlot->OnUpdateEditor = nullptr;
}

// The gate for changes made by the user. Filling a control emits the same signals as operating it,
// and without the FLoading test the rounded display would be written back: an angle of 12.4 shows
// as 12 on the slider and would turn the plot to 12.
void TSurfacePlotEditor::Act(const std::function<void()>& Write) {
  if (FLoading || !FPlot) return;
  Write();
}

QWidget* TSurfacePlotEditor::AxisPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  FAxisTabs = Named(new QTabBar, "AxisTabControl");
  // The tabs are added before currentChanged is connected, because adding the first one already
  // emits that signal.
  for (const char* t : {"X", "Y", "Z"}) FAxisTabs->addTab(t);
  v->addWidget(FAxisTabs);
  auto* form = new QFormLayout;
  FAxisTitle = Named(new QLineEdit, "AxisTitleEdit");
  form->addRow("Title:", FAxisTitle);
  FAxisVisible = Named(new QCheckBox("Visible"), "AxisVisibleBox");
  form->addRow(FAxisVisible);
  v->addLayout(form);
  auto* fmt = new QGroupBox("Formatting");
  auto* ff = new QFormLayout(fmt);
  FAxisColor = new TColorSwatch("AxisColorShape");
  ff->addRow("Color:", FAxisColor);
  FTickCount = Named(new QSpinBox, "TickCountUD");
  // The same limits as TPlot3DAxis::SetTickCount, so the box cannot show a count that the axis
  // would clamp.
  FTickCount->setRange(2, 20);
  FTickCount->setValue(10);
  FTickCount->setMinimumWidth(80);
  ff->addRow("Tick count:", FTickCount);
  FLabelFormat = Named(new QLineEdit("0.0###"), "LabelFormatEdit");
  ff->addRow("Label format:", FLabelFormat);
  v->addWidget(fmt);
  auto* font = new QGroupBox("Axis label font");
  auto* fh = new QHBoxLayout(font);
  auto* edit = Named(new QPushButton("Edit"), "EditFontButton");
  fh->addWidget(edit);
  fh->addStretch();
  v->addWidget(font);
  v->addStretch();

  connect(FAxisTabs, &QTabBar::currentChanged, this, [this] { AxisTabControlChange(); });
  // textChanged fires at each keystroke, so the axis follows the typing; the text set by
  // AxisTabControlChange is held back by FLoading.
  connect(FAxisTitle, &QLineEdit::textChanged, this,
          [this](const QString& t) { Act([&] { SelectedAxis()->SetTitle(t.toStdString()); }); });
  connect(FLabelFormat, &QLineEdit::textChanged, this,
          [this](const QString& t) { Act([&] { SelectedAxis()->SetLabelFormat(t.toStdString()); }); });
  connect(FTickCount, &QSpinBox::valueChanged, this, [this](int n) { Act([&] { SelectedAxis()->SetTickCount(n); }); });
  connect(FAxisVisible, &QCheckBox::toggled, this, [this](bool on) { Act([&] { SelectedAxis()->SetVisible(on); }); });
  // Act has returned by the time a colour is chosen, so the inner function captures only this, not
  // the locals of the handler. The swatch is recoloured there too, since a change of the axis does
  // not refresh it.
  FAxisColor->OnMouseUp = [this](Qt::MouseButton Button) {
    if (Button != Qt::LeftButton) return;
    Act([&] {
      ChooseColor(SelectedAxis()->Color(), [this](TColor c) {
        SelectedAxis()->SetColor(c);
        FAxisColor->SetColor(c);
      });
    });
  };
  connect(edit, &QPushButton::clicked, this, [this] {
    Act([&] {
      // open() returns at once and the font arrives through the signal; WA_DeleteOnClose frees the
      // dialog, which nobody else keeps.
      auto* dialog = Named(new QFontDialog(FPlot->Font()->ToQFont(), this), "FontDialog");
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      connect(dialog, &QFontDialog::fontSelected, this, [this](const QFont& f) {
        // Tested again, because the plot may have gone while the dialog was up.
        if (FPlot) FPlot->Font()->SetQFont(f);
      });
      dialog->open();
    });
  });
  return page;
}

QWidget* TSurfacePlotEditor::PalettePage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox("Palette");
  auto* g = new QGridLayout(group);
  FPaletteSteps = Named(new QSpinBox, "PaletteStepsUD");
  FPaletteSteps->setRange(2, 32767);
  FPaletteSteps->setValue(10);
  FPaletteSteps->setMinimumWidth(90);
  g->addWidget(new QLabel("Steps : "), 0, 0);
  g->addWidget(FPaletteSteps, 0, 1);
  // The item order must match TPaletteScale: the handler casts the index to it, and FormShow uses
  // the value as the index.
  FPaletteBox = List("PaletteBox", {"Auto", "Peak hold", "None"});
  g->addWidget(new QLabel("Palette scaling:"), 1, 0);
  g->addWidget(FPaletteBox, 1, 1);
  auto* reset = Named(new QPushButton("Reset"), "SpeedButton1");
  g->addWidget(reset, 1, 2);
  v->addWidget(group);

  auto* inner = Named(new QTabWidget, "PalettePages");
  auto* linear = new QWidget;
  auto* lv = new QVBoxLayout(linear);
  FPaletteColors = Named(new QGroupBox("Palette colors"), "PaletteColorsGroup");
  auto* lg = new QGridLayout(FPaletteColors);
  FBottomShape = new TColorSwatch("Shape1");
  FTopShape = new TColorSwatch("Shape2");
  FMidShape = new TColorSwatch("Shape3");
  lg->addWidget(new QLabel("Bottom color : "), 0, 0);
  lg->addWidget(FBottomShape, 0, 1);
  lg->addWidget(new QLabel("Top color : "), 1, 0);
  lg->addWidget(FTopShape, 1, 1);
  lg->addWidget(new QLabel("Middle color:"), 2, 0);
  lg->addWidget(FMidShape, 2, 1);
  auto* swap = Named(new QPushButton("Swap"), "SwapButton");
  lg->addWidget(swap, 0, 2, 2, 1);
  FThreeColor = Named(new QCheckBox("Use middle color"), "ThreeColorBox");
  lg->addWidget(FThreeColor, 2, 2);
  FSharpContrast = Named(new QCheckBox("Sharp contrast"), "SharpContrastBox");
  lg->addWidget(FSharpContrast, 3, 0, 1, 3);
  lv->addWidget(FPaletteColors);
  lv->addStretch();
  inner->addTab(linear, "Linear");

  auto* rainbow = new QWidget;
  auto* rv = new QVBoxLayout(rainbow);
  auto* colors = new QGroupBox("Rainbow colors");
  auto* rf = new QFormLayout(colors);
  FRainbowBottom = List("RainbowBottomBox", {"Red", "Green", "Blue"});
  FRainbowTop = List("RainBowTopBox", {"Red", "Green", "Blue"});
  FRainbowMid = List("RainbowMidBox", {"Red", "Green", "Blue"});
  rf->addRow("Bottom color : ", FRainbowBottom);
  rf->addRow("Top color : ", FRainbowTop);
  rf->addRow("Middle color:", FRainbowMid);
  rv->addWidget(colors);
  auto* between = new QGroupBox("Display rainbow between");
  auto* bv = new QVBoxLayout(between);
  FMiddleAndTop = Named(new QCheckBox("Middle and top color"), "MiddleAndTopBox");
  FBottomAndMiddle = Named(new QCheckBox("Bottom and middle color"), "BottomAndMiddleBox");
  FBottomAndTop = Named(new QCheckBox("Bottom and top color "), "BottomAndTopBox");
  for (QCheckBox* b : {FMiddleAndTop, FBottomAndMiddle, FBottomAndTop}) bv->addWidget(b);
  rv->addWidget(between);
  rv->addStretch();
  inner->addTab(rainbow, "Rainbow");
  v->addWidget(inner);

  connect(FPaletteSteps, &QSpinBox::valueChanged, this,
          [this](int n) { Act([&] { FPlot->ColorPalette()->SetPaletteSteps(n); }); });
  // activated is emitted for a choice by the user only, so setting the current index in FormShow
  // does not trigger it.
  connect(FPaletteBox, &QComboBox::activated, this,
          [this](int i) { Act([&] { FPlot->ColorPalette()->SetPaletteScale(static_cast<TPaletteScale>(i)); }); });
  // Takes the data range as the Z axis range at once; after peak hold has widened the axis, this
  // brings it back to the present data.
  connect(reset, &QPushButton::clicked, this, [this] { Act([&] { FPlot->ApplyZRange(); }); });
  FBottomShape->OnMouseUp = [this](Qt::MouseButton Button) {
    if (Button != Qt::LeftButton) return;
    Act([&] {
      ChooseColor(FPlot->ColorPalette()->BottomColor(), [this](TColor c) {
        FPlot->ColorPalette()->SetBottomColor(c);
        ShowPaletteColors();
      });
    });
  };
  FTopShape->OnMouseUp = [this](Qt::MouseButton Button) {
    if (Button != Qt::LeftButton) return;
    Act([&] {
      ChooseColor(FPlot->ColorPalette()->TopColor(), [this](TColor c) {
        FPlot->ColorPalette()->SetTopColor(c);
        ShowPaletteColors();
      });
    });
  };
  // The dialog starts from the swatch and not from the palette, whose middle colour is clNone
  // while it is unused. A colour picked while the box is unchecked stays in the swatch and reaches
  // the palette when the box is checked.
  FMidShape->OnMouseUp = [this](Qt::MouseButton Button) {
    if (Button != Qt::LeftButton) return;
    Act([&] {
      ChooseColor(FMidShape->Color(), [this](TColor c) {
        FMidShape->SetColor(c);
        // The middle colour is used only while "Use middle color" is checked.
        if (FThreeColor->isChecked()) FPlot->ColorPalette()->SetMidColor(c);
        ShowPaletteColors();
      });
    });
  };
  connect(FThreeColor, &QCheckBox::toggled, this, [this](bool on) {
    Act([&] {
      // clNone stands for no middle colour. RainbowEnabling has to come after this write, as it
      // asks the palette whether a middle colour is in use.
      FPlot->ColorPalette()->SetMidColor(on ? FMidShape->Color() : clNone);
      RainbowEnabling();
    });
  });
  connect(swap, &QPushButton::clicked, this, [this] {
    Act([&] {
      FPlot->ColorPalette()->SwapColors();
      // The palette has exchanged its colours itself; the swatches are read back from it.
      ShowPaletteColors();
    });
  });
  connect(FSharpContrast, &QCheckBox::toggled, this,
          [this](bool on) { Act([&] { FPlot->ColorPalette()->SetSharpContrast(on); }); });
  connect(FRainbowBottom, &QComboBox::activated, this,
          [this](int i) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetBottomColor(IndexToBaseColor(i)); }); });
  connect(FRainbowMid, &QComboBox::activated, this,
          [this](int i) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetMidColor(IndexToBaseColor(i)); }); });
  connect(FRainbowTop, &QComboBox::activated, this,
          [this](int i) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetTopColor(IndexToBaseColor(i)); }); });
  connect(FBottomAndMiddle, &QCheckBox::toggled, this,
          [this](bool on) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetBottomToMid(on); }); });
  connect(FMiddleAndTop, &QCheckBox::toggled, this,
          [this](bool on) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetMidToTop(on); }); });
  connect(FBottomAndTop, &QCheckBox::toggled, this,
          [this](bool on) { Act([&] { FPlot->ColorPalette()->Rainbow()->SetBottomToTop(on); }); });
  return page;
}

QWidget* TSurfacePlotEditor::ColorPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* control = new QGroupBox("Color control");
  auto* cf = new QFormLayout(control);
  FColorBalance = Named(new QScrollBar(Qt::Horizontal), "ColorBalanceBar");
  FMidColorBalance = Named(new QScrollBar(Qt::Horizontal), "MidColorBalanceBar");
  for (QScrollBar* b : {FColorBalance, FMidColorBalance}) {
    // Hundredths of the palette's balance: −100…100 stands for −1…1, so 25 sets 0.25.
    b->setRange(-100, 100);
    b->setMinimumWidth(200);
  }
  cf->addRow("Color balance:", FColorBalance);
  cf->addRow("Middle color balance:", FMidColorBalance);
  v->addWidget(control);

  auto* row = new QHBoxLayout;
  auto* frame = Named(new QGroupBox("Cube frame"), "RGFrameMode");
  auto* fv = new QVBoxLayout(frame);
  // The position in this array is the TPlotBoundingBox value: None is bbNone, Wireframe bbFrame,
  // Filled faces bbFaces. FormShow indexes FFrameMode the same way, so keep the orders equal.
  const char* modes[3] = {"None", "Wireframe", "Filled faces"};
  for (int i = 0; i < 3; ++i) {
    FFrameMode[i] = Named(new QRadioButton(modes[i]), modes[i]);
    fv->addWidget(FFrameMode[i]);
    connect(FFrameMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // Changing the mode toggles two buttons, one off and one on; only the one going on writes.
      if (on) Act([&] { FPlot->SetBoundBox(static_cast<TPlotBoundingBox>(i)); });
    });
  }
  row->addWidget(frame);
  auto* right = new QVBoxLayout;
  auto* mesh = new QGroupBox("Surface mesh");
  auto* mf = new QFormLayout(mesh);
  FMeshColor = new TColorSwatch("SurfaceMeshColorShape");
  mf->addRow("Color:", FMeshColor);
  FMeshVisible = Named(new QCheckBox("Visible"), "MeshVisibleBox");
  mf->addRow(FMeshVisible);
  right->addWidget(mesh);
  auto* back = new QGroupBox("Background");
  auto* bf = new QFormLayout(back);
  FBackground = new TColorSwatch("BackgroundColorShape");
  bf->addRow("Color:", FBackground);
  right->addWidget(back);
  row->addLayout(right);
  v->addLayout(row);

  auto* cube = new QGroupBox("Cube colors");
  auto* cg = new QFormLayout(cube);
  FCubeHF = new TColorSwatch("CubeHFShape");
  FCubeLF = new TColorSwatch("CubeLFShape");
  FCubeFF = new TColorSwatch("CubeFFShape");
  FCubeBF = new TColorSwatch("CubeBFShape");
  cg->addRow("High face color:", FCubeHF);
  cg->addRow("Low face color:", FCubeLF);
  cg->addRow("Front frame color:", FCubeFF);
  cg->addRow("Back frame color:", FCubeBF);
  v->addWidget(cube);
  v->addStretch();

  connect(FColorBalance, &QScrollBar::valueChanged, this,
          [this](int p) { Act([&] { FPlot->ColorPalette()->SetColorBalance(p / 100.0f); }); });
  connect(FMidColorBalance, &QScrollBar::valueChanged, this,
          [this](int p) { Act([&] { FPlot->ColorPalette()->SetColorBalanceMid(p / 100.0f); }); });
  connect(FMeshVisible, &QCheckBox::toggled, this, [this](bool on) { Act([&] { FPlot->SetMeshVisible(on); }); });
  // Each swatch edits one colour of the plot.
  struct TSwatchMap {
    TColorSwatch* Swatch;
    TColor (TPlot3D::*Get)() const;
    void (TPlot3D::*Set)(TColor);
  };
  for (TSwatchMap m : {TSwatchMap{FMeshColor, &TPlot3D::ColorMesh, &TPlot3D::SetColorMesh},
                       TSwatchMap{FBackground, &TPlot3D::ColorBakGnd, &TPlot3D::SetColorBakGnd},
                       TSwatchMap{FCubeHF, &TPlot3D::ColorCubeFaceHigh, &TPlot3D::SetColorCubeFaceHigh},
                       TSwatchMap{FCubeLF, &TPlot3D::ColorCubeFaceLow, &TPlot3D::SetColorCubeFaceLow},
                       TSwatchMap{FCubeFF, &TPlot3D::ColorCubeFrame, &TPlot3D::SetColorCubeFrame},
                       TSwatchMap{FCubeBF, &TPlot3D::ColorCubeHidLin, &TPlot3D::SetColorCubeHidLin}})
    m.Swatch->OnMouseUp = [this, m](Qt::MouseButton Button) {
    if (Button != Qt::LeftButton) return;
      Act([&] {
        ChooseColor((FPlot->*m.Get)(), [this, m](TColor c) {
          (FPlot->*m.Set)(c);
          m.Swatch->SetColor(c);
        });
      });
    };
  return page;
}

QWidget* TSurfacePlotEditor::ViewPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* scaling = new QGroupBox("Axis scaling");
  auto* sg = new QGridLayout(scaling);
  const char* bars[3] = {"XAxisScalingBar", "YAxisScalingBar", "ZAxisScalingBar"};
  const char* labels[3] = {"XScaleLabel", "YScaleLabel", "ZScaleLabel"};
  const char* captions[3] = {"X Scaling:", "Y Scaling:", "Z Scaling:"};
  for (int i = 0; i < 3; ++i) {
    // Hundredths of the scale factor: X and Y run 0.20…2.50, while Z may go down to 0.10.
    FAxisScaling[i] = Bar(bars[i], i == 2 ? 10 : 20, 250, 100);
    FScaleLabel[i] = Named(new QLabel("1.0"), labels[i]);
    FScaleLabel[i]->setMinimumWidth(40);
    sg->addWidget(new QLabel(captions[i]), i, 0);
    sg->addWidget(FAxisScaling[i], i, 1);
    sg->addWidget(FScaleLabel[i], i, 2);
    connect(FAxisScaling[i], &QSlider::valueChanged, this, [this, i](int p) {
      Act([&] {
        TPlot3DAxis* axes[3] = {FPlot->XAxis(), FPlot->YAxis(), FPlot->ZAxis()};
        axes[i]->SetScaleFactor(p / 100.0);
        // The text is read back from the axis, so it shows what is stored and not what was asked
        // for.
        FScaleLabel[i]->setText(Fmt("0.0", axes[i]->ScaleFactor()));
      });
    });
  }
  v->addWidget(scaling);
  auto* angles = new QGroupBox("Vewing angles");
  auto* ag = new QGridLayout(angles);
  // Both ends of the slider are usable, because SetAngleValue keeps 360 as 360 instead of wrapping
  // it to 0.
  FXViewAngle = Bar("XViewAngleBar", 0, 360, 0);
  FZViewAngle = Bar("ZViewAngleBar", 0, 360, 0);
  FXViewLabel = Named(new QLabel("0.0"), "XViewLabel");
  FZViewLabel = Named(new QLabel("0.0"), "ZViewLabel");
  for (QLabel* l : {FXViewLabel, FZViewLabel}) l->setMinimumWidth(40);
  ag->addWidget(new QLabel("X Rotation"), 0, 0);
  ag->addWidget(FXViewAngle, 0, 1);
  ag->addWidget(FXViewLabel, 0, 2);
  ag->addWidget(new QLabel("Z Rotation:"), 1, 0);
  ag->addWidget(FZViewAngle, 1, 1);
  ag->addWidget(FZViewLabel, 1, 2);
  v->addWidget(angles);
  auto* mag = new QGroupBox("Magnification");
  auto* mg = new QGridLayout(mag);
  FScaling = Bar("ScalingBar", 0, 200, 100);
  FMagLabel = Named(new QLabel("1.00"), "MagLabel");
  FMagLabel->setMinimumWidth(40);
  mg->addWidget(new QLabel("Scaling"), 0, 0);
  mg->addWidget(FScaling, 0, 1);
  mg->addWidget(FMagLabel, 0, 2);
  v->addWidget(mag);
  v->addStretch();

  connect(FXViewAngle, &QSlider::valueChanged, this, [this](int p) {
    Act([&] {
      FPlot->SetViewAngleX(p);
      FXViewLabel->setText(Fmt("0.0", FPlot->ViewAngleX()));
    });
  });
  connect(FZViewAngle, &QSlider::valueChanged, this, [this](int p) {
    Act([&] {
      FPlot->SetViewAngleZ(p);
      FZViewLabel->setText(Fmt("0.0", FPlot->ViewAngleZ()));
    });
  });
  connect(FScaling, &QSlider::valueChanged, this, [this](int p) {
    Act([&] {
      FPlot->SetMagnification(p / 100.0);
      // Reading back matters here: at slider position 0 the plot clamps the magnification to 0.01,
      // and the label shows 0.01 rather than 0.00.
      FMagLabel->setText(Fmt("0.00", FPlot->Magnification()));
    });
  });
  return page;
}

QWidget* TSurfacePlotEditor::ResolutionPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox("Grid resolution");
  auto* g = new QGridLayout(group);
  FResolution = Bar("ResolutionBar", 60, 160, 80);
  FResolutionLabel = Named(new QLabel("80"), "ResolutionLabel");
  FResolutionLabel->setMinimumWidth(40);
  g->addWidget(new QLabel("Scaling"), 0, 0);
  g->addWidget(FResolution, 0, 1);
  g->addWidget(FResolutionLabel, 0, 2);
  v->addWidget(group);
  v->addStretch();
  connect(FResolution, &QSlider::valueChanged, this, [this](int p) {
    Act([&] {
      // The plot only stores the number. It is set before FOnChange runs, so the handler can read
      // the new resolution from the plot and supply a matrix of that size; the sender passed is
      // null.
      FPlot->SetResolution(p);
      FResolutionLabel->setText(Fmt("0", p));
      if (FOnChange) FOnChange(nullptr);
    });
  });
  return page;
}

// Hands the plot over as a number in the "Tag" property, which FormShow turns back into a pointer,
// so the property must be set before the window is shown.
void TSurfacePlotEditor::Edit(TPlot3D* Plot) {
  setProperty("Tag", QVariant::fromValue(reinterpret_cast<quintptr>(Plot)));
  FPages->setCurrentIndex(0);
  // show() on a window already visible sends no show event, so the controls are refilled here; a
  // hidden window gets its FormShow from showEvent.
  if (isVisible()) FormShow();
  show();
}

void TSurfacePlotEditor::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // Qt already counts the widget as visible at this point, which UpdateViewControls, called from
  // FormShow, depends on.
  FormShow();
}

// Needs FPlot to be set. Act, AxisTabControlChange and ChooseColor test it before they get here.
// With no current tab the X axis is taken.
TPlot3DAxis* TSurfacePlotEditor::SelectedAxis() const {
  switch (FAxisTabs->currentIndex()) {
    case 1: return FPlot->YAxis();
    case 2: return FPlot->ZAxis();
    default: return FPlot->XAxis();
  }
}

// Attaches the editor to the plot named by the property and copies its state into the controls.
// The order counts: the bulk is filled under FLoading, the axis and view controls follow under
// guards of their own, and RainbowEnabling comes last with FLoading off, because the boxes it
// clears have to write to the palette.
void TSurfacePlotEditor::FormShow() {
  FPlot = reinterpret_cast<TPlot3D*>(property("Tag").value<quintptr>());
  if (!FPlot) return;
  FPlot->OnUpdateEditor = [this](TObject*) { UpdateViewControls(); };
  TColorPalette& pal = *FPlot->ColorPalette();
  {
    TRestoreGuard<bool> loading(FLoading, true);
    ShowPaletteColors();
    // ShowPaletteColors leaves this swatch alone when the palette has no middle colour, so red is
    // put in as the colour that checking "Use middle color" would apply.
    FMidShape->SetColor(pal.MidColor() == clNone ? clRed : pal.MidColor());
    FThreeColor->setChecked(pal.UseMidColor());
    // The two or three palette colours are offered only while the style is not palCustom.
    FPaletteColors->setVisible(pal.PaletteStyle() != palCustom);
    FPaletteSteps->setEnabled(true);
    FPaletteSteps->setValue(pal.PaletteSteps());
    FPaletteBox->setCurrentIndex(pal.PaletteScale());
    FColorBalance->setValue(static_cast<int>(std::lrint(100 * pal.ColorBalance())));
    FMidColorBalance->setValue(static_cast<int>(std::lrint(100 * pal.ColorBalanceMid())));
    FSharpContrast->setChecked(pal.SharpContrast());
    const TRainbowSettings& rb = *pal.Rainbow();
    FRainbowBottom->setCurrentIndex(BaseColorToIndex(rb.BottomColor()));
    FRainbowTop->setCurrentIndex(BaseColorToIndex(rb.TopColor()));
    FRainbowMid->setCurrentIndex(BaseColorToIndex(rb.MidColor()));
    FMiddleAndTop->setChecked(rb.MidToTop());
    FBottomAndMiddle->setChecked(rb.BottomToMid());
    FBottomAndTop->setChecked(rb.BottomToTop());
    // Checking one button clears the others of the group, as Qt makes radio buttons with the same
    // parent exclusive.
    FFrameMode[FPlot->BoundBox()]->setChecked(true);
    FMeshVisible->setChecked(FPlot->MeshVisible());
    FMeshColor->SetColor(FPlot->ColorMesh());
    FBackground->SetColor(FPlot->ColorBakGnd());
    FCubeHF->SetColor(FPlot->ColorCubeFaceHigh());
    FCubeLF->SetColor(FPlot->ColorCubeFaceLow());
    FCubeFF->SetColor(FPlot->ColorCubeFrame());
    FCubeBF->SetColor(FPlot->ColorCubeHidLin());
    FAxisTabs->setCurrentIndex(0);
  }
  // Called directly, since going to tab 0 emits no signal when that tab was already the current
  // one.
  AxisTabControlChange();
  UpdateViewControls();
  RainbowEnabling();
}

// Runs on a change of tab and from FormShow. It copies one way, from the axis to the controls; the
// guard stops the controls' signals from writing back, and on leaving it restores FLoading to its
// former value, so nesting inside FormShow's guard is fine.
void TSurfacePlotEditor::AxisTabControlChange() {
  if (!FPlot) return;
  TRestoreGuard<bool> loading(FLoading, true);
  const TPlot3DAxis& a = *SelectedAxis();
  FAxisTitle->setText(QString::fromStdString(a.Title()));
  FAxisVisible->setChecked(a.Visible());
  FAxisColor->SetColor(a.Color());
  FTickCount->setValue(a.TickCount());
  FLabelFormat->setText(QString::fromStdString(a.LabelFormat()));
}

// Expects FPlot to be set, which its callers have checked.
void TSurfacePlotEditor::ShowPaletteColors() {
  const TColorPalette& pal = *FPlot->ColorPalette();
  FBottomShape->SetColor(pal.BottomColor());
  FTopShape->SetColor(pal.TopColor());
  // Without a middle colour the swatch keeps its last one, ready for the box to be checked again.
  if (pal.MidColor() != clNone) FMidShape->SetColor(pal.MidColor());
}

// With a middle colour the rainbow can run over either half, without one only from bottom to top,
// so the boxes are enabled in opposition. Call it with FLoading off: under a guard the boxes would
// clear while the palette kept its half segments.
void TSurfacePlotEditor::RainbowEnabling() {
  const bool mid = FPlot->ColorPalette()->UseMidColor();
  FMiddleAndTop->setEnabled(mid);
  FBottomAndMiddle->setEnabled(mid);
  FBottomAndTop->setEnabled(!mid);
  if (!mid) {
    // Through their handlers: the palette's half segments go off too.
    FMiddleAndTop->setChecked(false);
    FBottomAndMiddle->setChecked(false);
  }
}

void TSurfacePlotEditor::UpdateViewControls() {
  // A hidden editor needs no refresh, as FormShow fills everything at the next show.
  if (!isVisible() || !FPlot) return;
  TRestoreGuard<bool> loading(FLoading, true);
  TPlot3DAxis* axes[3] = {FPlot->XAxis(), FPlot->YAxis(), FPlot->ZAxis()};
  for (int i = 0; i < 3; ++i) {
    // Rounded, not truncated: 100 · 0.29 gives 28.999999999999996 and would put the bar at 28. A
    // factor beyond the bar's range stops at its end, 3.0 at 250, while the label still says 3.0;
    // the guard keeps the plot from being set to the bar's value.
    FAxisScaling[i]->setValue(static_cast<int>(std::lrint(100 * axes[i]->ScaleFactor())));
    FScaleLabel[i]->setText(Fmt("0.0", axes[i]->ScaleFactor()));
  }
  FXViewAngle->setValue(static_cast<int>(std::lrint(FPlot->ViewAngleX())));
  FZViewAngle->setValue(static_cast<int>(std::lrint(FPlot->ViewAngleZ())));
  FXViewLabel->setText(Fmt("0.0", FPlot->ViewAngleX()));
  FZViewLabel->setText(Fmt("0.0", FPlot->ViewAngleZ()));
  // The bar ends at 200, so a magnification of 5 shows as a full bar with the label 5.00.
  FScaling->setValue(static_cast<int>(std::lrint(100 * FPlot->Magnification())));
  FMagLabel->setText(Fmt("0.00", FPlot->Magnification()));
  FResolution->setValue(FPlot->Resolution());
  FResolutionLabel->setText(Fmt("0", FPlot->Resolution()));
}

// Done runs only when the user accepts a colour; after a cancel nothing is written. Done is copied
// into the connection because this method returns long before the answer.
void TSurfacePlotEditor::ChooseColor(TColor Old, std::function<void(TColor)> Done) {
  // Opened, never run: the editor and the plot stay live while the dialog is up.
  auto* dialog = Named(new QColorDialog(ToQColor(Old), this), "ColorDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QColorDialog::colorSelected, this, [this, Done](const QColor& c) {
    // TColor keeps red in the lowest byte: red 255, green 128, blue 0 becomes 255 + 128·256 =
    // 33023. The plot is tested again, since it may have gone while the dialog was up.
    if (FPlot) Done(static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
  });
  dialog->open();
}

}  // namespace kalvo
