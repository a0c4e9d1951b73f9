/*
 * Turns a value range and a few colours into a table of colour steps, and looks values up in it.
 * The property setters store a setting and notify through OnUpdateColor; the table stays as it is
 * until UpdateRange or BuildPalette is called with a range. A build fixes the range and scale,
 * settles the end colours, then fills the table with a plain, two-part or rainbow ramp, and
 * ColorOf reads it with that same range. The rainbow settings are an owned object whose changes
 * are passed on as changes of the palette.
 */
#include "visual/chart/series/Palettes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/KalMath.h"
#include "numeric/scalar/RoundEven.h"

namespace kalvo {

namespace {

// Red is the low byte and blue the third: 0x800000 splits into 0, 0, 128.
void Split(TColor C, int* Ch) {
  Ch[0] = C & 0xFF;
  Ch[1] = (C >> 8) & 0xFF;
  Ch[2] = (C >> 16) & 0xFF;
}

// Both balance setters call this before clamping: std::clamp lets NaN through, and a stored NaN
// would compare unequal to every later value.
void CheckFinite(float Value, const char* Setter) {
  if (!std::isfinite(Value)) RaiseKalvoError(std::string(Setter) + ": IsNanInf(Value) = true!");
}

}  // namespace

TColor BaseColorValue(TBaseColor C) {
  switch (C) {
    case bcRed: return 0x0000FF;
    case bcGreen: return 0x00FF00;
    case bcBlue: return 0xFF0000;
  }
  return 0;
}

// ---- TRainbowSettings ----

void TRainbowSettings::DeclareProperties(TPropertyBuilder<TRainbowSettings>& P) {
  P.Bool("BottomToMid", &TRainbowSettings::BottomToMid, &TRainbowSettings::SetBottomToMid, false);
  P.Bool("MidToTop", &TRainbowSettings::MidToTop, &TRainbowSettings::SetMidToTop, false);
  P.Bool("BottomToTop", &TRainbowSettings::BottomToTop, &TRainbowSettings::SetBottomToTop, false);
  P.Enum("TopColor", &TRainbowSettings::TopColor, &TRainbowSettings::SetTopColor, bcRed);
  P.Enum("MidColor", &TRainbowSettings::MidColor, &TRainbowSettings::SetMidColor, bcGreen);
  P.Enum("BottomColor", &TRainbowSettings::BottomColor, &TRainbowSettings::SetBottomColor, bcBlue);
}

// OnChange is not copied, so the target keeps reporting to its own listener, which is told even
// when no field differed.
void TRainbowSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TRainbowSettings*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FBottomToMid = s->FBottomToMid;
  FMidToTop = s->FMidToTop;
  FBottomToTop = s->FBottomToTop;
  FTopColor = s->FTopColor;
  FMidColor = s->FMidColor;
  FBottomColor = s->FBottomColor;
  Changed();
}

void TRainbowSettings::Changed() {
  if (OnChange) OnChange(this);
}

#define KALVO_RAINBOW_SETTER(Name, Type, Field) \
  void TRainbowSettings::Set##Name(Type Value) { \
    if (Field == Value) return;                   \
    Field = Value;                                \
    Changed();                                    \
  }
KALVO_RAINBOW_SETTER(BottomToMid, bool, FBottomToMid)
KALVO_RAINBOW_SETTER(MidToTop, bool, FMidToTop)
KALVO_RAINBOW_SETTER(BottomToTop, bool, FBottomToTop)
KALVO_RAINBOW_SETTER(TopColor, TBaseColor, FTopColor)
KALVO_RAINBOW_SETTER(MidColor, TBaseColor, FMidColor)
KALVO_RAINBOW_SETTER(BottomColor, TBaseColor, FBottomColor)
#undef KALVO_RAINBOW_SETTER

void TRainbowSettings::Reset() {
  // The fields are written directly, not through the setters, so the listener hears of one change
  // and not of up to six.
  FBottomToMid = FMidToTop = FBottomToTop = false;
  FTopColor = bcRed;
  FMidColor = bcGreen;
  FBottomColor = bcBlue;
  Changed();
}

// ---- TColorPalette ----

TColorPalette::TColorPalette()
    : FRainbow(std::make_unique<TRainbowSettings>()),
      FMin(std::numeric_limits<float>::infinity()),
      FMax(-std::numeric_limits<float>::infinity()) {
  FRainbow->OnChange = [this](TObject* Sender) { Changed(Sender); };
}

void TColorPalette::DeclareProperties(TPropertyBuilder<TColorPalette>& P) {
  P.Int("MidColor", &TColorPalette::MidColor, &TColorPalette::SetMidColor, clNone);
  P.Int("TopColor", &TColorPalette::TopColor, &TColorPalette::SetTopColor, 0x800000);
  P.Int("BottomColor", &TColorPalette::BottomColor, &TColorPalette::SetBottomColor, clWhite);
  P.Int("PaletteSteps", &TColorPalette::PaletteSteps, &TColorPalette::SetPaletteSteps, 51);
  P.Enum("PaletteStyle", &TColorPalette::PaletteStyle, &TColorPalette::SetPaletteStyle, palRange);
  P.Single("ColorBalance", &TColorPalette::ColorBalance, &TColorPalette::SetColorBalance);
  P.Single("ColorBalanceMid", &TColorPalette::ColorBalanceMid, &TColorPalette::SetColorBalanceMid);
  P.Bool("SharpContrast", &TColorPalette::SharpContrast, &TColorPalette::SetSharpContrast);
  P.Int("TopClipOffColor", &TColorPalette::TopClipOffColor, &TColorPalette::SetTopClipOffColor);
  P.Int("BottomClipOffColor", &TColorPalette::BottomClipOffColor, &TColorPalette::SetBottomClipOffColor);
  P.Object("Rainbow", &TColorPalette::Rainbow);
  P.Bool("UseMidColor", &TColorPalette::UseMidColor, &TColorPalette::SetUseMidColor);
}

// The range and the table are not copied, so the new settings reach the colours with the next
// build. The rainbow comes last because its notification must find the other fields already in
// place.
void TColorPalette::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColorPalette*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FMidColor = s->FMidColor;
  FTopColor = s->FTopColor;
  FBottomColor = s->FBottomColor;
  FPaletteSteps = s->FPaletteSteps;
  FPaletteStyle = s->FPaletteStyle;
  FPaletteScale = s->FPaletteScale;
  FColorBalance = s->FColorBalance;
  FColorBalanceMid = s->FColorBalanceMid;
  FSharpContrast = s->FSharpContrast;
  FTopClipOffColor = s->FTopClipOffColor;
  FBottomClipOffColor = s->FBottomClipOffColor;
  FUseMidColor = s->FUseMidColor;
  FRainbow->Assign(s->FRainbow.get());  // notifies
}

void TColorPalette::Changed(TObject* Sender) {
  if (OnUpdateColor) OnUpdateColor(Sender);
}

void TColorPalette::SetMidColor(TColor Value) {
  if (FMidColor == Value) return;
  FMidColor = Value;
  // No middle colour: as clearing UseMidColor, the rainbow's half segments go too.
  if (Value == clNone) StopMidColor();
  else FUseMidColor = true;
  Changed();
}

// Leaves the notifying to its callers, SetMidColor and SetUseMidColor, which call Changed once
// everything is consistent.
void TColorPalette::StopMidColor() {
  FUseMidColor = false;
  FMidColor = clNone;
  // Quietly: one notification for the whole change.
  TNotifyEvent keep = std::move(FRainbow->OnChange);
  // A moved-from callback may still hold a target, so it is emptied explicitly before the two
  // setters run.
  FRainbow->OnChange = nullptr;
  FRainbow->SetMidToTop(false);
  FRainbow->SetBottomToMid(false);
  FRainbow->OnChange = std::move(keep);
}

#define KALVO_PALETTE_SETTER(Name, Type, Field) \
  void TColorPalette::Set##Name(Type Value) {     \
    if (Field == Value) return;                   \
    Field = Value;                                \
    Changed();                                    \
  }
KALVO_PALETTE_SETTER(TopColor, TColor, FTopColor)
KALVO_PALETTE_SETTER(BottomColor, TColor, FBottomColor)
KALVO_PALETTE_SETTER(PaletteSteps, int, FPaletteSteps)
KALVO_PALETTE_SETTER(PaletteStyle, TGridPaletteStyle, FPaletteStyle)
KALVO_PALETTE_SETTER(SharpContrast, bool, FSharpContrast)
KALVO_PALETTE_SETTER(TopClipOffColor, TColor, FTopClipOffColor)
KALVO_PALETTE_SETTER(BottomClipOffColor, TColor, FBottomClipOffColor)
#undef KALVO_PALETTE_SETTER

void TColorPalette::SetPaletteScale(TPaletteScale Value) {
  if (FPaletteScale == Value) return;
  FPaletteScale = Value;
  // Peak hold begins with an empty range (Min above Max), so the first update takes over its
  // data's extremes unchanged.
  if (Value == ppsPeakHold) {
    FMin = std::numeric_limits<float>::infinity();
    FMax = -std::numeric_limits<float>::infinity();
  }
  Changed();
}

void TColorPalette::SetColorBalance(float Value) {
  CheckFinite(Value, "TColorPalette.SetColorBalance");
  // The limit just short of ±1 keeps BalanceRange from closing the range: for 0 … 10 and 0.99999
  // the minimum rises to about 9.9999, not 10.
  Value = std::clamp(Value, -0.99999f, 0.99999f);
  if (FColorBalance == Value) return;
  FColorBalance = Value;
  // A new balance puts the scale mode back to automatic, ending a peak hold or a fixed scale.
  FPaletteScale = ppsAuto;
  Changed();
}

// Shifts the middle of the two-part and rainbow ramps. The lower part gets the share Value / 2 +
// 0.5 of range and steps: 0 gives one half, 0.5 three quarters.
void TColorPalette::SetColorBalanceMid(float Value) {
  CheckFinite(Value, "TColorPalette.SetColorBalanceMid");
  Value = std::clamp(Value, -0.99999f, 0.99999f);
  if (FColorBalanceMid == Value) return;
  FColorBalanceMid = Value;
  FPaletteScale = ppsAuto;
  Changed();
}

void TColorPalette::SetUseMidColor(bool Value) {
  if (FUseMidColor == Value) return;
  if (Value) FUseMidColor = true;
  else StopMidColor();
  Changed();
}

void TColorPalette::SetRange(float Max, float Min) {
  FMax = Max;
  FMin = Min;
  FRange = Max - Min;
  // A zero range gets scale 0 and not a division by zero; ColorOf then finds position 0, the first
  // entry, for any finite value.
  FScale = FRange != 0 ? 1 / FRange : FRange;
}

// Also restarts a running peak hold, since UpdateRange merges new extremes with FMin and FMax.
void TColorPalette::ResetRange() {
  FMin = std::numeric_limits<float>::infinity();
  FMax = -std::numeric_limits<float>::infinity();
  Changed();
}

// Rebuilds the table for new data extremes, except that a custom style or scale mode ppsNone keeps
// table and range. Peak hold only widens: after 0 … 10, data of 2 … 12 gives 0 … 12.
void TColorPalette::UpdateRange(float Max, float Min) {
  if (FPaletteStyle == palCustom) return;
  switch (FPaletteScale) {
    case ppsAuto: break;
    case ppsPeakHold:
      Max = std::max(Max, FMax);
      Min = std::min(Min, FMin);
      break;
    case ppsNone: return;
  }
  BuildPalette(FBottomColor, FTopColor, FPaletteSteps, Max, Min, FMidColor);
}

// A positive balance raises the minimum, a negative one lowers the maximum. For 0 … 10, a balance
// of 0.5 gives 5 … 10 and −0.5 gives 0 … 5.
void TColorPalette::BalanceRange(float& Max, float& Min) const {
  const float r = Max - Min;
  if (FColorBalance > 0) Min = Min + FColorBalance * r;
  else if (FColorBalance < 0) Max = Max + FColorBalance * r;
}

void TColorPalette::SwapColors() {
  const TColor b = FBottomColor;
  SetBottomColor(FTopColor);
  SetTopColor(b);
}

// Rainbow flags replace the given colours by base colours here, whichever ramp BuildPalette then
// picks; the arguments count only for ends that no flag covers.
void TColorPalette::SetColors(TColor Bottom, TColor Top, TColor Mid) {
  const TRainbowSettings& r = *FRainbow;
  if (r.BottomToMid()) {
    Bottom = BaseColorValue(r.BottomColor());
    Mid = BaseColorValue(r.MidColor());
  }
  if (r.MidToTop()) {
    Mid = BaseColorValue(r.MidColor());
    Top = BaseColorValue(r.TopColor());
  }
  if (r.BottomToTop()) {
    Bottom = BaseColorValue(r.BottomColor());
    Top = BaseColorValue(r.TopColor());
  }
  Split(Bottom, FCh.Bottom);
  Split(Top, FCh.Top);
  if (Mid != clNone) Split(Mid, FCh.Mid);
  else std::fill(std::begin(FCh.Mid), std::end(FCh.Mid), 0);
  for (int c = 0; c < 3; ++c) {
    if (FUseMidColor) {
      FCh.Lower[c] = FCh.Mid[c] - FCh.Bottom[c];
      FCh.Upper[c] = FCh.Top[c] - FCh.Mid[c];
    } else {
      FCh.Lower[c] = FCh.Upper[c] = FCh.Top[c] - FCh.Bottom[c];
    }
  }
}

void TColorPalette::SetEntry(int Index, double Value, int R, int G, int B) {
  // A rainbow between equal base colours sums two full channels: saturate.
  TPaletteEntry& e = FTable[static_cast<size_t>(Index)];
  e.Value = Value;
  e.R = static_cast<uint8_t>(std::clamp(R, 0, 255));
  e.G = static_cast<uint8_t>(std::clamp(G, 0, 255));
  e.B = static_cast<uint8_t>(std::clamp(B, 0, 255));
  e.Color = e.R | (e.G << 8) | (e.B << 16);
}

// Fills Count entries from Start in two halves. With Count 5, k is 2 (2.5 rounds to even): entries
// 0 and 1 run from C2 to the full sum, entries 2 to 4 from the full sum down to C1. The two
// entries that meet in the middle share colour and value. From blue to red this passes through
// magenta.
void TColorPalette::BuildRainbowSegment(int Start, int Count, const int* C1, const int* C2, double Span,
                                        double StartValue) {
  // C2 at the start, C1 + C2 in the middle, C1 at the end.
  const int k = RoundEvenInt(Count * 0.5);
  int ch[3];
  for (int w = 0; w < k; ++w) {
    const double f = k < 2 ? 0 : double(w) / (k - 1);
    for (int c = 0; c < 3; ++c) ch[c] = C2[c] + RoundEvenInt(f * C1[c]);
    SetEntry(Start + w, StartValue + (k < 2 ? 0 : w * ((Span / 2) / (k - 1))), ch[0], ch[1], ch[2]);
  }
  const int n = Count - k;
  for (int a = k; a < Count; ++a) {
    // A half with a single entry has no interval to divide, so its fraction and value offset are
    // 0.
    const double f = k + 1 >= Count ? 0 : double(Count - a - 1) / (n - 1);
    for (int c = 0; c < 3; ++c) ch[c] = C1[c] + RoundEvenInt(f * C2[c]);
    SetEntry(Start + a, StartValue + Span / 2 + (k + 1 >= Count ? 0 : (a - k) * ((Span / 2) / (n - 1))), ch[0],
             ch[1], ch[2]);
  }
}

// The same rise and fall as BuildRainbowSegment over the whole table, but with the turning point
// moved by FColorBalanceMid. With 51 steps and balance 0, b is 26 (25.5 rounds to even), so
// entries 0 to 25 rise and 26 to 50 fall.
void TColorPalette::BuildRainbowTable() {
  const int steps = static_cast<int>(FTable.size());
  const double a = static_cast<float>(FColorBalanceMid / 2 + 0.5f);
  const int b = RoundEvenInt(steps * a);
  int ch[3];
  for (int e = 0; e < b; ++e) {
    const double f = b < 2 ? 0 : double(e) / (b - 1);
    for (int c = 0; c < 3; ++c) ch[c] = FCh.Bottom[c] + RoundEvenInt(f * FCh.Top[c]);
    SetEntry(e, FMin + (b < 2 ? 0 : e * (a * FRange / (b - 1))), ch[0], ch[1], ch[2]);
  }
  for (int j = b; j < steps; ++j) {
    const bool flat = b + 1 >= steps;
    const double f = flat ? 0 : double(steps - j - 1) / (steps - b - 1);
    for (int c = 0; c < 3; ++c) ch[c] = FCh.Top[c] + RoundEvenInt(f * FCh.Bottom[c]);
    SetEntry(j, FMin + a * FRange + (flat ? 0 : (j - b) * ((1 - a) * FRange / (steps - b - 1))), ch[0], ch[1], ch[2]);
  }
}

void TColorPalette::BuildPalette(TColor Bottom, TColor Top, int Steps, float Max, float Min, TColor Mid) {
  // Returning before SetRange keeps the previous range and table when an extreme is NaN or
  // infinite.
  if (!std::isfinite(Max) || !std::isfinite(Min)) return;
  SetRange(Max, Min);
  SetColors(Bottom, Top, Mid);
  // The new range is already in force here, while the table stays that of the last build.
  if (FRange <= 0) return;
  // Fewer than two steps would divide by zero below; one entry at the bottom is what is left.
  Steps = std::max(Steps, 1);
  // The corrected count is stored back because ColorOf scales by FPaletteSteps and must agree with
  // the table's size.
  FPaletteSteps = Steps;
  FTable.assign(static_cast<size_t>(Steps), TPaletteEntry{});
  const double range = FRange, lo = FMin;
  int ch[3];
  if (FUseMidColor) {
    // The middle colour sits at share g of the range. With 51 steps and g = 0.5, h is 26: entry 25
    // ends the lower part and entry 26 starts the upper one, both with the middle colour and the
    // same value.
    const double g = static_cast<float>(FColorBalanceMid / 2 + 0.5f);
    const int h = std::clamp(RoundEvenInt(Steps * g), 0, Steps);
    if (FRainbow->BottomToMid()) {
      BuildRainbowSegment(0, h, FCh.Mid, FCh.Bottom, g * range, lo);
    } else {
      for (int o = 0; o < h; ++o) {
        const double f = h < 2 ? 0 : double(o) / (h - 1);
        for (int c = 0; c < 3; ++c) ch[c] = FCh.Bottom[c] + RoundEvenInt(f * (FCh.Mid[c] - FCh.Bottom[c]));
        SetEntry(o, lo + (h < 2 ? 0 : o * (g * range / (h - 1))), ch[0], ch[1], ch[2]);
      }
    }
    const int n = Steps - h;
    if (FRainbow->MidToTop()) {
      BuildRainbowSegment(h, n, FCh.Top, FCh.Mid, (1 - g) * range, lo + g * range);
    } else {
      for (int u = h; u < Steps; ++u) {
        const double f = n < 2 ? 0 : double(u - h) / (n - 1);
        for (int c = 0; c < 3; ++c) ch[c] = FCh.Mid[c] + RoundEvenInt(f * (FCh.Top[c] - FCh.Mid[c]));
        SetEntry(u, lo + g * range + (n < 2 ? 0 : (u - h) * ((1 - g) * range / (n - 1))), ch[0], ch[1], ch[2]);
      }
    }
  } else if (FRainbow->BottomToTop()) {
    BuildRainbowTable();
  } else {
    for (int l = 0; l < Steps; ++l) {
      const double f = Steps < 2 ? 0 : double(l) / (Steps - 1);
      for (int c = 0; c < 3; ++c) ch[c] = FCh.Bottom[c] + RoundEvenInt(f * (FCh.Top[c] - FCh.Bottom[c]));
      SetEntry(l, lo + (Steps < 2 ? 0 : l * range / (Steps - 1)), ch[0], ch[1], ch[2]);
    }
  }
  // Written after the ramp so that they override it, and only in Color; R, G and B keep the ramp's
  // channels. In a table of one entry the top colour wins.
  if (FBottomClipOffColor != clNone) FTable.front().Color = FBottomClipOffColor;
  if (FTopClipOffColor != clNone) FTable.back().Color = FTopClipOffColor;
}

TColor TColorPalette::ColorOf(double Value) const {
  if (FTable.empty()) return clWhite;
  // The range is spread over FPaletteSteps positions, one more than the last index. With 51 steps
  // over 0 … 1, the value 0.5 gives 25.5 and rounds to entry 26, and values from 50/51 upwards
  // take the last entry.
  const double p = (Value - FMin) * FScale * FPaletteSteps;
  if (std::isnan(p)) return FTable.front().Color;
  const int last = static_cast<int>(FTable.size()) - 1;
  // Both ends are compared before rounding, so an infinite or huge position never reaches the
  // conversion to int.
  const int i = p <= 0 ? 0 : p >= last ? last : RoundEvenInt(p);
  return FTable[static_cast<size_t>(std::clamp(i, 0, last))].Color;
}

}  // namespace kalvo
