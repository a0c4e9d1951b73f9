// The grid series' editor: palette style and steps, the two- or three-colour palette, the
// rainbow settings, pixel resampling and colour control. Every control writes straight into the
// series or its palette, whose change repaints the chart at once.
#pragma once

#include "visual/chart/series/Palettes.h"
#include "visual/forms/SeriesEditorForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace kalvo {

class TColorSwatch;
class TKalFloatEdit;
class TKalGridSeries;

/// List index of a rainbow base colour (red 0, green 1, blue 2) and back (anything else: red).
int BaseColorToIndex(TBaseColor Value);
TBaseColor IndexToBaseColor(int Index);

class TKalGridSeriesEditor : public TSeriesEditorForm {
public:
  TKalGridSeriesEditor();
  /// The series edited (taken from Tag when the form shows).
  TKalGridSeries* Series() const { return FSeries; }
  QTabWidget* PageControl() const { return FPages; }

protected:
  void showEvent(QShowEvent* Event) override;

private:
  QWidget* BuildPalettePage();
  QWidget* BuildPixelsPage();
  QWidget* BuildScalingPage();
  void Bind();
  void FormShow();
  /// The palette of the series; nil before the form showed with a series.
  TColorPalette* Palette() const;
  /// Colour group shown unless custom colouring; steps enabled as Enabled says.
  void ShowStyle(TGridPaletteStyle Style, bool StepsEnabled);
  /// The rainbow's half-segment boxes with a middle colour, the whole-range box without.
  void EnableRainbowBoxes();
  /// Bottom and top swatches from the palette, the middle one too unless there is none.
  void RepaintSwatches();
  void BottomTopMouseUp(Qt::MouseButton Button, bool Top);
  void Shape3MouseUp(Qt::MouseButton Button);

  TKalGridSeries* FSeries = nullptr;
  bool FLoading = false;
  QTabWidget* FPages;
  QComboBox* FComboBox1;
  TKalFloatEdit* FPaletteStepsEdit;
  QGroupBox* FPaletteColors;
  TColorSwatch *FShape1, *FShape2, *FShape3;
  QCheckBox* FThreeColorBox;
  QPushButton* FSwapButton;
  QCheckBox* FSharpContrastBox;
  QComboBox *FRainbowBottomBox, *FRainBowTopBox, *FRainbowMidBox;
  QCheckBox *FMiddleAndTopBox, *FBottomAndMiddleBox, *FBottomAndTopBox;
  QCheckBox* FBitmapResamplingBox;
  QComboBox* FResampleMethodBox;
  QComboBox* FPaletteBox;
  QScrollBar *FColorBalanceBar, *FMidColorBalanceBar;
  QToolButton* FSpeedButton1;
};

}  // namespace kalvo
