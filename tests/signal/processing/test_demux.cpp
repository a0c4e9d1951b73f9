// Channel demultiplexer, multiplexer and complex conversion, alone and in lists.
#include <gtest/gtest.h>

#include <cstring>

#include "signal/SignalProcessing.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

/// A signal of N values per channel: value k of channel c is Base + 100·c + k (negated on odd
/// k, so that no two channels share a value).
void FillChannels(TSignal& s, int Channels, int N, TSample Base = 0) {
  // Length counts the samples of all channels together, so it is Channels * N. Sample k of channel
  // c sits at k * Channels + c: with 4 channels, index 7 is k = 1 of channel 3 and holds -(300 +
  // 1) = -301.
  s.SetLength(Channels * N);
  s.SetChannelCount(Channels);
  for (int k = 0; k < N; ++k)
    for (int c = 0; c < Channels; ++c)
      s.Data()->Values()[k * Channels + c] = (k % 2 ? -1.0f : 1.0f) * (Base + 100.0f * c + k);
}

TEST(SignalDemux, TakesOneChannel) {
  TSignal src(nullptr);
  src.SetLength(8);
  // Interleaved pairs: channel 0 is 0, 1, 2, 3 and channel 1 is 10, 11, 12, 13.
  src.Data()->SetIt(false, {0, 10, 1, 11, 2, 12, 3, 13});
  src.SetChannelCount(2);
  src.SetSamplingFrequency(500);
  TSignalDemux demux(nullptr);
  demux.SetName("Demux");
  demux.SetInput(&src);
  demux.SetChannel(1);
  EXPECT_EQ(demux.Update(), pipeOK);
  EXPECT_EQ(demux.ChannelCount(), 1);
  EXPECT_EQ(demux.SamplingFrequency(), 500);
  // The rate stays at 500 while the length drops from 8 to 4, so the block lasts 4 / 500 s.
  EXPECT_FLOAT_EQ(demux.SamplingTime(), 4.0f / 500);
  ASSERT_EQ(demux.Length(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(demux.Data()->Values()[k], 10 + k);

  // With two channels only 0 and 1 are valid. The setter accepts 2 and -1 without complaint; the
  // range is checked in Update, against the input connected at that time.
  demux.SetChannel(2);
  EXPECT_EQ(MessageOf([&] { demux.Update(); }), "Demux: Phase >= Factor");
  demux.SetChannel(-1);
  EXPECT_EQ(MessageOf([&] { demux.Update(); }), "Demux: Phase < 0");
}

TEST(SignalMux, InterleavesAndChecksItsInputs) {
  TSignal a(nullptr), b(nullptr), c(nullptr);
  for (TSignal* s : {&a, &b, &c}) s->SetSamplingFrequency(8000);
  FillChannels(a, 1, 100, 0);
  FillChannels(b, 1, 100, 1000);
  FillChannels(c, 1, 100, 2000);
  TSignalMux mux(nullptr);
  mux.SetName("Mux");
  // The items must exist before the loop below can connect a signal to each.
  mux.Inputs()->SetCount(3);
  const TSignal* in[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) static_cast<TSignalItem*>(mux.Inputs()->Items(i))->SetInput(const_cast<TSignal*>(in[i]));
  EXPECT_EQ(mux.Update(), pipeOK);
  EXPECT_EQ(mux.Length(), 300);
  EXPECT_EQ(mux.ChannelCount(), 3);
  EXPECT_EQ(mux.SamplingFrequency(), 8000);
  // Frame k of the output holds one sample of each input in item order, so input i is found at 3 *
  // k + i.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 100; ++k) ASSERT_EQ(mux.Data()->Values()[3 * k + i], in[i]->Data()->Values()[k]);

  // One short input is enough: 99 * 3 = 297 differs from the 300 samples that the other inputs
  // call for.
  b.SetLength(99);
  EXPECT_EQ(MessageOf([&] { mux.Update(); }),
            "Mux: (Inputs[1].Input.Length (99) * ChannelCount) <> Self.Length (300)!");
  // b gets its old length back, so that the only mismatch left is the complex flag of c.
  b.SetLength(100);
  c.SetComplex(true);
  c.SetLength(100);
  EXPECT_EQ(MessageOf([&] { mux.Update(); }), "Mux: Inputs[i].Input.Complex <> Self.Complex!");
}

TEST(SignalMux, MuxThenDemuxGivesTheOriginalsBitExact) {
  TSignal a(nullptr), b(nullptr), c(nullptr);
  TSignal* in[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    in[i]->SetSamplingFrequency(44100);
    in[i]->SetLength(257);
    // The first argument differs per signal, so the three contents differ and swapped channels
    // would show up in the comparison.
    in[i]->Data()->RandGauss(100 + i, 0, 1e3f);
  }
  TSignalList sources(nullptr);
  // The signals are local variables, so the list must not delete them, neither in Delete below nor
  // when it is destroyed.
  sources.SetOwnsItems(false);
  for (TSignal* s : in) sources.Add(s);
  TSignalMux mux(nullptr);
  mux.SetInputList(&sources);
  // No input count was set: the pull itself creates one input per signal in the list.
  EXPECT_EQ(mux.Pull(), pipeOK);
  ASSERT_EQ(mux.Inputs()->Count(), 3);

  TSignalDemuxList demuxes(nullptr);
  demuxes.SetInput(&mux);
  // The number of items comes from the channel count of mux, which is 3 only because mux has
  // already been pulled.
  demuxes.ConnectInputs();
  ASSERT_EQ(demuxes.GetCount(), 3);
  demuxes.Update();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(demuxes.GetItems(i)->Channel(), i);
    ASSERT_EQ(demuxes.GetItems(i)->Length(), 257);
    // Comparing bytes is stricter than comparing values: even a zero of the other sign would fail.
    EXPECT_EQ(std::memcmp(demuxes.GetItems(i)->Data()->Values(), in[i]->Data()->Values(), 257 * sizeof(TSample)), 0);
    EXPECT_EQ(demuxes.GetItems(i)->SamplingFrequency(), 44100);
  }

  // The input list shrinks: the multiplexer drops its last inputs on the next pull.
  sources.Delete(2);
  mux.Pull();
  EXPECT_EQ(mux.Inputs()->Count(), 2);
  EXPECT_EQ(mux.ChannelCount(), 2);
}

TEST(SignalDemuxList, FourChannelsGiveFourItemsAndListsGiveChannelZero) {
  TSignal src(nullptr);
  FillChannels(src, 4, 16);
  TSignalDemuxList list(nullptr);
  list.SetInput(&src);
  list.ConnectInputs();
  ASSERT_EQ(list.GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetItems(i)->Channel(), i);
    EXPECT_EQ(list.GetItems(i)->Input(), &src);
  }
  list.Update();
  // Sample 1 of channel 3 is odd and therefore negative: -(300 + 1).
  EXPECT_EQ(list.GetItems(3)->Data()->Values()[1], -301);

  TSignalList channels(nullptr);
  channels.SetCount(2);
  // With a list of inputs there is one item per signal instead of one per channel, so the count
  // falls from 4 to 2. Item 1 stood on channel 1 before and must be back on channel 0.
  list.SetInputs(&channels);
  list.ConnectInputs();
  ASSERT_EQ(list.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.GetItems(i)->Channel(), 0);
    EXPECT_EQ(list.GetItems(i)->Input(), channels.GetItems(i));
  }
}

TEST(SignalToComplex, JoinsTwoRealSignalsAndRoundTrips) {
  TSignal re(nullptr), im(nullptr);
  for (TSignal* s : {&re, &im}) {
    s->SetLength(64);
    s->SetSamplingFrequency(1000);
  }
  re.Data()->RandGauss(1, 0, 1);
  im.Data()->RandGauss(2, 0, 1);
  TSignalToComplex conv(nullptr);
  conv.SetName("Conv");
  EXPECT_EQ(conv.Inputs()->Count(), 2);
  conv.SetRealInput(&re);
  conv.SetImagInput(&im);
  EXPECT_EQ(conv.Update(), pipeOK);
  EXPECT_TRUE(conv.Complex());
  ASSERT_EQ(conv.Length(), 64);
  // A complex signal uses the full width of its sampling rate, 1000; a real one would have half of
  // that.
  EXPECT_EQ(conv.BandWidth(), 1000);
  TVec back_re, back_im;
  conv.Data()->CplxToReal(back_re, back_im);
  EXPECT_EQ(std::memcmp(back_re.Values(), re.Data()->Values(), 64 * sizeof(TSample)), 0);
  EXPECT_EQ(std::memcmp(back_im.Values(), im.Data()->Values(), 64 * sizeof(TSample)), 0);

  im.SetLength(63);
  EXPECT_EQ(MessageOf([&] { conv.Update(); }), "Conv: RealInput.Length <> ImagInput.Length");
  // The lengths agree again, so the next error can only come from the complex flag.
  im.SetLength(64);
  im.SetComplex(true);
  im.SetLength(64);
  EXPECT_EQ(MessageOf([&] { conv.Update(); }), "Conv: RealInput.Complex or ImagInput.Complex");
  conv.SetImagInput(nullptr);
  EXPECT_EQ(MessageOf([&] { conv.Update(); }), "Conv: Inputs[1] = nil!");
  // Once a handler is set, the general check for unconnected inputs lets the missing one pass,
  // since the handler could supply it. This handler does nothing, so the converter's own check
  // reports the gap.
  conv.OnGetInput = [](TObject*) {};
  EXPECT_EQ(MessageOf([&] { conv.Update(); }), "Conv: TSignalToComplex: ImagInput not assigned!");
}

TEST(SignalToComplexList, ConnectsItemByItem) {
  TSignalList res(nullptr), ims(nullptr);
  res.SetCount(3);
  ims.SetCount(2);
  TSignalToComplexList list(nullptr);
  list.SetRealInputs(&res);
  list.SetImagInputs(&ims);
  EXPECT_EQ(MessageOf([&] { list.ConnectInputs(); }), "RealInputs.Count <> ImagInputs.Count");
  ims.SetCount(3);
  list.ConnectInputs();
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetItems(2)->RealInput(), res.GetItems(2));
  EXPECT_EQ(list.GetItems(2)->ImagInput(), ims.GetItems(2));
  list.Update();
  EXPECT_TRUE(list.GetItems(0)->Complex());
  // None of the signals was given a length, so 128 is what a new signal starts with.
  EXPECT_EQ(list.GetItems(0)->Length(), 128);

  TSignalMuxList muxes(nullptr);
  // Unlike the demultiplexer list, this one keeps the count set by hand: three input signals still
  // leave one multiplexer.
  muxes.SetCount(1);
  muxes.SetInputs(&res);
  muxes.ConnectInputs();  // each multiplexer gathers its own inputs
  EXPECT_EQ(muxes.GetCount(), 1);
}

TEST(SignalMux, PullsItsInputListToTheEnd) {
  TSignalList sources(nullptr);
  sources.Add(new TTestSource(nullptr, 3, 4));
  sources.Add(new TTestSource(nullptr, 3, 4));
  TSignalMux mux(nullptr);
  mux.SetInputList(&sources);
  int blocks = 0;
  // Counts the blocks delivered; the pull that finds the end must not add a fourth call.
  mux.OnAfterUpdate = [&](TObject*) { ++blocks; };
  EXPECT_EQ(mux.PullUntilEnd(), pipeEnd);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(mux.PipeState(), pipeEnd);
  // The last block: values 8..11 of both sources, interleaved.
  ASSERT_EQ(mux.Length(), 8);
  // Indices 6 and 7 are frame 3 of the two sources, 2 * 3 + 0 and 2 * 3 + 1.
  EXPECT_EQ(mux.Data()->Values()[6], 11);
  EXPECT_EQ(mux.Data()->Values()[7], 11);
}

TEST(SignalDemux, ConnectionsAreStoredOnlyWhileDesigning) {
  TComponent form(nullptr);
  auto* src = new TSignal(&form);
  src->SetName("Reader");
  auto* demux = new TSignalDemux(&form);
  demux->SetName("Demux");
  demux->SetInput(src);
  EXPECT_FALSE(Contains(Save(*demux), "Input"));
  // A connection is written as the name of the connected component, which is why src needs one.
  demux->SetDesigning(true);
  const auto designed = Save(*demux);
  EXPECT_TRUE(Contains(designed, "Input"));
  EXPECT_TRUE(Contains(designed, "Reader"));
  demux->SetDesigning(false);
}

TEST(SignalDemux, StreamsItsChannelAndIsRegistered) {
  ASSERT_NE(GetClass("TSignalDemux"), nullptr);
  ASSERT_NE(GetClass("TSignalMuxList"), nullptr);
  ASSERT_NE(GetClass("TSignalItem"), nullptr);
  TSignalDemux d(nullptr);
  d.SetChannel(3);
  TSignalDemux e(nullptr);
  Load(e, Save(d));
  EXPECT_EQ(e.Channel(), 3);

  // A list streams its items, each of the list's item class.
  TSignal src(nullptr);
  FillChannels(src, 3, 4);
  TSignalDemuxList list(nullptr);
  list.SetInput(&src);
  list.ConnectInputs();
  list.SetContinuous(false);
  TSignalDemuxList copy(nullptr);
  Load(copy, Save(list));
  ASSERT_EQ(copy.GetCount(), 3);
  EXPECT_FALSE(copy.Continuous());
  EXPECT_EQ(copy.GetItems(2)->Channel(), 2);
  EXPECT_EQ(copy.GetItems(2)->Input(), nullptr);  // run-time streams hold no connections
}

}  // namespace
}  // namespace kalvo::test
