// Colour palettes that turn values into colours: two colours, three colours, or rainbow segments
// between pure base colours; a table of entries for discrete and custom colouring and for legends;
// a value range that follows the data, holds the widest range seen, or stays fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Classes.h"
#include "visual/chart/ChartColors.h"

namespace kalvo {

/// How a grid is coloured: per cell from the range, from the table by level, or by searching the
/// table for the first entry at or above the value.
KALVO_ENUM(TGridPaletteStyle, palRange, palRangeDiscrete, palCustom)
/// Range of the palette: that of the current data, the widest seen since the last reset, or kept.
KALVO_ENUM(TPaletteScale, ppsAuto, ppsPeakHold, ppsNone)
/// Pure colours of the rainbow segments.
KALVO_ENUM(TBaseColor, bcRed, bcGreen, bcBlue)

/// The TColor of a base colour.
TColor BaseColorValue(TBaseColor C);

/// One table entry: the level at which it applies, its colour, and the same colour as the bytes
/// of a pixel in memory order blue, green, red.
struct TPaletteEntry {
  double Value = 0;
  TColor Color = 0;
  uint8_t B = 0, G = 0, R = 0;
};
using TPaletteList = std::vector<TPaletteEntry>;

/// Which palette segments run as rainbows between pure base colours.
class TRainbowSettings : public TPersistent {
  KALVO_CLASS(TRainbowSettings, TPersistent)

  TRainbowSettings() = default;
  static void DeclareProperties(TPropertyBuilder<TRainbowSettings>& P);
  void Assign(TPersistent* Source) override;

  bool BottomToMid() const { return FBottomToMid; }
  void SetBottomToMid(bool Value);
  bool MidToTop() const { return FMidToTop; }
  void SetMidToTop(bool Value);
  bool BottomToTop() const { return FBottomToTop; }
  void SetBottomToTop(bool Value);
  TBaseColor TopColor() const { return FTopColor; }
  void SetTopColor(TBaseColor Value);
  TBaseColor MidColor() const { return FMidColor; }
  void SetMidColor(TBaseColor Value);
  TBaseColor BottomColor() const { return FBottomColor; }
  void SetBottomColor(TBaseColor Value);
  /// Default colours, every flag off; one change notification.
  void Reset();

  /// Called with this object after every change (set by the owning palette).
  TNotifyEvent OnChange;

private:
  void Changed();
  bool FBottomToMid = false, FMidToTop = false, FBottomToTop = false;
  TBaseColor FTopColor = bcRed, FMidColor = bcGreen, FBottomColor = bcBlue;
};

/// Maps values to colours for grids, surfaces and colour bars.
class TColorPalette : public TPersistent {
  KALVO_CLASS(TColorPalette, TPersistent)

  TColorPalette();
  static void DeclareProperties(TPropertyBuilder<TColorPalette>& P);
  void Assign(TPersistent* Source) override;

  /// Middle colour; clNone: two colours. Setting it sets UseMidColor := (Value != clNone), with
  /// that setter's effects.
  TColor MidColor() const { return FMidColor; }
  void SetMidColor(TColor Value);
  TColor TopColor() const { return FTopColor; }
  void SetTopColor(TColor Value);
  TColor BottomColor() const { return FBottomColor; }
  void SetBottomColor(TColor Value);
  /// Number of table entries.
  int PaletteSteps() const { return FPaletteSteps; }
  void SetPaletteSteps(int Value);
  TGridPaletteStyle PaletteStyle() const { return FPaletteStyle; }
  void SetPaletteStyle(TGridPaletteStyle Value);
  /// Switching into ppsPeakHold restarts the running range.
  TPaletteScale PaletteScale() const { return FPaletteScale; }
  void SetPaletteScale(TPaletteScale Value);
  /// −0.99999 … 0.99999: a positive balance raises the bottom of the range, a negative one lowers
  /// its top, by that fraction of the range. A change sets PaletteScale to ppsAuto.
  float ColorBalance() const { return FColorBalance; }
  void SetColorBalance(float Value);
  /// Where the middle colour sits: −0.99999 … 0.99999, 0 in the middle of the range.
  float ColorBalanceMid() const { return FColorBalanceMid; }
  void SetColorBalanceMid(float Value);
  /// Three colours: each half spans the whole level range instead of its own half.
  bool SharpContrast() const { return FSharpContrast; }
  void SetSharpContrast(bool Value);
  /// Colours of the first and last table entry (legend and custom colouring), clNone: unchanged.
  TColor TopClipOffColor() const { return FTopClipOffColor; }
  void SetTopClipOffColor(TColor Value);
  TColor BottomClipOffColor() const { return FBottomClipOffColor; }
  void SetBottomClipOffColor(TColor Value);
  TRainbowSettings* Rainbow() const { return FRainbow.get(); }
  /// Clearing it sets MidColor := clNone and turns the rainbow's half segments off.
  bool UseMidColor() const { return FUseMidColor; }
  void SetUseMidColor(bool Value);

  /// Fired after every change (sender nil, or the rainbow settings).
  TNotifyEvent OnUpdateColor;

  // ---- Range and table ----
  float MinValue() const { return FMin; }
  float MaxValue() const { return FMax; }
  /// Max − Min of the stored range.
  float Range() const { return FRange; }
  /// 1/Range, or Range itself when it is 0.
  float Scale() const { return FScale; }
  void SetRange(float Max, float Min);
  /// Restarts the running range (Min +inf, Max −inf) and notifies.
  void ResetRange();
  /// Follows the data range as PaletteScale says (range styles only) and rebuilds the table.
  void UpdateRange(float Max, float Min);
  /// Applies ColorBalance to a range: a positive balance raises Min, a negative one lowers Max.
  void BalanceRange(float& Max, float& Min) const;
  /// Exchanges BottomColor and TopColor.
  void SwapColors();
  /// Builds the table of Steps entries over [Min, Max]; a non-finite range changes nothing, an
  /// empty one keeps the table.
  void BuildPalette(TColor Bottom, TColor Top, int Steps, float Max, float Min, TColor Mid);
  /// Colour of the table entry that Value falls on.
  TColor ColorOf(double Value) const;
  const TPaletteList& Table() const { return FTable; }
  /// The table, for custom colouring.
  TPaletteList& Table() { return FTable; }

  /// Channels of the colours the table and the range rendering use (after the rainbow flags
  /// replaced them), and their differences: lower (mid − bottom, or top − bottom without a
  /// middle colour) and upper (top − mid).
  struct TChannels {
    int Bottom[3] = {}, Mid[3] = {}, Top[3] = {};
    int Lower[3] = {}, Upper[3] = {};
  };
  const TChannels& Channels() const { return FCh; }

private:
  void Changed(TObject* Sender = nullptr);
  // UseMidColor off, MidColor clNone and the rainbow's half segments off, without notifying.
  void StopMidColor();
  void SetColors(TColor Bottom, TColor Top, TColor Mid);
  void SetEntry(int Index, double Value, int R, int G, int B);
  void BuildRainbowSegment(int Start, int Count, const int* C1, const int* C2, double Span, double StartValue);
  void BuildRainbowTable();

  TColor FMidColor = clNone, FTopColor = 0x800000, FBottomColor = clWhite;
  int FPaletteSteps = 51;
  TGridPaletteStyle FPaletteStyle = palRange;
  TPaletteScale FPaletteScale = ppsAuto;
  float FColorBalance = 0, FColorBalanceMid = 0;
  bool FSharpContrast = false;
  TColor FTopClipOffColor = clNone, FBottomClipOffColor = clNone;
  std::unique_ptr<TRainbowSettings> FRainbow;
  bool FUseMidColor = false;

  float FMin, FMax, FRange = 0, FScale = 0;
  TChannels FCh;
  TPaletteList FTable;
};

}  // namespace kalvo
