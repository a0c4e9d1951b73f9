// The recorder state: its defaults, its stream (slot list first, then the component stream with
// its declared defaults) and the derived rates and times.
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "recorder/app/AppConfigVantrel.h"

namespace kalvo::test {
namespace {

TEST(RecorderAppStateTest, FreshStateSurvivesSaveAndLoadWithItsSlots) {
  TRecorderAppState fresh(nullptr);
  // Two slots, one of them named, give the load something to rebuild in a state whose own slot
  // list was never touched.
  fresh.SlotList()->SetCount(2);
  fresh.SlotList()->Items(1)->SetName("right");
  TMemoryStream s;
  fresh.SaveToStream(s);

  // The slot list comes first: a count of 2, then two 968-byte records.
  s.SetPosition(0);
  int32_t count = 0;
  s.ReadBuffer(&count, 4);
  EXPECT_EQ(count, 2);

  // A state full of other values takes back every value of the table.
  TRecorderAppState other(nullptr);
  // Several of these, such as the right offset, the device, the attenuation and the channel count,
  // have defaults that the stream leaves out. Applying only what the stream holds would keep the
  // values set here, so the load must put the defaults back itself.
  other.SetRightChannelScale(3);
  other.SetRightChannelOffset(7);
  other.SetStoreEnergy(false);
  other.SetRawBufferLength(1);
  other.SetSamplingFrequency(8000);
  other.SetDynamics(24);
  other.SetDisplayUpdateFreq(2);
  other.SetSpectrogramSliceCount(3);
  other.SetRecordingDevice(4);
  other.SetZoomSpectrumEnabled(true);
  other.SetZoomSpectrumStart(100);
  other.SetZoomSpectrumAtt(60);
  other.SetChannelCount(1);
  // The count was read above, which left the position at 4; loading starts at the current position
  // and expects the slot list first.
  s.SetPosition(0);
  other.LoadFromStream(s);
  // Ending exactly at the end shows that the slot records and the component stream were both read
  // in full, with nothing left over.
  EXPECT_EQ(s.Position(), s.Size());
  // Fatal on a mismatch, because the next line reads item 1.
  ASSERT_EQ(other.SlotList()->Count(), 2);
  EXPECT_EQ(other.SlotList()->Items(1)->Name(), "right");

  // Every value is widened to double so that one loop can compare them, with booleans as 1 and 0.
  // Exact comparison works because the expected values are whole numbers or 0.5, which floating
  // point holds exactly.
  const struct {
    const char* Name;
    double Got, Want;
  } values[] = {
      {"RightChannelScale", other.RightChannelScale(), 1.0},   {"LeftChannelScale", other.LeftChannelScale(), 1.0},
      {"RightChannelOffset", other.RightChannelOffset(), 0},   {"LeftChannelOffset", other.LeftChannelOffset(), 0},
      {"StoreRawSignal", other.StoreRawSignal(), 1},           {"StoreEnvelope", other.StoreEnvelope(), 1},
      {"StoreEnergy", other.StoreEnergy(), 1},                 {"RawBufferLength", double(other.RawBufferLength()), 8000},
      {"EnvelopeBufferLength", double(other.EnvelopeBufferLength()), 2000},
      {"EnergyBufferLength", double(other.EnergyBufferLength()), 2000},
      {"SamplingFrequency", double(other.SamplingFrequency()), 44100}, {"Dynamics", double(other.Dynamics()), 16},
      {"DisplayUpdateFreq", other.DisplayUpdateFreq(), 10},    {"WaterfallSliceCount", double(other.WaterfallSliceCount()), 8},
      {"WaterfallSliceFrequency", other.WaterfallSliceFrequency(), 0.5},
      {"SpectrogramScreenUpdateFrequency", other.SpectrogramScreenUpdateFrequency(), 1},
      {"SpectrogramSliceCount", double(other.SpectrogramSliceCount()), 100},
      {"SpectrogramSliceFrequency", other.SpectrogramSliceFrequency(), 20},
      {"RecordingDevice", double(other.RecordingDevice()), -1}, {"ZoomSpectrumEnabled", other.ZoomSpectrumEnabled(), 0},
      {"ZoomSpectrumStart", other.ZoomSpectrumStart(), 0},     {"ZoomSpectrumStop", other.ZoomSpectrumStop(), 4000},
      {"ZoomSpectrumResolution", other.ZoomSpectrumResolution(), 1},
      {"ZoomSpectrumAtt", double(other.ZoomSpectrumAtt()), 120},
      {"ZoomSpectrumExtResolution", other.ZoomSpectrumExtResolution(), 0},
      {"ChannelCount", double(other.ChannelCount()), 2},
  };
  for (const auto& v : values) EXPECT_EQ(v.Got, v.Want) << v.Name;
}

TEST(RecorderAppStateTest, ValuesAtTheirStreamDefaultsAreLeftOutAndComeBackOnLoad) {
  TRecorderAppState fresh(nullptr);
  TMemoryStream s;
  fresh.SaveToStream(s);
  // The size is passed because the stream is binary: a zero byte would otherwise end the string
  // before the property names searched for below.
  const std::string bytes(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
  for (const char* absent : {"RecordingDevice", "ZoomSpectrumAtt", "ChannelCount", "RightChannelOffset",
                             "LeftChannelOffset", "ZoomSpectrumStart", "LastRecordingLocation"})
    EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
  // These names are written although the fresh state was never changed, so being untouched is not
  // enough for a value to be left out.
  for (const char* present : {"RawBufferLength", "SamplingFrequency", "StoreRawSignal", "ZoomSpectrumStop"})
    EXPECT_NE(bytes.find(present), std::string::npos) << present;

  // A location kept while the file holds none.
  TRecorderAppState mono(nullptr);
  // The stream names neither of these two values, yet they end differently: the channel count
  // returns to its default of 2, while the location keeps what was set before the load.
  mono.SetChannelCount(1);
  mono.SetLastRecordingLocation("/data/takes/");
  s.SetPosition(0);
  mono.LoadFromStream(s);
  EXPECT_EQ(mono.ChannelCount(), 2);
  EXPECT_EQ(mono.LastRecordingLocation(), "/data/takes/");
}

TEST(RecorderAppStateTest, DerivedRatesAndTimes) {
  TRecorderAppState s(nullptr);
  // The block length is the rate divided by 30 for the envelope and by 40 for the energy, rounded
  // up to a power of two: 44100 gives 1470 and 1102, and both become 2048.
  EXPECT_NEAR(s.EnvBufferFS(), 44100.0 / 2048, 1e-4);
  EXPECT_NEAR(s.EnergyBufferFS(), 44100.0 / 2048, 1e-4);
  EXPECT_NEAR(s.RawBufferTime(), 8000.0 / 44100, 1e-6);
  EXPECT_NEAR(s.EnvBufferTime(), 2000 / (44100.0 / 2048), 1e-3);
  // With the zoom spectrum on, the raw buffer time no longer follows from 8000 samples at 44100
  // Hz, about 0.18, and becomes 1.
  s.SetZoomSpectrumEnabled(true);
  EXPECT_FLOAT_EQ(s.RawBufferTime(), 1.0f);
  // 8000 div 30 = 266 rounds up to 512, not 8000 / 266; 8000 div 40 = 200 to 256.
  s.SetSamplingFrequency(8000);
  // 8000 / 512 is 15.625 and 8000 / 256 is 31.25, so at this rate the two outputs differ.
  EXPECT_FLOAT_EQ(s.EnvBufferFS(), 15.625f);
  EXPECT_FLOAT_EQ(s.EnergyBufferFS(), 31.25f);
  // 100 values at 31.25 per second last 3.2 seconds.
  s.SetEnergyBufferLength(100);
  EXPECT_FLOAT_EQ(s.EnergyBufferTime(), 3.2f);
}

}  // namespace
}  // namespace kalvo::test
