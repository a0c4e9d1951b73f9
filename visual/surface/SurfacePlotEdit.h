// The surface plot editor: a modeless window that edits one surface plot (axes, palette, cube and
// mesh colours, axis scaling, view angles, magnification, grid resolution). Every control writes
// straight into the plot or its palette, which repaints at once; rotating or zooming the plot with
// the mouse moves the editor's view controls.
//
// The plot arrives in the form's "Tag" (a Qt dynamic property holding the TPlot3D* as a quintptr,
// as editor pages created by class name receive what they edit), or through Edit.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "numeric/storage/AbstractKalvo.h"
#include "visual/chart/ChartColors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QGroupBox;

#include "visual/edits/ColorSwatch.h"

namespace kalvo {

class TPlot3D;
class TPlot3DAxis;

class TSurfacePlotEditor : public QWidget {
public:
  explicit TSurfacePlotEditor(QWidget* Parent = nullptr);
  ~TSurfacePlotEditor() override;

  /// Binds Plot (through Tag), opens the first page and shows the form.
  void Edit(TPlot3D* Plot);
  /// Called with the resolution bar after each change of the grid resolution.
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  /// The view and resolution controls show the plot's values again (while the form is shown).
  void UpdateViewControls();
  TPlot3D* Plot() const;
  QTabWidget* PageControl() const { return FPages; }

protected:
  void showEvent(QShowEvent* Event) override;

private:
  QWidget* AxisPage();
  QWidget* PalettePage();
  QWidget* ColorPage();
  QWidget* ViewPage();
  QWidget* ResolutionPage();
  void FormShow();
  TPlot3DAxis* SelectedAxis() const;
  void AxisTabControlChange();
  /// Swatches of the palette's bottom, top and middle colours.
  void ShowPaletteColors();
  void RainbowEnabling();
  /// Opens a colour dialog at Old; Done gets the colour chosen.
  void ChooseColor(TColor Old, std::function<void(TColor)> Done);
  /// Runs Write unless the controls are being filled from the plot, or no plot is bound.
  void Act(const std::function<void()>& Write);

  QPointer<TPlot3D> FPlot;
  TNotifyEvent FOnChange;
  bool FLoading = false;
  QTabWidget* FPages;
  // Axis page
  QTabBar* FAxisTabs;
  QLineEdit* FAxisTitle;
  QCheckBox* FAxisVisible;
  TColorSwatch* FAxisColor;
  QSpinBox* FTickCount;
  QLineEdit* FLabelFormat;
  // Palette page
  QSpinBox* FPaletteSteps;
  QComboBox* FPaletteBox;
  QGroupBox* FPaletteColors;
  TColorSwatch* FBottomShape;
  TColorSwatch* FTopShape;
  TColorSwatch* FMidShape;
  QCheckBox* FThreeColor;
  QCheckBox* FSharpContrast;
  QComboBox* FRainbowBottom;
  QComboBox* FRainbowTop;
  QComboBox* FRainbowMid;
  QCheckBox* FMiddleAndTop;
  QCheckBox* FBottomAndMiddle;
  QCheckBox* FBottomAndTop;
  // Colour page
  QScrollBar* FColorBalance;
  QScrollBar* FMidColorBalance;
  QRadioButton* FFrameMode[3];
  TColorSwatch* FMeshColor;
  QCheckBox* FMeshVisible;
  TColorSwatch* FBackground;
  TColorSwatch* FCubeHF;
  TColorSwatch* FCubeLF;
  TColorSwatch* FCubeFF;
  TColorSwatch* FCubeBF;
  // View and resolution pages
  QSlider* FAxisScaling[3];
  QLabel* FScaleLabel[3];
  QSlider* FXViewAngle;
  QSlider* FZViewAngle;
  QLabel* FXViewLabel;
  QLabel* FZViewLabel;
  QSlider* FScaling;
  QLabel* FMagLabel;
  QSlider* FResolution;
  QLabel* FResolutionLabel;
  QPushButton* FOK;
};

}  // namespace kalvo
