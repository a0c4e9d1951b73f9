// FIR, IIR, median and delay states: filtering consecutive blocks of any sizes equals filtering
// their concatenation, checked whole, sample by sample and in uneven blocks against SciPy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"

namespace kalvo {
namespace {

using testing::BlockSizes;
using testing::ExpectNear;
using testing::FieldToVec;
using testing::MessageOf;
using testing::RunInBlocks;
using testing::TField;

// The file is loaded on the first call and kept for the rest of the run, so references into the
// map stay valid in the tests that hold them.
const std::map<std::string, std::map<std::string, TField>>& Cases() {
  static const auto cases = testing::LoadReferenceCases<TField>("filter_states.txt");
  return cases;
}

// Copies a named signal of the "input" case into V. A missing name throws from at() instead of
// letting a test run on an empty signal.
void Input(const std::string& Name, TVec& V) { FieldToVec(Cases().at("input").at(Name), V); }

// Fixture fields hold doubles, also for counts and flags, so the first value is converted back to
// an integer.
int32_t IntField(const std::map<std::string, TField>& C, const char* Name) {
  return static_cast<int32_t>(C.at(Name).Values[0]);
}

// The index is also the Kind passed to BlockSizes, so the order must stay whole, single steps,
// uneven.
const char* const kWays[] = {"whole", "sample by sample", "uneven blocks"};

TEST(FirState, StreamsMatchLfilterAndUpfirdn) {
  int checked = 0;
  for (const auto& [name, c] : Cases()) {
    if (name.rfind("fir ", 0) != 0) continue;
    TVec x, taps, want;
    Input(IntField(c, "data") == 0 ? "x" : "z", x);
    FieldToVec(c.at("taps"), taps);
    FieldToVec(c.at("y"), want);
    const int32_t up = IntField(c, "up"), down = IntField(c, "down");
    // FirFilter refuses lengths that are not a multiple of the down-sampling factor, so the tail
    // is cut off: with a factor of 3, ten samples become nine.
    x.Resize(x.Length() / down * down);
    // Single precision through up to 200 taps of unit-variance data.
    const double tol = 3e-5;
    for (int way = 0; way < 3; ++way) {
      TFirState state;
      // The phases stand crosswise to the factors: the one after the up factor must be below the
      // down factor, and the last one below the up factor.
      FirInit(taps, state, up, IntField(c, "downphase"), down, IntField(c, "upphase"));
      TVec got;
      // Blocks are built in steps of the down factor, so n * up / down divides without remainder.
      // Nine samples at 2/3 give six, and the block outputs add up to the output of the whole
      // signal. A fresh state for each way keeps the delay line of one run out of the next.
      RunInBlocks(
          x, BlockSizes(x.Length(), way, down), [&](const TVec& s, TVec& d) { FirFilter(s, d, state); },
          [&](int32_t n) { return n * up / down; }, want.Complex(), got);
      ExpectNear(got, want, tol, name + ", " + kWays[way]);
      FirFree(state);
      EXPECT_FALSE(state.Initialized);
      EXPECT_EQ(state.RealState, nullptr);
    }
    ++checked;
  }
  // Guards against a pass in which no case name matched the prefix.
  EXPECT_GT(checked, 0);
}

TEST(FirState, SignConventionOfAnAntisymmetricFilter) {
  // h = (1, 0, -1): y[n] = x[n] - x[n-2], also across blocks and in the transform path.
  for (const int32_t taps : {3, 101}) {
    TVec h, x, y;
    h.Size(taps, false);
    // The 101-tap filter is the same as the 3-tap one, padded with zeros. The expected output does
    // not change, only the length by which the routine may choose its method.
    h.SetZero();
    h.Values()[0] = 1;
    h.Values()[2] = -1;
    x.Size(300, false);
    for (int32_t i = 0; i < 300; ++i) x.Values()[i] = static_cast<TSample>(i * i % 17);
    TFirState state;
    FirInit(h, state);
    RunInBlocks(
        x, BlockSizes(300, 2), [&](const TVec& s, TVec& d) { FirFilter(s, d, state); }, [](int32_t n) { return n; },
        false, y);
    for (int32_t n = 0; n < 300; ++n) {
      // The delay line starts with zeros, so the first two outputs are the input itself.
      const TSample want = x.Values()[n] - (n >= 2 ? x.Values()[n - 2] : 0.0f);
      ASSERT_NEAR(y.Values()[n], want, 1e-4) << taps << " taps at " << n;
    }
  }
}

TEST(FirState, RateChangeBlocksAndArgumentErrors) {
  TVec taps, x, y;
  taps.SetIt(false, {0.25f, 0.5f, 0.25f});
  TFirState state;
  x.Size(10, false);
  x.FillValue(1.0f);
  EXPECT_EQ(MessageOf([&] { FirFilter(x, y, state); }), "First.Initialized = false");
  FirInit(taps, state, 2, 0, 3, 0);
  EXPECT_EQ(MessageOf([&] { FirFilter(x, y, state); }), "FirFilter: (Input.Length mod FirSate.DownSample) <> 0");
  // The refused call must not have sized or written the output.
  EXPECT_EQ(y.Length(), 0);
  x.Size(9, false);
  x.FillValue(1.0f);
  FirFilter(x, y, state);
  EXPECT_EQ(y.Length(), 6);
  // An empty block gives an empty output and leaves the delay line alone.
  x.Size(0, false);
  FirFilter(x, y, state);
  EXPECT_EQ(y.Length(), 0);
  // In place with a rate change.
  x.Size(9, false);
  x.FillValue(1.0f);
  // Source and destination are the same vector, and it shrinks from nine elements to six, so the
  // input has to be used up or saved before the output replaces it.
  FirFilter(x, x, state);
  EXPECT_EQ(x.Length(), 6);
  // Up-sampling by 2 puts a zero between samples, so an output meets either the outer taps, 0.25 +
  // 0.25, or the middle one, 0.5. Both sums are 0.5.
  EXPECT_FLOAT_EQ(x.Values()[5], 0.5f);  // a constant 1 up-sampled by 2 through taps of sum 1
  FirFree(state);
  FirFree(state);  // freeing twice does nothing

  TVec none;
  EXPECT_EQ(MessageOf([&] { FirInit(none, state); }), "FIRTaps.Length = 0");
  EXPECT_EQ(MessageOf([&] { FirInit(taps, state, 0, 0, 1, 0); }), "(DownSample < 1) or (UpSample < 1)");
  EXPECT_EQ(MessageOf([&] { FirInit(taps, state, 2, 0, -1, 0); }), "(DownSample < 1) or (UpSample < 1)");
  EXPECT_EQ(MessageOf([&] { FirInit(taps, state, 2, 0, 3, 2); }), "(UpDelay < 0) or (UpDelay >= UpSample)");
  EXPECT_EQ(MessageOf([&] { FirInit(taps, state, 2, 3, 3, 0); }), "(DownDelay < 0) or (DownDelay >= DownSample)");
  // The state was freed above, and none of the refused calls may leave it marked as ready.
  EXPECT_FALSE(state.Initialized);
}

TEST(FirState, FailedBlockLeavesTheDelayLineAlone) {
  TVec taps, x, a, b, y1, y2, whole;
  taps.SetIt(false, {1, 2, 3, 4});
  x.Size(12, false);
  x.Ramp(1, 1);
  a.Resize(x, 6);
  b.Size(6, false);
  b.Copy(x, 6, 0, 6);
  TFirState state, reference;
  FirInit(taps, state, 1, 0, 2, 0);
  // A second state with the same settings filters the signal in one piece, as the reference for
  // the interrupted run.
  FirInit(taps, reference, 1, 0, 2, 0);
  FirFilter(a, y1, state);
  TVec odd;
  odd.Size(5, false);
  // Five samples are no multiple of the down factor 2, so this call throws between two good
  // blocks. Had it touched the delay line, the start of y2 would differ, since four taps reach
  // back into the samples of a.
  EXPECT_NE(MessageOf([&] { FirFilter(odd, y2, state); }), "no exception");
  FirFilter(b, y2, state);
  FirFilter(x, whole, reference);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(y1.Values()[i], whole.Values()[i]);
    // Six samples at down factor 2 give three outputs, so the second block continues at output 3
    // of the whole run.
    EXPECT_EQ(y2.Values()[i], whole.Values()[i + 3]);
  }
}

TEST(FirState, CenteredFilteringRemovesTheDelay) {
  TVec taps;
  taps.Size(31, false);
  // The taps are not symmetric, so an impulse response that came out reversed would be noticed.
  for (int32_t k = 0; k < 31; ++k) taps.Values()[k] = static_cast<TSample>(1 + k % 7);
  for (const bool cplx : {false, true}) {
    TVec x;
    x.Size(400, cplx);
    x.SetZero();
    x.Values()[2 * 100] = 1;  // an impulse at 100 (real) or at 200 / 100 (complex)
    const int32_t at = cplx ? 100 : 200;
    FirFilterCentered(x, taps);
    ASSERT_EQ(x.Length(), 400);
    ASSERT_EQ(x.Complex(), cplx);
    for (int32_t n = 0; n < 400; ++n) {
      // The half length (31 - 1) / 2 = 15 is taken out of the delay, so tap 15 falls on the
      // impulse itself. Tap 0 appears 15 samples before it and tap 30 fifteen samples after it.
      const int32_t k = n - at + 15;
      const TSample want = (k >= 0 && k < 31) ? taps.Values()[k] : 0.0f;
      ASSERT_EQ(cplx ? x.CValues()[n].Re : x.Values()[n], want) << n;
    }
  }
  TVec empty;
  FirFilterCentered(empty, taps);
  EXPECT_EQ(empty.Length(), 0);
}

TEST(IirState, StreamsMatchLfilterInDoublePrecision) {
  int checked = 0;
  for (const auto& [name, c] : Cases()) {
    if (name.rfind("iir ", 0) != 0) continue;
    TVec taps;
    FieldToVec(c.at("taps"), taps);
    for (const bool cplx : {false, true}) {
      TVec x, want;
      Input(cplx ? "z" : "x", x);
      FieldToVec(c.at(cplx ? "yz" : "y"), want);
      for (int way = 0; way < 3; ++way) {
        TIirState state;
        // The last argument prepares the state for complex input; a state set up without it
        // refuses complex blocks.
        IirInit(taps, state, cplx);
        TVec got;
        RunInBlocks(
            x, BlockSizes(x.Length(), way), [&](const TVec& s, TVec& d) { IirFilter(s, d, state); },
            [](int32_t n) { return n; }, cplx, got);
        // Outputs rounded once to single precision from a double-precision recursion.
        ExpectNear(got, want, 2e-5, name + (cplx ? " complex, " : ", ") + kWays[way]);
        IirFree(state);
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The same filters from zeros and poles run as sections in double: they follow sosfilt also where
// the single-precision transfer function cannot (the narrow elliptic lowpass).
TEST(IirState, ZeroPoleSectionsMatchSosfilt) {
  int checked = 0;
  for (const auto& [name, c] : Cases()) {
    if (name.rfind("zp ", 0) != 0) continue;
    TVec zeros, poles;
    FieldToVec(c.at("z"), zeros);
    FieldToVec(c.at("p"), poles);
    // The gain is read straight from the fixture because it is passed on in double, while
    // FieldToVec would round it to TSample.
    const double k = c.at("k").Values.at(0);
    for (const bool cplx : {false, true}) {
      TVec x, want;
      Input(cplx ? "z" : "x", x);
      FieldToVec(c.at(cplx ? "yz" : "y"), want);
      for (int way = 0; way < 3; ++way) {
        TIirState state;
        // Setting up from zeros and poles reports a refusal by its return value, not by an
        // exception, so the result must be checked before filtering.
        ASSERT_TRUE(IirInitZp(zeros, poles, k, state, cplx)) << name;
        TVec got;
        RunInBlocks(
            x, BlockSizes(x.Length(), way), [&](const TVec& s, TVec& d) { IirFilter(s, d, state); },
            [](int32_t n) { return n; }, cplx, got);
        ExpectNear(got, want, 2e-5, name + (cplx ? " complex, " : ", ") + kWays[way]);
      }
    }
    ++checked;
  }
  // The count is exact, so adding a "zp " case to the reference file means changing it here and in
  // the long-block test.
  EXPECT_EQ(checked, 4);
}

// Long blocks run the cascade over stretches side by side and mend each stretch's start; they
// must give what short blocks give (the cascade one sample after another), also when the blocks
// follow each other and when a stretch starts in silence, where only the ringing is left. The
// narrow elliptic filter rings for long.
TEST(IirState, LongBlocksMatchShortBlocks) {
  // This is 99538 samples. Blocks of 40000 split it into 40000, 40000 and 19538, and blocks of
  // 4000 into 24 full ones and a last one of 3538.
  const int32_t n = 3 * 32768 + 1234;
  TVec x;
  x.Size(n, false);
  for (int32_t i = 0; i < n; ++i)
    x.Values()[i] = (i >= 50000 && i < 60000) ? 0.0f : static_cast<TSample>(std::sin(0.013 * i) + 0.5 * std::cos(0.37 * i));
  int checked = 0;
  for (const auto& [name, c] : Cases()) {
    if (name.rfind("zp ", 0) != 0) continue;
    TVec zeros, poles;
    FieldToVec(c.at("z"), zeros);
    FieldToVec(c.at("p"), poles);
    const double k = c.at("k").Values.at(0);
    // Filters the whole of x in blocks of the given length with one state, which carries the
    // ringing from block to block. A new state on each call keeps the runs independent.
    auto run = [&](int32_t Block, TVec& out) {
      TIirState state;
      EXPECT_TRUE(IirInitZp(zeros, poles, k, state, false));
      TVec part, y;
      out.Size(n, false);
      for (int32_t at = 0; at < n; at += Block) {
        // The last block is shortened to what is left, because n is a multiple of neither 4000 nor
        // 40000.
        const int32_t len = std::min(Block, n - at);
        part.Size(len, false);
        part.Copy(x, at, 0, len);
        IirFilter(part, y, state);
        out.Copy(y, 0, at, len);
      }
    };
    TVec want, got;
    // The short blocks serve as the reference, so this test compares two ways through the same
    // filter and needs no stored output.
    run(4000, want);
    for (const int32_t block : {n, 40000}) {
      run(block, got);
      ExpectNear(got, want, 1e-5, name + ", block " + std::to_string(block));
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

// Values that do not make a real filter are refused and leave the state as it was.
TEST(IirState, ZeroPoleRefusals) {
  TVec zeros, poles;
  TIirState state;
  // The lists hold real and imaginary parts in turn, so this is one zero at 0.5 and, below, one
  // pole at 0.2 + 0.3i.
  zeros.SetIt(true, {0.5f, 0});
  poles.SetIt(true, {0.2f, 0.3f});  // no conjugate
  EXPECT_FALSE(IirInitZp(zeros, poles, 1, state, false));
  EXPECT_FALSE(state.Initialized);
  zeros.SetIt(true, {0.5f, 0, -1, 0});
  poles.SetIt(true, {0.2f, 0});  // more zeros than poles
  // Two zeros, 0.5 and -1, stand against the single pole 0.2.
  EXPECT_FALSE(IirInitZp(zeros, poles, 1, state, false));
  EXPECT_FALSE(state.Initialized);
  // No zeros and no poles: a plain gain.
  zeros.Size(0, true), poles.Size(0, true);
  // An empty cascade is accepted and leaves just the factor k, so 1 and -2 become 3 and -6.
  ASSERT_TRUE(IirInitZp(zeros, poles, 3, state, false));
  TVec x, y;
  x.SetIt(false, {1, -2});
  IirFilter(x, y, state);
  EXPECT_FLOAT_EQ(y.Values()[0], 3.0f);
  EXPECT_FLOAT_EQ(y.Values()[1], -6.0f);
}

TEST(IirState, ArgumentErrors) {
  TVec taps, x, y;
  TIirState state;
  EXPECT_EQ(MessageOf([&] { IirInit(taps, state, false); }), "Taps.Length = 0");
  taps.SetIt(false, {1});
  EXPECT_EQ(MessageOf([&] { IirInit(taps, state, false); }), "IirInit: Taps.Length < 2");
  // The numerator comes first and the denominator second, in equal halves. Four values mean order
  // 4/2 - 1 = 1, and index 2 is the leading denominator coefficient, by which the others are
  // divided, so it cannot be 0.
  taps.SetIt(false, {1, 1, 0, 1});
  EXPECT_EQ(MessageOf([&] { IirInit(taps, state, false); }), "IirInit: Taps[Order+1] = 0");
  x.Size(4, true);
  // The refused set-ups above left the state uninitialized, and that is reported before the
  // complex input is looked at.
  EXPECT_EQ(MessageOf([&] { IirFilter(x, y, state); }), "not IirState.Initialized");
  taps.SetIt(false, {1, 1, 2, 1});
  IirInit(taps, state, false);
  EXPECT_EQ(MessageOf([&] { IirFilter(x, y, state); }), "Src.Complex and not IirState.ComplexImpulse");
  // In place: y[n] = (x[n] + x[n-1] - y[n-1]) / 2.
  x.SetIt(false, {2, 0, 0});
  // The steps are (2 + 0 - 0)/2 = 1, (0 + 2 - 1)/2 = 0.5 and (0 + 0 - 0.5)/2 = -0.25. The second
  // needs the input 2 whose place already holds the output 1, so the routine must remember inputs
  // itself.
  IirFilter(x, x, state);
  EXPECT_FLOAT_EQ(x.Values()[0], 1.0f);
  EXPECT_FLOAT_EQ(x.Values()[1], 0.5f);
  EXPECT_FLOAT_EQ(x.Values()[2], -0.25f);
  // Order 0: a gain b0/a0.
  TIirState gain;
  taps.SetIt(false, {3, 2});
  // b0 = 3 and a0 = 2 give a gain of 1.5, so 2 and -4 become 3 and -6.
  IirInit(taps, gain, false);
  x.SetIt(false, {2, -4});
  IirFilter(x, y, gain);
  EXPECT_EQ(y.Values()[0], 3.0f);
  EXPECT_EQ(y.Values()[1], -6.0f);
}

TEST(MedianState, StreamsMatchMedfiltOverThePrecedingSamples) {
  // Coarse data with many ties, and continuous data.
  for (const std::string input : {"xq", "x"}) {
    TVec x;
    Input(input, x);
    for (const int32_t size : {1, 4, 5, 101, 301}) {
      const int32_t window = size % 2 ? size : size + 1;  // an even size gets one more
      TVec want;
      // Sizes 4 and 5 both use the window of 5 and so share one reference. The field yx belongs to
      // the input x and yq to xq.
      FieldToVec(Cases().at("median " + std::to_string(window)).at(input == "x" ? "yx" : "yq"), want);
      for (int way = 0; way < 3; ++way) {
        THistoryState state;
        MedianInit(size, state);
        EXPECT_EQ(state.Size, window);
        TVec got;
        RunInBlocks(
            x, BlockSizes(x.Length(), way), [&](const TVec& s, TVec& d) { MedianFilter(s, d, state); },
            [](int32_t n) { return n; }, false, got);
        // A median of an odd window is one of the input samples, with no arithmetic on it, so the
        // tolerance is 0.
        ExpectNear(got, want, 0, input + " median " + std::to_string(size) + ", " + kWays[way]);
        MedianFree(state);
      }
    }
  }
}

TEST(MedianState, LongWindowOverSeveralStretchesMatchesSortedWindows) {
  // 70,000 samples through a window of 301: the rank tree restarts on each stretch.
  const int32_t n = 70000, s = 301;
  TVec x, y;
  x.Size(n, false);
  x.RandGauss(7u, 0.0f, 1.0f);
  for (int32_t i = 0; i < n; i += 97) x.Values()[i] = 0.5f;  // ties
  THistoryState state;
  MedianInit(s, state);
  MedianFilter(x, y, state);
  // The 301 zeros in front stand for the history before the first sample. They shift the signal,
  // so work[301 + i] is x[i].
  std::vector<TSample> work(static_cast<size_t>(s), 0.0f), window;
  work.insert(work.end(), x.Values(), x.Values() + n);
  for (int32_t i = 0; i < n; i += 13) {
    // The window for output i covers x[i - 301] to x[i - 1], so the current sample is not part of
    // its own median.
    window.assign(work.begin() + i, work.begin() + i + s);
    // Puts the element of rank 150 in place without a full sort; with 301 values it has 150 on
    // either side.
    std::nth_element(window.begin(), window.begin() + s / 2, window.end());
    ASSERT_EQ(y.Values()[i], window[static_cast<size_t>(s / 2)]) << i;
  }
  // The loop's steps of 13 end at 69992, so the last output is checked on its own. Its window
  // stops one before the end of work, again leaving out the current sample.
  EXPECT_EQ(y.Values()[n - 1], [&] {
    window.assign(work.end() - s - 1, work.end() - 1);
    std::nth_element(window.begin(), window.begin() + s / 2, window.end());
    return window[static_cast<size_t>(s / 2)];
  }());
}

TEST(MedianState, Errors) {
  THistoryState state;
  TVec x, y;
  x.Size(4, false);
  EXPECT_EQ(MessageOf([&] { MedianFilter(x, y, state); }), "MedianFilter: State not initialized");
  EXPECT_EQ(MessageOf([&] { MedianInit(0, state); }), "MedianInit: Size < 1");
  MedianInit(3, state);
  // Complex values have no order to take a median from, so the filter refuses them.
  x.Size(4, true);
  EXPECT_EQ(MessageOf([&] { MedianFilter(x, y, state); }), "MedianFilter: Src.Complex = True");
}

TEST(DelayState, DelaysAcrossBlocks) {
  for (const bool cplx : {false, true}) {
    TVec x, got;
    x.Size(11, cplx);
    x.Ramp(1, 1);
    // Blocks of 2 are shorter than the delay of 3, so a sample has to stay in the state over more
    // than one call.
    for (const auto& sizes : {BlockSizes(11, 0), BlockSizes(11, 1, 2), BlockSizes(11, 2)}) {
      THistoryState state;
      DelayInit(3, state);
      RunInBlocks(
          x, sizes, [&](const TVec& s, TVec& d) { DelayFilter(s, d, state); }, [](int32_t n) { return n; }, cplx,
          got);
      for (int32_t i = 0; i < 11; ++i) {
        // The ramp is x[i] = i + 1, so a delay of 3 gives i - 2: the first nonzero output, at i =
        // 3, is 1.
        const TSample want = i < 3 ? 0.0f : static_cast<TSample>(i - 2);
        ASSERT_EQ(cplx ? got.CValues()[i].Re : got.Values()[i], want) << i;
      }
    }
  }
  // No delay copies.
  THistoryState none;
  DelayInit(0, none);
  TVec x, y;
  x.SetIt(false, {4, 5});
  DelayFilter(x, y, none);
  EXPECT_EQ(y.Values()[1], 5.0f);
}

TEST(StreamRoutines, EnvelopeByFrames) {
  TVec x, y;
  x.SetIt(false, {1, -3, 2, -2, 0, 4});
  EnvelopeByFrames(x, y, 2);
  ASSERT_EQ(y.Length(), 3);
  // A frame yields the mean of its magnitudes: (1 + 3)/2 = 2 for the first and (0 + 4)/2 = 2 for
  // the last.
  EXPECT_FLOAT_EQ(y.Values()[0], 2.0f);
  EXPECT_FLOAT_EQ(y.Values()[2], 2.0f);
  x.SetIt({TCplx{3, 4}, TCplx{0, 1}});
  EnvelopeByFrames(x, y, 2);
  // For complex input the magnitudes are 5 and 1, whose mean is 3, and the output becomes real.
  EXPECT_FLOAT_EQ(y.Values()[0], 3.0f);
  EXPECT_FALSE(y.Complex());
  EXPECT_EQ(MessageOf([&] { EnvelopeByFrames(x, y, 3); }), "(Src.Length mod FrameSize) <> 0");
  EXPECT_EQ(MessageOf([&] { EnvelopeByFrames(x, y, 0); }), "EnvelopeByFrames: FrameSize < 1");
}

TEST(StreamRoutines, DifferentiateAndIntegrateAcrossBlocks) {
  // A ramp x = i (imaginary parts 2i) has slope 1 from the third sample on; Simpson's rule over a
  // constant 1 gives Dt/6 first, then i·Dt.
  for (const auto& sizes : {BlockSizes(40, 0), BlockSizes(40, 1), BlockSizes(40, 2)}) {
    TVec ramp, ones, d, s;
    ramp.Size(40, true);
    for (int32_t i = 0; i < 40; ++i) ramp.CValues()[i] = TCplx{static_cast<TSample>(i), 2.0f * i};
    ones.Size(40, false);
    ones.FillValue(1.0f);
    // Both states are used as constructed, with no set-up call, and are made anew for each way of
    // cutting the signal.
    TDiffState ds;
    TIntegrateState is;
    RunInBlocks(
        ramp, sizes, [&](const TVec& a, TVec& b) { DifferentiateWithState(a, b, ds, 1.0f); },
        [](int32_t n) { return n; }, true, d);
    RunInBlocks(
        ones, sizes, [&](const TVec& a, TVec& b) { IntegrateWithState(a, b, is, 0.5f); },
        [](int32_t n) { return n; }, false, s);
    EXPECT_EQ(d.CValues()[0].Re, 0.0f);
    // The values fit (x[i] - x[i-2]) / (2 Dt) with zeros before the start: 0, then (1 - 0)/2 =
    // 0.5, then (2 - 0)/2 = 1.
    EXPECT_EQ(d.CValues()[1].Re, 0.5f);
    for (int32_t i = 2; i < 40; ++i) {
      ASSERT_FLOAT_EQ(d.CValues()[i].Re, 1.0f) << i;
      ASSERT_FLOAT_EQ(d.CValues()[i].Im, 2.0f) << i;
    }
    // The sums fit steps of Dt/6 (x[i-2] + 4 x[i-1] + x[i]) with zeros before the start. For ones
    // the steps are Dt/6, 5 Dt/6 and then Dt, so the total reaches Dt at i = 1 and grows by 0.5
    // from there.
    EXPECT_FLOAT_EQ(s.Values()[0], 0.5f / 6);
    for (int32_t i = 1; i < 40; ++i) ASSERT_NEAR(s.Values()[i], 0.5 * i, 1e-5) << i;
  }
}

TEST(FilterDesigns, NotchAndDcBlocker) {
  TVec num, den;
  NotchFilterDesign(num, den, 1000, 0.9f, 125);
  const double c = std::cos(2 * M_PI * 0.125);
  EXPECT_FLOAT_EQ(num.Values()[1], static_cast<TSample>(-2 * c));
  EXPECT_FLOAT_EQ(num.Values()[2], 1.0f);
  // The poles lie at the angle of the zeros but at radius 0.9, which gives -2 * 0.9 cos and 0.9
  // squared. The angle is 125/1000 of a turn, so the numerator has about -1.414 here and the
  // denominator -1.273.
  EXPECT_FLOAT_EQ(den.Values()[1], static_cast<TSample>(-1.8 * c));
  EXPECT_FLOAT_EQ(den.Values()[2], 0.81f);
  // Bounds are accepted, values beyond them refused.
  NotchFilterDesign(num, den, 1000, 1, 500);
  NotchFilterDesign(num, den, 1000, 0, 0);
  EXPECT_EQ(MessageOf([&] { NotchFilterDesign(num, den, 1000, 1.5f, 100); }), "not (0 < r < 1)");
  EXPECT_EQ(MessageOf([&] { NotchFilterDesign(num, den, 1000, 0.5f, 501); }), "not (0 < NotchFrequency < FS/2)");
  EXPECT_EQ(MessageOf([&] { NotchFilterDesign(num, den, 1000, 0.5f, -1); }), "not (0 < NotchFrequency < FS/2)");

  DCFilterDesign(num, den, 1000, 10);
  // For a bandwidth of 10 at a rate of 1000, x is about 0.9686 and g about 0.9840.
  const double x = 1 - M_PI * 10 / 1000, g = x / (x + (1 - x) / 2);
  EXPECT_FLOAT_EQ(den.Values()[1], static_cast<TSample>(-x));
  EXPECT_FLOAT_EQ(num.Values()[0], static_cast<TSample>(g));
  EXPECT_FLOAT_EQ(num.Values()[1], static_cast<TSample>(-g));
  EXPECT_EQ(MessageOf([&] { DCFilterDesign(num, den, 1000, 600); }), "0 < TransitionBandwidth < FS/2");
  // The blocker removes a constant: its IIR state settles to 0.
  TVec taps, ones, y;
  // IirInit takes both halves in one vector, numerator first, with 1 as the leading denominator
  // coefficient.
  taps.SetIt(false, {num.Values()[0], num.Values()[1], 1.0f, den.Values()[1]});
  TIirState state;
  IirInit(taps, state, false);
  ones.Size(5000, false);
  ones.FillValue(1.0f);
  IirFilter(ones, y, state);
  // The numerator g, -g sums to 0, so a constant has no steady output. The start-up step shrinks
  // by about 0.9686 per sample and is gone long before sample 4999.
  EXPECT_NEAR(y.Values()[4999], 0.0, 1e-6);
}

TEST(StreamRoutines, WaveletSetUpChecks) {
  TWaveletState state;
  EXPECT_EQ(MessageOf([&] { WaveletInit(1000, 1, 1, state, 0, 1); }), "DataLength not power of two!");
  EXPECT_EQ(MessageOf([&] { WaveletInit(0, 1, 1, state, 0, 1); }), "Src.Length = 0");
  EXPECT_EQ(MessageOf([&] { WaveletInit(1024, 0, 1, state, 0, 1); }), "Parameter1 < 1");
  // 1024 is 2^10, and the level must stay below that exponent: 10 is refused here and 9 is
  // accepted below.
  EXPECT_EQ(MessageOf([&] { WaveletInit(1024, 1, 1, state, 0, 10); }), "Level > LagestLog2(Src.Length)!");
  EXPECT_FALSE(state.Initialized);
  WaveletInit(1024, 2, 3, state, 1, 9);
  EXPECT_TRUE(state.Initialized);
  EXPECT_EQ(state.Order, 10);
  EXPECT_EQ(state.WaveletType, 2);
}

TEST(StreamRoutines, ChannelsAndDc) {
  TVec inter, ch, back;
  inter.SetIt(false, {0, 10, 1, 11, 2, 12, 3, 13});
  ExtractChannel(inter, ch, 2, 1);
  ASSERT_EQ(ch.Length(), 4);
  // Channels count from 0, so channel 1 of 2 takes the elements 1, 3, 5 and 7.
  EXPECT_EQ(ch.Values()[3], 13.0f);
  EXPECT_EQ(MessageOf([&] { ExtractChannel(inter, ch, 2, 2); }), "ChannelNumber > ChannelCount-1");
  // Interleaving keeps the other channels when the size does not change.
  back.Copy(inter);
  ch.Mul(2.0f);
  InterleaveChannel(ch, back, 2, 1);
  EXPECT_EQ(back.Values()[0], 0.0f);
  // The doubled channel ends in 26, and its sample 3 lands at 3 * 2 + 1 = 7.
  EXPECT_EQ(back.Values()[7], 26.0f);
  EXPECT_EQ(MessageOf([&] { InterleaveChannel(ch, back, 2, 2); }), "ChannelNumber > ChannelCount-1");
  EXPECT_EQ(MessageOf([&] { InterleaveChannel(ch, back, 2, -1); }), "ChannelNumber < 0");
  // Four samples in three channels need 12 elements, so back is resized. Sample 3 of channel 2
  // goes to 3 * 3 + 2 = 11.
  InterleaveChannel(ch, back, 3, 2);
  EXPECT_EQ(back.Length(), 12);
  EXPECT_EQ(back.Values()[11], 26.0f);

  TVec x;
  x.SetIt(false, {5, 1, 2, 3, 5});
  // The mean is taken over the elements 1 to 3 and subtracted just there: 1, 2, 3 have the mean 2
  // and become -1, 0, 1, while both fives stay.
  RemoveDC(x, 1, 3);
  EXPECT_EQ(x.Values()[0], 5.0f);
  EXPECT_EQ(x.Values()[1], -1.0f);
  EXPECT_EQ(x.Values()[3], 1.0f);
  EXPECT_EQ(x.Values()[4], 5.0f);
  x.SetIt({TCplx{1, 1}, TCplx{3, 5}});
  // Real and imaginary parts lose their own means, 2 and 3, so the first value 1 + 1i becomes -1 -
  // 2i.
  RemoveDC(x);
  EXPECT_EQ(x.CValues()[0].Re, -1.0f);
  EXPECT_EQ(x.CValues()[0].Im, -2.0f);
}

}  // namespace
}  // namespace kalvo
