// Signals: the time parameters, the mark list and its stream, text listings and streaming.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"

namespace kalvo::test {
namespace {

// Expected values, given by position in the brace lists below. For real data Dt is 1 / Fs, T is
// the values per channel divided by Fs, BandWidth is Fs / 2 and FreqStep is 1 / T.
struct TimeParams {
  TSample Fs, T, Dt, BandWidth, FreqStep;
};

void ExpectParams(const TSignal& s, const TimeParams& p) {
  EXPECT_FLOAT_EQ(s.SamplingFrequency(), p.Fs);
  EXPECT_FLOAT_EQ(s.SamplingTime(), p.T);
  EXPECT_FLOAT_EQ(s.Dt(), p.Dt);
  EXPECT_FLOAT_EQ(s.BandWidth(), p.BandWidth);
  EXPECT_FLOAT_EQ(s.FreqStep(), p.FreqStep);
  // The two stop values are checked against the signal's own start values, so these relations are
  // tested in every state passed in.
  EXPECT_FLOAT_EQ(s.StopTime(), s.StartTime() + s.SamplingTime());
  EXPECT_FLOAT_EQ(s.StopFrequency(), s.StartFrequency() + s.BandWidth());
}

TEST(Signal, TimeParametersFollowOneRule) {
  TSignal s(nullptr);
  EXPECT_EQ(s.Length(), 128);
  EXPECT_EQ(s.ChannelCount(), 1);
  // A new signal has 128 values at a sampling frequency of 1, hence a duration of 128 and a
  // frequency step of 1/128.
  ExpectParams(s, {1, 128, 1, 0.5f, 1.0f / 128});

  s.SetLength(1000);
  s.SetSamplingFrequency(1000);
  ExpectParams(s, {1000, 1, 0.001f, 500, 1});
  s.SetChannelCount(2);  // the sampling frequency stays
  // The 1000 values are now shared by two channels, 500 each: 500 / 1000 gives 0.5 for the
  // duration, and the frequency step doubles to 2.
  ExpectParams(s, {1000, 0.5f, 0.001f, 500, 2});
  // A channel count of 0 is raised to 1, which brings back the single-channel duration.
  s.SetChannelCount(0);
  EXPECT_EQ(s.ChannelCount(), 1);
  ExpectParams(s, {1000, 1, 0.001f, 500, 1});

  // The 1000 real values are taken as pairs. The duration is 500 / 1000 = 0.5, and the bandwidth
  // is now the whole sampling frequency instead of half of it.
  s.SetComplex(true);  // 500 complex values
  EXPECT_EQ(s.Length(), 500);
  ExpectParams(s, {1000, 0.5f, 0.001f, 1000, 1});

  s.SetStartFrequency(100);
  EXPECT_FLOAT_EQ(s.StopFrequency(), 1100);

  // A zero sampling frequency is stored and changes nothing else; resizing then scales the
  // duration with the length.
  TSignal z(nullptr);
  z.SetSamplingFrequency(0);
  EXPECT_EQ(z.SamplingFrequency(), 0);
  EXPECT_FLOAT_EQ(z.SamplingTime(), 128);
  // Doubling the length takes the duration from 128 to 256. The sampling frequency is then worked
  // out again as 256 / 256 = 1, which replaces the stored 0.
  z.SetLength(256);
  EXPECT_FLOAT_EQ(z.SamplingTime(), 256);
  EXPECT_FLOAT_EQ(z.SamplingFrequency(), 1);
  // A negative frequency is treated like zero: it is stored, while Dt keeps its earlier value.
  z.SetSamplingFrequency(-5);
  EXPECT_EQ(z.SamplingFrequency(), -5);
  EXPECT_FLOAT_EQ(z.Dt(), 1);

  // No values: no duration.
  z.SetLength(0);
  EXPECT_EQ(z.SamplingTime(), 0);
  EXPECT_EQ(z.BandWidth(), 0);
}

TEST(Signal, InputParametersAreCopiedOnlyByComponentsThatUseInputs) {
  TSignal src(nullptr);
  src.SetLength(64);
  src.SetChannelCount(2);
  src.SetSamplingFrequency(48000);
  src.SetStartFrequency(10);
  TTestStep step(nullptr);
  step.SetInput(&src);
  // The parameters move during Update, which takes them over from the connected input.
  step.Update();
  EXPECT_EQ(step.ChannelCount(), 2);
  EXPECT_EQ(step.SamplingFrequency(), 48000);
  EXPECT_EQ(step.StartFrequency(), 10);

  TSignal plain(nullptr);
  // A plain TSignal accepts a connection but keeps its own defaults when updated.
  plain.SetInput(&src);
  plain.Update();
  EXPECT_EQ(plain.ChannelCount(), 1);
  EXPECT_EQ(plain.SamplingFrequency(), 1);

  TSignal copy(nullptr);
  src.Data()->Ramp();
  // This copies values and parameters directly, with no connection between the two signals. The
  // ramp counts from 0, so the last of 64 values is 63.
  CopySignalData(copy, src);
  EXPECT_EQ(copy.Length(), 64);
  EXPECT_EQ(copy.Data()->Values()[63], 63);
  EXPECT_EQ(copy.SamplingFrequency(), 48000);
}

TEST(Signal, AmplitudeRangeOfRealAndComplexData) {
  TSignal s(nullptr);
  s.Data()->SetIt(false, {3, -4, 1});
  s.UpdateAmpltRange();
  // For real data the range is signed: the minimum is -4, not the smallest magnitude.
  EXPECT_EQ(s.MaxAmplt(), 3);
  EXPECT_EQ(s.MinAmplt(), -4);
  // Complex data is measured by magnitude: (3, 4) gives 5 and (0, -1) gives 1. The list type is
  // spelled out to select the complex overload.
  s.Data()->SetIt(std::initializer_list<TCplx>{{3, 4}, {0, -1}});
  s.UpdateAmpltRange();
  EXPECT_EQ(s.MaxAmplt(), 5);
  EXPECT_EQ(s.MinAmplt(), 1);
}

TEST(MarkList, AddDeleteSortAndCopy) {
  TMarkList l;
  EXPECT_EQ(l.AddEmpty(), 0);
  EXPECT_EQ(l.GetItems(0)->Amplt, 0);
  // The fields are Freq, Amplt, Phase and Time, in that order. The two marks are chosen so that
  // each of the three sorts below reverses the list, and no check can pass on the order left by
  // the one before.
  l.Add({3, 1, 0, 2});
  l.Add({1, 3, 0, 1});
  l.Delete(5);  // past the end: nothing
  EXPECT_EQ(l.Count(), 3);
  l.Delete(0);
  l.SetSortOrder(0);
  l.Sort();
  EXPECT_EQ(l.GetItems(0)->Freq, 1);
  l.SortByAmplt();
  EXPECT_EQ(l.GetItems(0)->Amplt, 1);
  l.SortByTime();
  EXPECT_EQ(l.GetItems(0)->Time, 1);
  TMarkList c;
  c.AddEmpty();
  // The copy replaces the empty mark already in c, so the count is 2 and not 3. The marks are new
  // objects, as the pointer comparison shows.
  c.CopyFrom(l);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.GetItems(1)->Freq, 3);
  EXPECT_NE(c.GetItems(1), l.GetItems(1));
  // Reading at an index equal to the count raises, while Delete past the end is ignored.
  EXPECT_THROW(c.GetItems(2), EListError);
}

std::vector<uint8_t> Doubles(std::initializer_list<double> v) {
  std::vector<uint8_t> b(v.size() * 8);
  std::memcpy(b.data(), v.begin(), b.size());  // little-endian host
  return b;
}

TEST(MarkList, StreamIsRecordsOfFourDoubles) {
  TMarkList l;
  TMemoryStream empty;
  l.WriteToStream(empty);
  // The stream starts with a header record whose fourth double is the count, so an empty list
  // still writes 32 bytes.
  EXPECT_EQ(Bytes(empty), Doubles({0, 0, 0, 0}));

  l.Add({1.1f, -2, 3, 0.25f});
  l.Add({0, 0, 0, 1e30f});
  l.Add({5, 6, 7, 8});
  TMemoryStream s;
  l.WriteToStream(s);
  // Singles are widened when written, so the expected bytes need double{1.1f}; the literal 1.1 is
  // a different double.
  EXPECT_EQ(Bytes(s), Doubles({0, 0, 0, 3, double{1.1f}, -2, 3, 0.25, 0, 0, 0, double{1e30f}, 5, 6, 7, 8}));

  TMarkList r;
  // This mark must be gone after reading: the stream replaces the list instead of adding to it.
  r.AddEmpty();
  s.SetPosition(0);
  r.ReadFromStream(s);
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r.GetItems(0)->Freq, 1.1f);
  EXPECT_EQ(r.GetItems(1)->Time, 1e30f);
  EXPECT_EQ(r.GetItems(2)->Phase, 7);

  // Doubles become singles; a count of 2.6 reads 3 records.
  TMemoryStream d;
  const auto b = Doubles({0, 0, 0, 2.6, 0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e300});
  d.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  // Repeats the first mark as a fourth record. With 2.6 rounded to 3 it must stay unread, so the
  // last mark is the one with 1e300, which is too large for a single and becomes infinity.
  d.WriteBuffer(b.data() + 32, 32);
  d.SetPosition(0);
  r.ReadFromStream(d);
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r.GetItems(0)->Freq, 0.1f);
  EXPECT_EQ(r.GetItems(1)->Time, 0);
  EXPECT_EQ(r.GetItems(2)->Time, std::numeric_limits<TSample>::infinity());
}

TEST(MarkList, DamagedStreamsLeaveTheListAlone) {
  // The first two entries end before the header is complete; the others have a full header with a
  // count that cannot be met.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      Doubles({0, 0, 0}),
      Doubles({0, 0, 0, 1}),                       // announces a mark it does not hold
      Doubles({0, 0, 0, -1}),
      Doubles({0, 0, 0, std::nan("")}),
      Doubles({0, 0, 0, 1e18, 1, 2, 3, 4}),       // a count far beyond the stream
  };
  for (const auto& data : bad) {
    TMarkList l;
    l.Add({9, 9, 9, 9});
    TMemoryStream s;
    if (!data.empty()) s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    s.SetPosition(0);
    EXPECT_THROW(l.ReadFromStream(s), EReadError) << data.size();
    // The mark added before is still there, so reading must not change the list until the whole
    // stream has proved readable.
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0)->Freq, 9);
  }
}

// Six values on two channels make three per channel, so the duration is 3 / 44100. The round-trip
// test relies on these numbers.
void FillSignal(TSignal& s) {
  s.SetLength(6);
  s.Data()->SetIt(false, {1, -2, 3.5f, 0, 1e-3f, 7});
  s.SetChannelCount(2);
  s.SetSamplingFrequency(44100);
  s.Marks().Add({0, 1, 0, 0.5f});
  s.Marks().Add({0, -2, 0, 0.25f});
}

TEST(Signal, ComponentStreamRoundTripsValuesAndMarks) {
  RegisterClass(TSignal::StaticClass());
  TSignal src(nullptr);
  FillSignal(src);
  TSignal dst(nullptr);
  Load(dst, Save(src));
  // Comparing the saved bytes also covers stored properties that have no check of their own below.
  EXPECT_EQ(Save(dst), Save(src));
  EXPECT_EQ(dst.Length(), 6);
  EXPECT_EQ(dst.ChannelCount(), 2);
  EXPECT_EQ(dst.SamplingFrequency(), 44100);
  EXPECT_FLOAT_EQ(dst.SamplingTime(), 3.0f / 44100);
  EXPECT_EQ(dst.Data()->Values()[2], 3.5f);
  ASSERT_EQ(dst.Marks().Count(), 2);
  EXPECT_EQ(dst.Marks().GetItems(1)->Time, 0.25f);

  // Templates keep settings only: no values, no marks.
  TMemoryStream t;
  src.SaveTemplateToStream(t);
  const auto bytes = Bytes(t);
  EXPECT_FALSE(Contains(bytes, "SignalBinaryData"));
  EXPECT_FALSE(Contains(bytes, "Data.DataValues"));
  TSignal fresh(nullptr);
  t.SetPosition(0);
  fresh.LoadTemplateFromStream(t);
  EXPECT_EQ(fresh.Marks().Count(), 0);
  // The length counts as a setting, so it comes back as 6 although the template holds no values.
  EXPECT_EQ(fresh.Length(), 6);
  EXPECT_EQ(fresh.SamplingFrequency(), 44100);

  // Complex data keeps its flag and values.
  TSignal c(nullptr);
  c.Data()->SetIt(std::initializer_list<TCplx>{{1, 2}, {3, 4}});
  c.SetSamplingFrequency(8000);
  TSignal cr(nullptr);
  Load(cr, Save(c));
  EXPECT_TRUE(cr.Complex());
  EXPECT_EQ(cr.Length(), 2);
  EXPECT_EQ(cr.Data()->CValues()[1].Im, 4);
  EXPECT_FLOAT_EQ(cr.BandWidth(), 8000);
}

TEST(Signal, DamagedStreamsRaiseAndLeaveTheSignalAsItWas) {
  TSignal src(nullptr);
  FillSignal(src);
  // The lambda gives the target a length, frequency and mark unlike those of src, so a partly
  // applied load can be told from the target's own state.
  ExpectDamageIsRejected<TSignal>(src, [](TSignal& t) {
    t.SetLength(3);
    t.SetSamplingFrequency(10);
    t.Marks().Add({1, 2, 3, 4});
  });
}

TEST(Signal, TextListings) {
  TSignal s(nullptr);
  s.SetLength(3);
  s.Data()->SetIt(false, {0.5f, -1, 1.0f / 3});
  s.SetSamplingFrequency(4);
  TStringList l;
  l.Add("old line");
  s.ValuesToStrings(l, "", "", "", "");
  // The listing replaces what the list held: "old line" is gone and each value has one line.
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(0), "0                 0.5");
  // The third value lies at 2 / 4 = 0.5. The first column is padded to 18 characters, and an empty
  // format shows a third with seven digits.
  EXPECT_EQ(l.Strings(2), "0.5               0.3333333");

  s.ValuesToStrings(l, "0.000", "0.0", "Time [s]", "Amplitude");
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Strings(0), "Time [s]          Amplitude");
  EXPECT_EQ(l.Strings(2), "0.250             -1.0");

  s.Marks().Add({0, 2, 0, 0.125f});
  s.MarksToStrings(l, "", "", "", "Value");
  ASSERT_EQ(l.Count(), 2);
  // One heading is enough to produce the heading line; the empty one is filled with 18 spaces so
  // that the columns still line up.
  EXPECT_EQ(l.Strings(0), "                  Value");
  EXPECT_EQ(l.Strings(1), "0.125             2");
}

}  // namespace
}  // namespace kalvo::test
