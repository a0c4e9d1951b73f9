// What the tests of the orbital and the simple filter views share: a host that docks their
// panels, a slot list, and signal files made by sox in a temporary folder.
#pragma once

#include <filesystem>
#include <string>

#include "analyzer/slots/Slots.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/visual/FormsFixture.h"

namespace kalvo::test {

/// Sampling frequency and tone of the files the views are tried on.
constexpr double kViewFs = 8000;
constexpr double kViewTone = 125;

/// A host, a slot list and a temporary folder with the files sox makes.
class TViewsSetup {
public:
  /// A two-channel float file of the tone at amplitude Amplitude: channel 0 the sine, channel 1
  /// the sine Phase percent of a cycle later (25: the cosine).
  std::string ToneFile(const std::string& Name, double Amplitude, int Phase) {
    RunSox(Dir.Path, "-n -r 8000 -c 2 -b 32 -e floating-point " + Name + " synth 2 sine 125 sine 125 0 " +
                         std::to_string(Phase) + " vol " + std::to_string(Amplitude));
    return (Dir.Path / Name).string();
  }
  /// Slot Slot (the list grows to hold it) on File at RecordPosition, with valid data.
  TSlotItem* PutSlot(int Slot, const std::string& File, int RecordPosition, int Channel = 0) {
    if (Slots.Count() <= Slot) Slots.SetCount(Slot + 1);
    TSlotItem* s = Slots.Items(Slot);
    s->SetFileName(File);
    s->SetName(std::filesystem::path(File).stem().string() + "#" + std::to_string(Slot));
    s->SetRecordPosition(RecordPosition);
    s->SetChannel(Channel);
    s->SetHasValidData(true);
    Slots.ListedSlots().push_back(Slot);
    return s;
  }

  TTempFolder Dir;
  TSlotList Slots;
  TTestHost Host;
};

/// Forms test with a host, a slot list and a temporary folder.
class ViewsTest : public FormsTest, public TViewsSetup {};

}  // namespace kalvo::test
