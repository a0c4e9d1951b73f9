// Signal generator: waveforms against NumPy/SciPy, the formula reduction against a model of it,
// errors as zeros plus a message, the line stream, and a fuzz loop of random formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "signal/SignalProcessing.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"

namespace kalvo {
namespace {

using testing::ExpectNear;
using testing::FieldToVec;
using testing::MessageOf;
using testing::TField;

// The file is read on the first call only; later calls share the same map, keyed by case name and
// then by field name.
const std::map<std::string, std::map<std::string, TField>>& Cases() {
  static const auto cases = testing::LoadReferenceCases<TField>("generator.txt");
  return cases;
}

// Parameters left out of P are zero, and what each one means depends on Function.
TFuncSignalRecord Fn(uint8_t Function, std::array<double, 7> P = {}, bool Continuous = true) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Kind = fkFunction;
  r.Function = Function;
  r.P = P;
  r.Continuous = Continuous;
  return r;
}

// An operator takes its operands from the lines before it; P0 and P1 are its own settings, such as
// the upper and lower bound of goLimit.
TFuncSignalRecord Op(uint8_t Operator, double P0 = 0, double P1 = 0) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Kind = fkOperator;
  r.Operator = Operator;
  r.P[0] = P0;
  r.P[1] = P1;
  return r;
}

/// A generator of blocks of Length samples at Fs whose template holds Lines.
struct Gen {
  TSignalGenerator G{nullptr};
  Gen(std::initializer_list<TFuncSignalRecord> Lines, int Length = 8, double Fs = 8) {
    // The name is the prefix of the error messages that the tests below compare.
    G.SetName("Gen");
    G.SetSamplingFrequency(Fs);
    G.SetLength(Length);
    for (const TFuncSignalRecord& l : Lines) G.Sounds()->GetTemplate()->AddLine(l);
  }
  // Runs one update and returns a copy of the samples, so a block can still be compared after the
  // next update has overwritten Data.
  std::vector<float> Block() {
    EXPECT_EQ(G.Update(), pipeOK);
    return {G.Data()->Values(), G.Data()->Values() + G.Length()};
  }
};

TEST(SignalGenerator, ContinuousSineIsSeamlessInBlocksOfSix) {
  TVec want;
  FieldToVec(Cases().at("sine").at("y"), want);
  // 16 Hz at 128 Hz has a period of 8 samples. Blocks of 6 never end on a period until the fourth,
  // so a generator that restarted at each block would be wrong from sample 6 on.
  Gen g({Fn(gfSine, {16, 0, 1})}, 6, 128);
  std::vector<float> got;
  for (int b = 0; b < 4; ++b) {
    const auto blk = g.Block();
    got.insert(got.end(), blk.begin(), blk.end());
  }
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(got[i], want.Values()[i], 1e-6) << i;

  // Not continuous: every block restarts.
  Gen r({Fn(gfSine, {16, 0, 1}, false)}, 6, 128);
  const auto first = r.Block();
  EXPECT_EQ(r.Block(), first);
  // Sample 2 is a quarter of the 8-sample period, the peak of the sine.
  EXPECT_NEAR(first[2], 1, 1e-6);
}

TEST(SignalGenerator, LinearChirpMatchesScipy) {
  for (int k : {1, 2}) {
    TVec want;
    FieldToVec(Cases().at("chirp " + std::to_string(k)).at("y"), want);
    // The last parameter sets how many blocks a sweep spans: 0 stays within one block, 2 spreads
    // it over two. Two blocks are fetched in both cases, so the modulo below wraps when the
    // reference covers one block.
    Gen g({Fn(gfChirp, {10, 0, 1, 0, 200, 1, k == 1 ? 0.0 : 2.0})}, 256, 1000);
    std::vector<float> got;
    for (int b = 0; b < 2; ++b) {
      const auto blk = g.Block();
      got.insert(got.end(), blk.begin(), blk.end());
    }
    // One-block sweeps repeat; two-block sweeps run on.
    for (int i = 0; i < 512; ++i) ASSERT_NEAR(got[i], want.Values()[i % want.Length()], 2e-5) << k << " at " << i;
  }
}

TEST(SignalGenerator, Waveforms) {
  // Unit impulse: N/2 then zeros.
  Gen u({Fn(gfUnitImpulse)}, 64);
  const auto imp = u.Block();
  EXPECT_EQ(imp[0], 32);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(imp[i], 0);
  // Square of 1 Hz at 8 Hz: four highs then four lows, continuing across blocks.
  Gen s({Fn(gfSquare, {1, 0, 1, 0})}, 4);
  // A period is 8 samples, so each block of 4 holds exactly one half of it.
  EXPECT_EQ(s.Block(), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(s.Block(), (std::vector<float>{-1, -1, -1, -1}));
  // Trapezoid pulses (rise 1 s, high 2 s, fall 1 s, low 4 s) of amplitude 4 at 1 Hz.
  Gen p({Fn(gfImpulse, {2, 4, 1, 1, 4})}, 8, 1);
  EXPECT_EQ(p.Block(), (std::vector<float>{0, 4, 4, 4, 0, 0, 0, 0}));
  // Limit clips a unit sine to ±0.5.
  Gen l({Fn(gfSine, {1, 0, 1}), Op(goLimit, 0.5, -0.5)}, 8);
  for (float v : l.Block()) EXPECT_LE(std::fabs(v), 0.5f);
  // Sine + square, and |sine|.
  Gen sum({Fn(gfSine, {1, 0, 1}), Fn(gfSquare, {1, 0, 1, 0}), Op(goAdd)}, 8);
  const auto sv = sum.Block();
  // For example, i = 6 gives sin(270°) - 1 = -2.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(sv[i], std::sin(2 * M_PI * i / 8) + (i < 4 ? 1 : -1), 1e-6) << i;
  Gen a({Fn(gfSine, {1, 0, 1}), Op(goAbs)}, 8);
  const auto av = a.Block();
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(av[i], std::fabs(std::sin(2 * M_PI * i / 8)), 1e-6) << i;
}

TEST(SignalGenerator, NoiseRepeatsOnlyWhenNotContinuous) {
  Gen fixed({Fn(gfRandGauss, {5, 2}, false)}, 256);
  const auto a = fixed.Block();
  EXPECT_EQ(fixed.Block(), a);
  Gen fresh({Fn(gfRandUniform, {2, 3})}, 256);
  const auto b = fresh.Block();
  // A continuous noise line goes on with new numbers instead of starting over.
  EXPECT_NE(fresh.Block(), b);
  for (float v : b) EXPECT_TRUE(v >= 2 && v <= 3) << v;
}

TEST(SignalGenerator, ReductionMatchesModel) {
  // Indexed by the error code in the reference data, where 0 means a valid formula.
  const char* const messages[] = {"", "Invalid expression!", "Invalid expression: Missing operator!",
                                  "Expression stack size limit exceeded!"};
  int checked = 0;
  for (const auto& [name, c] : Cases()) {
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    if (name.rfind("formula ", 0) != 0) continue;
    SCOPED_TRACE(name);
    Gen g({}, 4);
    const auto& kind = c.at("kind").Values;
    for (size_t i = 0; i < kind.size(); ++i) {
      const auto token = static_cast<uint8_t>(c.at("token").Values[i]);
      g.G.Sounds()->GetTemplate()->AddLine(kind[i] == 0 ? Fn(token, {c.at("p0").Values[i]})
                                                        : Op(token, c.at("p0").Values[i], c.at("p1").Values[i]));
    }
    // Old contents of 7 make it visible if a faulty formula leaves Data untouched instead of
    // writing zeros.
    g.G.Data()->FillValue(7);
    const auto got = g.Block();
    const int err = static_cast<int>(c.at("error").Values[0]);
    EXPECT_EQ(g.G.ErrorText(), messages[err]);
    const double want = err ? 0 : c.at("want").Values[0];
    ASSERT_EQ(got.size(), 4u);
    // The tolerance is absolute near zero and grows with the value: for 100 it is about 0.001.
    for (float v : got) EXPECT_NEAR(v, want, 1e-5 * (1 + std::fabs(want)));
    ++checked;
  }
  // Without this the test would pass even if the data held no formula cases.
  EXPECT_GE(checked, 10);
}

TEST(SignalGenerator, LoadingErrorsReachTheCaller) {
  Gen big({}, 4);
  // One line more than the limit of 21. This error is thrown, while errors in the formula itself
  // leave zeros and an ErrorText.
  for (int i = 0; i < 22; ++i) big.G.Sounds()->GetTemplate()->AddLine(Fn(gfConstant, {1}));
  EXPECT_EQ(MessageOf([&] { big.G.Update(); }), "Gen: Max stack size = 21!");

  // Asks for input index 3 while only indices 0 and 1 exist.
  Gen in({Fn(gfInput0 + 3)}, 4);
  TSignal s1(nullptr), s2(nullptr);
  in.G.Inputs()->SetCount(2);
  static_cast<TSignalItem*>(in.G.Inputs()->Items(0))->SetInput(&s1);
  static_cast<TSignalItem*>(in.G.Inputs()->Items(1))->SetInput(&s2);
  EXPECT_EQ(MessageOf([&] { in.G.Update(); }), "Gen: i > Inputs.Count-1");

  Gen zero({Fn(gfSine, {1, 0, 1})}, 4);
  zero.G.SetSamplingFrequency(0);
  ASSERT_EQ(zero.G.SamplingFrequency(), 0);
  EXPECT_EQ(MessageOf([&] { zero.G.Update(); }), "Gen: SamplingFrequency = 0");

  // No active line: Data stays as it was.
  Gen idle({}, 4);
  idle.G.Data()->FillValue(3);
  EXPECT_EQ(idle.Block(), (std::vector<float>{3, 3, 3, 3}));
}

TEST(SignalGenerator, InputsResyncAndTotalWrap) {
  TSignal src(nullptr);
  src.Data()->SetIt(false, {1, 2, 3});
  Gen g({Fn(gfInput0 + 1), Fn(gfConstant, {10}), Op(goMul)}, 3);
  g.G.Inputs()->SetCount(2);
  static_cast<TSignalItem*>(g.G.Inputs()->Items(0))->SetInput(&src);
  static_cast<TSignalItem*>(g.G.Inputs()->Items(1))->SetInput(&src);
  EXPECT_EQ(g.Block(), (std::vector<float>{10, 20, 30}));
  EXPECT_TRUE(g.G.UsesInputs());

  Gen sq({Fn(gfSquare, {1, 0, 1, 0})}, 4);
  int fired = -1;
  sq.G.OnResync = [&](TObject*, int Line) { fired = Line; };
  // Uses up the high half; without the Resync the next block would be the low one.
  sq.Block();
  sq.G.Resync(0);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(sq.Block(), (std::vector<float>{1, 1, 1, 1}));  // restarted instead of the low half
  EXPECT_EQ(MessageOf([&] { sq.G.Resync(3); }), "(TemplateLineIndex-1) > Template.Count");

  // Total grows by the block length of 4. The first block lands exactly on 2100000000, which is
  // still kept; the second would pass it, so the count returns to 0 and stays well inside the
  // 32-bit range.
  sq.G.Line(0).Total = 2100000000 - 4;
  sq.Block();
  EXPECT_EQ(sq.G.Line(0).Total, 2100000000);
  sq.Block();
  EXPECT_EQ(sq.G.Line(0).Total, 0);
}

TEST(FuncSignalList, StreamsPackedRecords) {
  TFuncSignalList list;
  TFuncSignalRecord a = Fn(gfChirp, {1.5, -2, 3, 4, 5, 6, 7}, true);
  a.Complex = 1;
  list.AddLine(a);
  list.AddLine(Op(goLimit, 0.25, -0.25));
  TMemoryStream s;
  list.WriteToStream(s);
  // One header record and two line records, 76 bytes each.
  ASSERT_EQ(s.Size(), 3 * 76);
  std::vector<uint8_t> bytes(3 * 76);
  s.SetPosition(0);
  s.ReadBuffer(bytes.data(), 3 * 76);
  int32_t count = 0;
  // The header is zero up to the line count, a 32-bit number at byte 71.
  std::memcpy(&count, &bytes[71], 4);
  EXPECT_EQ(count, 2);
  for (int i = 0; i < 71; ++i) ASSERT_EQ(bytes[i], 0);
  const uint8_t* r1 = &bytes[76];
  // Bytes 0 to 4 are Active, Kind, Function, Operator and Complex; the seven doubles of P fill
  // bytes 5 to 60, and Continuous follows at 61.
  EXPECT_EQ((std::vector<int>{r1[0], r1[1], r1[2], r1[3], r1[4], r1[61], r1[62]}),
            (std::vector<int>{1, 0, gfChirp, 0, 1, 1, 0}));
  double p1 = 0;
  // P[1] starts at byte 13, which is not aligned for a double, hence the copy.
  std::memcpy(&p1, r1 + 5 + 8, 8);
  EXPECT_EQ(p1, -2);
  for (int i = 63; i < 76; ++i) ASSERT_EQ(r1[i], 0);
  EXPECT_EQ(bytes[76 + 76 + 1], fkOperator);

  TFuncSignalList back;
  s.SetPosition(0);
  back.ReadFromStream(s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Lines(0)->P, a.P);
  EXPECT_EQ(back.Lines(1)->Operator, goLimit);

  // A damaged stream changes nothing.
  TMemoryStream cut;
  // The header still announces two lines, but only the first one follows.
  cut.WriteBuffer(bytes.data(), 2 * 76);
  cut.SetPosition(0);
  EXPECT_EQ(MessageOf([&] { back.ReadFromStream(cut); }), "Stream read error");
  EXPECT_EQ(back.Count(), 2);
}

TEST(GeneratorNames, Tokens) {
  EXPECT_EQ(GeneratorFunctionName(1), "Unit impulse");
  EXPECT_EQ(GeneratorFunctionName(16), "Input 7");
  // The top bit is not part of the token: 128 + 5 gives the name of 5.
  EXPECT_EQ(GeneratorFunctionName(128 + 5), "RandGauss");
  EXPECT_EQ(GeneratorFunctionName(17), "Unrecognized");
  EXPECT_EQ(GeneratorOperatorName(13), "Limit");
  EXPECT_EQ(GeneratorOperatorName(14), "Unrecognized");
}

TEST(SignalGenerator, RandomFormulasNeverEscape) {
  // The fixed seed makes each run try the same formulas, so a failure can be repeated.
  std::mt19937 rng(12345);
  TSignal src(nullptr);
  src.Data()->SetIt(false, {1, -2, 3, -4, 5});
  int good = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Gen g({}, 1 + static_cast<int>(rng() % 8));
    g.G.Inputs()->SetCount(8);
    for (int i = 0; i < 8; ++i) static_cast<TSignalItem*>(g.G.Inputs()->Items(i))->SetInput(&src);
    // Up to 23 lines, so some trials exceed the limit of 21.
    const int lines = static_cast<int>(rng() % 24);
    for (int i = 0; i < lines; ++i) {
      TFuncSignalRecord r;
      r.Active = rng() % 5 != 0;
      r.Kind = static_cast<uint8_t>(rng() % 3);  // kind 2 is neither
      // The ranges run past the last known tokens, 16 for functions and 13 for operators, so
      // unknown ones occur too.
      r.Function = static_cast<uint8_t>(rng() % 20);
      r.Operator = static_cast<uint8_t>(rng() % 16);
      r.Complex = rng() % 4 == 0;
      r.Continuous = rng() % 2;
      // Values from -10 to 10 in steps of 0.01. The cast to int comes before the subtraction,
      // which would wrap around in unsigned arithmetic.
      for (double& p : r.P) p = static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 100;
      g.G.Sounds()->GetTemplate()->AddLine(r);
    }
    try {
      for (int b = 0; b < 3; ++b) {
        g.G.Update();
        if (g.G.ErrorText().empty()) ++good;
      }
    } catch (const Exception& e) {
      // Only the loading error of too many lines may leave the generator.
      EXPECT_EQ(e.Message(), "Gen: Max stack size = 21!");
    }
  }
  EXPECT_GT(good, 20);  // the loop reaches good formulas too, not only errors
}

}  // namespace
}  // namespace kalvo

namespace kalvo {
namespace {

TEST(SignalGenerator, TemplatesTravelInTheComponentStream) {
  TSignalGenerator a(nullptr);
  a.SetLength(8);
  a.SetSamplingFrequency(8);
  // Amplitude 2 around an offset of 1 gives 3 and -1, four samples each at 8 Hz.
  a.Sounds()->GetTemplate()->AddLine(Fn(gfSquare, {1, 0, 2, 1}));
  a.Sounds()->AddTemplate("Square");
  a.Update();
  TMemoryStream s;
  a.SaveToStream(s);
  s.SetPosition(0);

  TSignalGenerator b(nullptr);
  // Length and rate come from the stream as well, since b sets neither and still has to produce
  // the same 8 samples.
  b.LoadFromStream(s);
  ASSERT_EQ(b.Sounds()->Templates()->Count(), 1);
  EXPECT_EQ(b.Sounds()->TemplateName(), "Square");
  ASSERT_EQ(b.Sounds()->GetTemplate()->Count(), 1);
  b.Update();
  EXPECT_EQ(std::vector<float>(b.Data()->Values(), b.Data()->Values() + 8),
            (std::vector<float>{3, 3, 3, 3, -1, -1, -1, -1}));
}

}  // namespace
}  // namespace kalvo
