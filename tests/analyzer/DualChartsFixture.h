// A host for the dual-channel chart form: a window that docks the form's panels, a slot list
// whose slots hold valid data, and per slot a sampled sine and its spectrum that the host hands
// the form.
#pragma once

#include <QStackedWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "analyzer/chartforms/DualChChartsForm.h"
#include "analyzer/slots/Slots.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/tools/Signal.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo::test {

class TTestHost : public TViewHost {
public:
  TTestHost() { Area.resize(930, 420); }  // the main window's view area at its design size, a little taller
  void DockViewPanel(QWidget* Panel) override {
    if (Area.indexOf(Panel) < 0) Area.addWidget(Panel);
    Area.setCurrentWidget(Panel);
    ++Docks;
  }
  QStackedWidget Area;
  int Docks = 0;
};

/// Slots 0..N-1 with data, each with a signal (a sine of 50·(slot+1) Hz at 1 kHz, 512 samples,
/// amplitude slot+1) and its spectrum analyzer.
class TDualChartsFixture {
public:
  explicit TDualChartsFixture(int N = 3) {
    Slots.SetCount(N);
    for (int k = 0; k < N; ++k) {
      TSlotItem* s = Slots.Items(k);
      s->SetName("Slot" + std::to_string(k));
      s->SetFileName("/data/run" + std::to_string(k) + ".wav");
      s->SetHasValidData(true);
      Slots.ListedSlots().push_back(k);
      auto sig = std::make_unique<TSignal>(nullptr);
      sig->SetSamplingFrequency(1000);
      sig->Data()->Size(512);
      for (int i = 0; i < 512; ++i)
        sig->Data()->Values()[i] = float((k + 1) * std::sin(2 * M_PI * 50 * (k + 1) * i / 1000.0));
      auto spectrum = std::make_unique<TSpectrumAnalyzer>(nullptr);
      spectrum->SetInput(sig.get());
      spectrum->Update();
      Signals.push_back(std::move(sig));
      Spectra.push_back(std::move(spectrum));
    }
    Slots.SetSelectedIndex(0);
    Form = std::make_unique<TDualChChartsForm>();
    Form->SetSlotList(&Slots);
    Form->SetOnGetSlotAnalysis([this](int Slot, bool Spectrum) -> TAnalysis* {
      ++Asked;
      if (Slot < 0 || Slot >= int(Signals.size()) || Missing == Slot) return nullptr;
      if (Spectrum) return Spectra[size_t(Slot)].get();
      return Signals[size_t(Slot)].get();
    });
  }
  ~TDualChartsFixture() { Form.reset(); }

  // The application object before any widget.
  struct TApp {
    TApp() { QtApp(); }
  } App;
  // Declared first, freed last: the charts' items unlink from these when the form goes.
  std::vector<std::unique_ptr<TSignal>> Signals;
  std::vector<std::unique_ptr<TSpectrumAnalyzer>> Spectra;
  TSlotList Slots;
  TTestHost Host;
  std::unique_ptr<TDualChChartsForm> Form;
  int Asked = 0;
  /// A slot the host has nothing for (-1: none).
  int Missing = -1;
};

}  // namespace kalvo::test
