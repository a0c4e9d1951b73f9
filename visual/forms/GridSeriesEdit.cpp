/*
 * Builds the tabbed editor of a grid series and keeps its controls and the series' palette in
 * step. The constructor makes the pages and then connects the handlers. Each time the form is
 * shown it takes the series from Tag and fills the controls, with FLoading set so that the
 * handlers stay silent. After that a user's change passes through one wrapper in Bind, which drops
 * it while the form loads, is hidden or has no palette. The colour swatches go round that wrapper
 * and repeat the tests for visibility and palette themselves.
 */
#include "visual/forms/GridSeriesEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/ScopeGuards.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/edits/ColorSwatch.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

// The results are item positions in the lists made by MakeBaseColorCombo, so both must keep the
// order red, green, blue. Red and any value not named here give 0.
int BaseColorToIndex(TBaseColor Value) {
  switch (Value) {
    case bcGreen: return 1;
    case bcBlue: return 2;
    default: return 0;
  }
}

// An index of -1, which a combo box reports when nothing is selected, falls to the default and
// gives red.
TBaseColor IndexToBaseColor(int Index) {
  switch (Index) {
    case 1: return bcGreen;
    case 2: return bcBlue;
    default: return bcRed;
  }
}

namespace {

// The bar counts in hundredths: the handlers in Bind divide its value by 100 and FormShow
// multiplies by 100, so the range stands for -1.0 to 1.0 and position 25 for 0.25.
QScrollBar* MakeBalanceBar(const char* Name) {
  auto* b = new QScrollBar(Qt::Horizontal);
  b->setObjectName(Name);
  b->setRange(-100, 100);
  b->setPageStep(10);
  b->setMinimumWidth(160);
  return b;
}

QComboBox* MakeBaseColorCombo(const char* Name) { return MakeCombo(Name, {"Red", "Green", "Blue"}); }

}  // namespace

// Bind runs last because it connects to controls that exist only after the three page builders
// have run.
TKalGridSeriesEditor::TKalGridSeriesEditor() {
  setObjectName("KalGridSeriesEditor");
  setWindowTitle("KalGridSeriesEditor");
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  FPages->addTab(BuildPalettePage(), "Palette");
  FPages->addTab(BuildPixelsPage(), "Pixels");
  FPages->addTab(BuildScalingPage(), "Scaling");
  // Index 2 is the scaling page by its place in the calls above; a tab inserted before it would
  // make this line hide the wrong page.
  FPages->setTabVisible(2, false);
  auto* main = new QVBoxLayout(this);
  main->addWidget(FPages);
  Bind();
}

QWidget* TKalGridSeriesEditor::BuildPalettePage() {
  auto* page = new QWidget;
  page->setObjectName("PaletteSheet");
  // The item index is cast straight to TGridPaletteStyle and back, so the items must stay in the
  // order of that enumeration.
  FComboBox1 = MakeCombo("ComboBox1", {"Continuous", "Discrete", "Custom"});
  // The limits are repeated as numbers in the commit handler in Bind; a change here needs the same
  // change there.
  FPaletteStepsEdit = MakeFloatEdit({.Name = "PaletteStepsEdit", .MinValue = "2", .MaxValue = "32767", .Value = "10",
                                     .IntegerIncrement = true, .ReFormat = "0"});
  FPaletteStepsEdit->Button()->setObjectName("PaletteStepsUD");
  auto* palette = new QGroupBox("Palette");
  palette->setObjectName("PaletteGroup");
  auto* pl = new QFormLayout(palette);
  pl->addRow("Style: ", FComboBox1);
  pl->addRow("Steps : ", FPaletteStepsEdit);

  // Linear: the two or three colours.
  FShape1 = new TColorSwatch("Shape1");
  // Shape1 is the bottom colour, Shape2 the top and Shape3 the middle one; the mouse handlers and
  // RepaintSwatches depend on this assignment.
  FShape2 = new TColorSwatch("Shape2");
  FShape3 = new TColorSwatch("Shape3");
  FThreeColorBox = MakeCheck("ThreeColorBox", "Use middle color");
  FSwapButton = new QPushButton("Swap");
  FSwapButton->setObjectName("SwapButton");
  FSharpContrastBox = MakeCheck("SharpContrastBox", "Sharp contrast");
  FPaletteColors = new QGroupBox("Palette colors");
  FPaletteColors->setObjectName("PaletteColorsGroup");
  auto* cl = new QGridLayout(FPaletteColors);
  cl->addWidget(MakeLabel("Label3", "Bottom color : "), 0, 0);
  cl->addWidget(FShape1, 0, 1);
  cl->addWidget(FSwapButton, 0, 2);
  cl->addWidget(MakeLabel("Label4", "Top color : "), 1, 0);
  cl->addWidget(FShape2, 1, 1);
  cl->addWidget(FSharpContrastBox, 1, 2);
  cl->addWidget(MakeLabel("Label5", "Middle color:"), 2, 0);
  cl->addWidget(FShape3, 2, 1);
  cl->addWidget(FThreeColorBox, 2, 2);
  auto* linear = new QWidget;
  linear->setObjectName("LinearSheet");
  auto* ll = new QVBoxLayout(linear);
  ll->addWidget(FPaletteColors);
  ll->addStretch();

  // Rainbow: base colours and which segments run as rainbows.
  FRainbowBottomBox = MakeBaseColorCombo("RainbowBottomBox");
  FRainBowTopBox = MakeBaseColorCombo("RainBowTopBox");
  FRainbowMidBox = MakeBaseColorCombo("RainbowMidBox");
  auto* colors = new QGroupBox("Rainbow colors");
  colors->setObjectName("RainbowColorsGroup");
  auto* rl = new QFormLayout(colors);
  rl->addRow("Bottom color : ", FRainbowBottomBox);
  rl->addRow("Top color : ", FRainBowTopBox);
  rl->addRow("Middle color:", FRainbowMidBox);
  // The two half-range boxes and the whole-range box are never enabled together;
  // EnableRainbowBoxes switches between them.
  FMiddleAndTopBox = MakeCheck("MiddleAndTopBox", "Middle and top color");
  FBottomAndMiddleBox = MakeCheck("BottomAndMiddleBox", "Bottom and middle color");
  FBottomAndTopBox = MakeCheck("BottomAndTopBox", "Bottom and top color ");
  auto* between = new QGroupBox("Display rainbow between");
  between->setObjectName("RainbowBetweenGroup");
  auto* bl = new QVBoxLayout(between);
  bl->addWidget(FMiddleAndTopBox);
  bl->addWidget(FBottomAndMiddleBox);
  bl->addWidget(FBottomAndTopBox);
  auto* rainbow = new QWidget;
  rainbow->setObjectName("RainbowSheet");
  auto* rbl = new QHBoxLayout(rainbow);
  rbl->addWidget(colors, 0, Qt::AlignTop);
  rbl->addWidget(between, 0, Qt::AlignTop);

  // The inner pages only arrange controls. No handler is connected to their change, so moving
  // between Linear and Rainbow writes nothing into the palette.
  auto* inner = new QTabWidget;
  inner->setObjectName("PageControl2");
  inner->addTab(linear, "Linear");
  inner->addTab(rainbow, "Rainbow");
  auto* col = new QVBoxLayout(page);
  col->addWidget(palette);
  col->addWidget(inner);
  col->addStretch();
  return page;
}

QWidget* TKalGridSeriesEditor::BuildPixelsPage() {
  auto* page = new QWidget;
  page->setObjectName("PixelsSheet");
  FBitmapResamplingBox = MakeCheck("BitmapResamplingBox", "Active");
  // The item index is cast to TPixelDownSample when chosen and set from the series' value when
  // loading, so the order of the items is part of the mapping.
  FResampleMethodBox = MakeCombo("ResampleMethodBox", {"Nonzero pattern", "Average", "Average of magnitude", "Peaks",
                                                       "Peaks of magnitude"});
  auto* resampling = new QGroupBox("Pixel resampling");
  resampling->setObjectName("ResamplingGroup");
  auto* rl = new QFormLayout(resampling);
  rl->addRow(FBitmapResamplingBox);
  rl->addRow("Method:", FResampleMethodBox);

  // Here too the item index is the enumeration value, this time of TPaletteScale.
  FPaletteBox = MakeCombo("PaletteBox", {"Auto", "Peak hold", "None"});
  FColorBalanceBar = MakeBalanceBar("ColorBalanceBar");
  FMidColorBalanceBar = MakeBalanceBar("MidColorBalanceBar");
  FSpeedButton1 = new QToolButton;
  FSpeedButton1->setObjectName("SpeedButton1");
  FSpeedButton1->setText("Reset");
  FSpeedButton1->setToolTip("Restart the peak-hold range");
  auto* control = new QGroupBox("Color control");
  control->setObjectName("ColorControlGroup");
  auto* cl = new QGridLayout(control);
  cl->addWidget(MakeLabel("Label8", "Palette scaling:"), 0, 0);
  cl->addWidget(FPaletteBox, 0, 1);
  cl->addWidget(FSpeedButton1, 0, 2);
  cl->addWidget(MakeLabel("Label9", "Color balance:"), 1, 0);
  cl->addWidget(FColorBalanceBar, 1, 1, 1, 2);
  cl->addWidget(MakeLabel("Label10", "Middle color balance:"), 2, 0);
  cl->addWidget(FMidColorBalanceBar, 2, 1, 1, 2);

  auto* col = new QVBoxLayout(page);
  col->addWidget(resampling);
  col->addWidget(control);
  col->addStretch();
  return page;
}

QWidget* TKalGridSeriesEditor::BuildScalingPage() {
  auto* page = new QWidget;
  page->setObjectName("ScalingSheet");
  auto* range = new QGroupBox("Custom palette range");
  range->setObjectName("CustomRangeGroup");
  auto* l = new QVBoxLayout(range);
  l->addWidget(MakeLabel("Label11", "Maximum:"));
  l->addWidget(MakeLabel("Label12", "Minimum:"));
  auto* col = new QVBoxLayout(page);
  col->addWidget(range);
  col->addStretch();
  return page;
}

// Null means that no grid series is loaded. A palette that is not null therefore also proves that
// FSeries is set, which the resampling handlers rely on.
TColorPalette* TKalGridSeriesEditor::Palette() const { return FSeries ? FSeries->ColorPalette() : nullptr; }

void TKalGridSeriesEditor::Bind() {
  // Every handler writes the palette or series while the form shows one; nothing is written
  // while the form itself fills the controls.
  auto edit = [this](std::function<void(TColorPalette&)> Set) {
    // Set is captured by value because the returned handler lives on in the connection long after
    // this call has ended.
    return [this, Set] {
      RunGuarded([&] {
        // The tests run for each event and not once at connection time, since the series can
        // change with each showing. Past this line Set may use the palette without a test of its
        // own.
        if (FLoading || !isVisible() || !Palette()) return;
        Set(*Palette());
      });
    };
  };
  BindChange(FComboBox1, edit([this](TColorPalette& p) {
               const auto style = static_cast<TGridPaletteStyle>(FComboBox1->currentIndex());
               p.SetPaletteStyle(style);
               ShowStyle(style, style != palRange);
             }));
  // The range is tested again before writing: a count of 1 leaves the palette's steps as they
  // were, while 2 and 32767 are both accepted.
  BindCommit(FPaletteStepsEdit, edit([this](TColorPalette& p) {
               const int steps = FPaletteStepsEdit->IntPosition();
               if (steps >= 2 && steps <= 32767) p.SetPaletteSteps(steps);
             }));
  // The swatches report which mouse button was released, which the wrapper cannot pass on, so
  // their handlers test button, visibility and palette on their own.
  FShape1->OnMouseUp = [this](Qt::MouseButton b) { BottomTopMouseUp(b, false); };
  FShape2->OnMouseUp = [this](Qt::MouseButton b) { BottomTopMouseUp(b, true); };
  FShape3->OnMouseUp = [this](Qt::MouseButton b) { Shape3MouseUp(b); };
  BindClick(FThreeColorBox, edit([this](TColorPalette& p) {
              // The colour clNone stands for "no middle colour". Clearing the box stores clNone
              // but leaves the swatch alone, so ticking it again brings the same colour back.
              p.SetMidColor(FThreeColorBox->isChecked() ? FShape3->Color() : clNone);
              EnableRainbowBoxes();
            }));
  QObject::connect(FSwapButton, &QPushButton::clicked, this, edit([this](TColorPalette& p) {
                     // Both colours are read before either is written. Writing top first and then
                     // reading it for bottom would leave both ends with the old bottom colour.
                     const TColor bottom = p.BottomColor(), top = p.TopColor();
                     p.SetTopColor(bottom);
                     p.SetBottomColor(top);
                     RepaintSwatches();
                   }));
  BindClick(FSharpContrastBox, edit([this](TColorPalette& p) { p.SetSharpContrast(FSharpContrastBox->isChecked()); }));
  BindChange(FRainbowBottomBox, edit([this](TColorPalette& p) {
               p.Rainbow()->SetBottomColor(IndexToBaseColor(FRainbowBottomBox->currentIndex()));
             }));
  BindChange(FRainbowMidBox, edit([this](TColorPalette& p) {
               p.Rainbow()->SetMidColor(IndexToBaseColor(FRainbowMidBox->currentIndex()));
             }));
  BindChange(FRainBowTopBox, edit([this](TColorPalette& p) {
               p.Rainbow()->SetTopColor(IndexToBaseColor(FRainBowTopBox->currentIndex()));
             }));
  BindClick(FBottomAndMiddleBox,
            edit([this](TColorPalette& p) { p.Rainbow()->SetBottomToMid(FBottomAndMiddleBox->isChecked()); }));
  BindClick(FMiddleAndTopBox,
            edit([this](TColorPalette& p) { p.Rainbow()->SetMidToTop(FMiddleAndTopBox->isChecked()); }));
  BindClick(FBottomAndTopBox,
            edit([this](TColorPalette& p) { p.Rainbow()->SetBottomToTop(FBottomAndTopBox->isChecked()); }));
  BindClick(FBitmapResamplingBox, edit([this](TColorPalette&) {
              // The palette argument is not needed here, but going through the wrapper still
              // guarantees that FSeries is not null.
              FSeries->SetPixelResample(FBitmapResamplingBox->isChecked());
              FResampleMethodBox->setEnabled(FBitmapResamplingBox->isChecked());
            }));
  BindChange(FResampleMethodBox, edit([this](TColorPalette&) {
               FSeries->SetPixelResampleMethod(static_cast<TPixelDownSample>(FResampleMethodBox->currentIndex()));
             }));
  BindChange(FPaletteBox,
             edit([this](TColorPalette& p) { p.SetPaletteScale(static_cast<TPaletteScale>(FPaletteBox->currentIndex())); }));
  // The scaling list keeps showing what it showed when the balance switches the palette to Auto.
  QObject::connect(FColorBalanceBar, &QScrollBar::valueChanged, this,
                   edit([this](TColorPalette& p) { p.SetColorBalance(FColorBalanceBar->value() / 100.0f); }));
  // This signal also fires when FormShow sets the bar; without the FLoading test, opening the form
  // would write the rounded balance back into the palette.
  QObject::connect(FMidColorBalanceBar, &QScrollBar::valueChanged, this,
                   edit([this](TColorPalette& p) { p.SetColorBalanceMid(FMidColorBalanceBar->value() / 100.0f); }));
  QObject::connect(FSpeedButton1, &QToolButton::clicked, this, edit([](TColorPalette& p) { p.ResetRange(); }));
}

// Qt also sends a show event when a minimised window is restored, so the controls are then filled
// afresh and the first page comes to the front.
void TKalGridSeriesEditor::showEvent(QShowEvent* Event) {
  TSeriesEditorForm::showEvent(Event);
  FormShow();
}

void TKalGridSeriesEditor::FormShow() {
  // The cast gives null when Tag holds nothing or another kind of series. The controls then keep
  // their old contents, and the handlers do nothing because Palette() is null.
  FSeries = dynamic_cast<TKalGridSeries*>(Tag());
  FPages->setCurrentIndex(0);
  TColorPalette* p = Palette();
  if (!p) return;
  // The flag stays set until the function is left, so it covers each assignment below, including
  // those whose signals fire at once.
  TRestoreGuard loading(FLoading, true);
  FPaletteStepsEdit->SetIntPosition(p->PaletteSteps());
  FComboBox1->setCurrentIndex(p->PaletteStyle());
  FShape1->SetColor(p->BottomColor());
  FShape2->SetColor(p->TopColor());
  // Without a middle colour the swatch offers red. This does not touch the palette; red is written
  // only if the user then ticks the middle colour box.
  FShape3->SetColor(p->MidColor() == clNone ? clRed : p->MidColor());
  FThreeColorBox->setChecked(p->UseMidColor());
  ShowStyle(p->PaletteStyle(), p->PaletteStyle() == palRangeDiscrete);
  FBitmapResamplingBox->setChecked(FSeries->PixelResample());
  FResampleMethodBox->setEnabled(FSeries->PixelResample());
  FResampleMethodBox->setCurrentIndex(FSeries->PixelResampleMethod());
  FPaletteBox->setCurrentIndex(p->PaletteScale());
  // Rounding, not cutting, keeps a balance held slightly below a hundredth in place: 0.2899999
  // shows as 29, where a plain cast would give 28.
  FColorBalanceBar->setValue(static_cast<int>(std::lround(p->ColorBalance() * 100)));
  FMidColorBalanceBar->setValue(static_cast<int>(std::lround(p->ColorBalanceMid() * 100)));
  FSharpContrastBox->setChecked(p->SharpContrast());
  FRainbowBottomBox->setCurrentIndex(BaseColorToIndex(p->Rainbow()->BottomColor()));
  FRainBowTopBox->setCurrentIndex(BaseColorToIndex(p->Rainbow()->TopColor()));
  FRainbowMidBox->setCurrentIndex(BaseColorToIndex(p->Rainbow()->MidColor()));
  FMiddleAndTopBox->setChecked(p->Rainbow()->MidToTop());
  FBottomAndMiddleBox->setChecked(p->Rainbow()->BottomToMid());
  FBottomAndTopBox->setChecked(p->Rainbow()->BottomToTop());
  EnableRainbowBoxes();
}

// The callers decide about the steps edit because the rule for it differs between loading the form
// and choosing a style.
void TKalGridSeriesEditor::ShowStyle(TGridPaletteStyle Style, bool StepsEnabled) {
  FPaletteColors->setVisible(Style != palCustom);
  FPaletteStepsEdit->setEnabled(StepsEnabled);
}

void TKalGridSeriesEditor::EnableRainbowBoxes() {
  // The answer comes from the palette and not from the check box, so a handler must write the
  // middle colour before it calls this. Only the enabled state changes; the ticks stay.
  const bool mid = Palette() && Palette()->UseMidColor();
  FMiddleAndTopBox->setEnabled(mid);
  FBottomAndMiddleBox->setEnabled(mid);
  FBottomAndTopBox->setEnabled(!mid);
}

void TKalGridSeriesEditor::RepaintSwatches() {
  // There is no null test here: callers must already have made sure of a palette.
  TColorPalette* p = Palette();
  FShape1->SetColor(p->BottomColor());
  FShape2->SetColor(p->TopColor());
  // With clNone the middle swatch keeps its last colour, ready for when the middle colour is
  // switched on again.
  if (p->MidColor() != clNone) FShape3->SetColor(p->MidColor());
}

void TKalGridSeriesEditor::BottomTopMouseUp(Qt::MouseButton Button, bool Top) {
  TColorPalette* p = Palette();
  if (Button != Qt::LeftButton || !isVisible() || !p) return;
  RunGuarded([&] {
    // The dialog starts from the palette's present colour, and the swatches are then read back
    // from the palette, so they show what it really holds.
    if (Top) p->SetTopColor(EditColor(p->TopColor()));
    else p->SetBottomColor(EditColor(p->BottomColor()));
    RepaintSwatches();
  });
}

void TKalGridSeriesEditor::Shape3MouseUp(Qt::MouseButton Button) {
  TColorPalette* p = Palette();
  if (Button != Qt::LeftButton || !isVisible() || !p) return;
  RunGuarded([&] {
    // The choice starts from the swatch and not from the palette, which may hold clNone at this
    // point.
    FShape3->SetColor(EditColor(FShape3->Color()));
    // The swatch keeps the choice; the palette takes it only while it uses a middle colour.
    if (FThreeColorBox->isChecked()) p->SetMidColor(FShape3->Color());
    FShape1->SetColor(p->BottomColor());
    FShape2->SetColor(p->TopColor());
  });
}

}  // namespace kalvo
