// What the tests of the cross-spectrum charts share: a two-channel file whose second channel is
// the first through a known second-order low-pass (noise filtered by sox with the coefficients of
// tests/data/cross_iir.txt), two slots on it (channel 0 against 1, channel 1 against 0), their
// cross spectra computed by the processing holder, and the form bound to them as the main form
// binds it.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {

/// The filter's reference response at one frequency.
struct TFilterPoint {
  double Freq, Magnitude, PhaseDeg;
};

/// Coefficients (first line) and response (the rest) of tests/data/cross_iir.txt.
struct TFilterReference {
  TFilterReference() {
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/cross_iir.txt");
    std::string line;
    std::getline(in, Coefficients);
    TFilterPoint p;
    while (in >> p.Freq >> p.Magnitude >> p.PhaseDeg) Points.push_back(p);
  }
  std::string Coefficients;
  std::vector<TFilterPoint> Points;
};

class TCrossChartsSetup {
public:
  static constexpr int kFrame = 1024;

  TCrossChartsSetup() {
    RunSox(Dir.Path, "-n -r 8000 -c 1 -b 32 -e floating-point x.wav synth 8 whitenoise vol 0.5");
    RunSox(Dir.Path, "x.wav y.wav biquad " + Reference.Coefficients);
    RunSox(Dir.Path, "-M x.wav y.wav pair.wav");
    Slots.SetCount(2);
    for (int k = 0; k < 2; ++k) {
      TSlotItem* s = Slots.Items(k);
      s->SetFileName((Dir.Path / "pair.wav").string());
      s->SetName("pair#" + std::to_string(k));
      s->SetChannel(k);
      s->SetFrameLength(kFrame);
      s->SetOverlappingPercent(50);
      s->SetHasValidData(true);
      Slots.ListedSlots().push_back(k);
    }
    Slots.SetSelectedIndex(0);
    Holder.SetSlotList(&Slots);
    Holder.SetProgressPanel(&Panel);
    for (int k = 0; k < 2; ++k) {
      Holder.ComputeCrossSpectrum(k);
      Holder.CrossSpectrumThread().WaitFor();
    }
    Form = std::make_unique<TCrossSpectrumChartsForm>();
    Form->SetSlotList(&Slots);
    Form->SetOnGetSlotAnalysis([this](int Slot, bool Spectrum) -> TAnalysis* {
      if (Slot < 0 || !Spectrum) return nullptr;
      return Holder.CrossSpectrumList()->GetItems(Slot);
    });
  }
  ~TCrossChartsSetup() { Form.reset(); }

  bool App = (QtApp(), true);  // before any widget
  TFilterReference Reference;
  TTempFolder Dir;
  TSlotList Slots;
  TProcessing Holder{0};
  TKalPositionPanel Panel;
  TTestHost Host;
  std::unique_ptr<TCrossSpectrumChartsForm> Form;
};

}  // namespace kalvo::test
