// The class registry that component streams name classes by, the list class of every component
// kind, and the published properties that streams and scripts reach by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/ComponentStream.h"
#include "signal/SignalAnalysis.h"
#include "signal/SignalProcessing.h"
#include "signalio/SignalRead.h"
#include "signalio/browse/SignalBrowse.h"
#include "signalio/sound/AudioSignal.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo::test {
namespace {

// Every class a component stream may name, by the unit that registers it.
const char* const kRegistered[] = {
    // framework
    "TSignal", "TSignalList", "TSpectrum", "TSpectrumItem", "TSignalItem", "TSpectrumCollection", "TSignalCollection",
    // files
    "TSignalRead", "TSignalWrite", "TSignalBrowse", "TSignalReadList", "TSignalWriteList", "TSignalBrowseList",
    // processing
    "TSignalToComplex", "TSignalIncBuffer", "TSignalDecBuffer", "TSignalDecimator", "TSignalInterpolator", "TSignalMux",
    "TSignalDemux", "TSignalGenerator", "TSignalFilter", "TSignalDemodulator", "TSignalModulator",
    "TSignalRateConverter", "TBandlimitedInterpolator", "TSignalBuffer", "TSignalStoreBuffer",
    "TSignalEnvelopeDetector", "TSignalBandpass", "TSignalVariableRateConverter", "TSignalToComplexList",
    "TSignalIncBufferList", "TSignalDecBufferList", "TSignalDecimatorList", "TSignalInterpolatorList", "TSignalMuxList",
    "TSignalDemuxList", "TSignalGeneratorList", "TSignalFilterList", "TSignalDemodulatorList", "TSignalModulatorList",
    "TSignalRateConverterList", "TBandlimitedInterpolatorList", "TSignalBufferList", "TSignalStoreBufferList",
    "TSignalEnvelopeDetectorList", "TSignalBandpassList", "TSignalVariableRateConverterList",
    // analysis
    "TSpectrumAnalyzer", "TOscilan", "TCrossSpectrumAnalyzer", "TBiSpectrumAnalyzer", "TSpectrumAnalyzerList",
    "TOscilanList", "TCrossSpectrumAnalyzerList", "TBiSpectrumAnalyzerList",
    // sound card
    "TSignalIn", "TSignalOut", "TSignalInList", "TSignalOutList"};

// A stream that names a registered component class reads back as a component of that class.
TEST(ClassRegistry, EveryRegisteredComponentStreamsByItsName) {
  TComponent owner(nullptr);
  for (const char* name : kRegistered) {
    SCOPED_TRACE(name);
    const TClassInfo* cls = GetClass(name);
    ASSERT_NE(cls, nullptr);
    if (!cls->CanCreateComponent()) continue;  // connector items and their collections
    std::unique_ptr<TComponent> made(cls->CreateComponent(nullptr));
    TMemoryStream s;
    WriteComponent(s, made.get());
    s.SetPosition(0);
    TComponent* read = ReadComponent(s, nullptr, &owner);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ClassName(), name);
  }
}

// Each list creates items of its own kind and hands them out typed.
TEST(ClassRegistry, ListsCreateTheirOwnKindOfItem) {
  auto check = [](auto& List, const std::string& ItemClass) {
    SCOPED_TRACE(List.ClassName());
    List.SetCount(2);
    ASSERT_EQ(List.GetCount(), 2);
    auto* item = List.GetItems(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ClassName(), ItemClass);
  };
  TSignalDecimatorList decimators(nullptr);
  TSignalInterpolatorList interpolators(nullptr);
  TSignalDemodulatorList demodulators(nullptr);
  TSignalModulatorList modulators(nullptr);
  TSignalBandpassList bandpasses(nullptr);
  TSignalRateConverterList converters(nullptr);
  TSignalVariableRateConverterList variableConverters(nullptr);
  TBandlimitedInterpolatorList bandlimited(nullptr);
  TSignalEnvelopeDetectorList detectors(nullptr);
  TSpectrumAnalyzerList analyzers(nullptr);
  TSpectrogramList spectrograms(nullptr);
  TSignalBrowseList browsers(nullptr);
  check(decimators, "TSignalDecimator");
  check(interpolators, "TSignalInterpolator");
  check(demodulators, "TSignalDemodulator");
  check(modulators, "TSignalModulator");
  check(bandpasses, "TSignalBandpass");
  check(converters, "TSignalRateConverter");
  check(variableConverters, "TSignalVariableRateConverter");
  check(bandlimited, "TBandlimitedInterpolator");
  check(detectors, "TSignalEnvelopeDetector");
  check(analyzers, "TSpectrumAnalyzer");
  check(spectrograms, "TSpectrogram");
  check(browsers, "TSignalBrowse");
}

// Properties reached by name: the analyzers' single input, the generator's resync event, and the
// statistics' limit lists (never stored: they are results).
TEST(ClassRegistry, PublishedPropertiesReachTheirObjects) {
  TSignal signal(nullptr);
  TSpectrumAnalyzer analyzer(nullptr);
  const TPropInfo* input = TSpectrumAnalyzer::StaticClass().FindProperty("Input");
  ASSERT_NE(input, nullptr);
  input->SetObj(analyzer, &signal);
  EXPECT_EQ(analyzer.Input(), &signal);
  EXPECT_EQ(input->GetObj(analyzer), &signal);

  TSpectrogram spectrogram(nullptr);
  const TPropInfo* spectrumInput = TSpectrogram::StaticClass().FindProperty("Input");
  ASSERT_NE(spectrumInput, nullptr);
  spectrumInput->SetObj(spectrogram, &analyzer);
  EXPECT_EQ(spectrogram.Input(), &analyzer);

  const TPropInfo* resync = TSignalGenerator::StaticClass().FindProperty("OnResync");
  ASSERT_NE(resync, nullptr);
  EXPECT_EQ(resync->Kind, tkMethod);

  TSpectrumStats& stats = *analyzer.Stats();
  stats.SetCalcStdDev(true);
  for (const char* name : {"StdDev", "LowerLimit", "UpperLimit"}) {
    SCOPED_TRACE(name);
    const TPropInfo* p = TSpectrumStats::StaticClass().FindProperty(name);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Kind, tkClass);
    EXPECT_NE(p->GetObj(stats), nullptr);
    EXPECT_FALSE(p->IsStored(stats));
  }
  EXPECT_EQ(TSpectrumStats::StaticClass().FindProperty("StdDev")->GetObj(stats), stats.StdDev());
}

}  // namespace
}  // namespace kalvo::test
