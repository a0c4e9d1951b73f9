// The programs measure the plans of new transform lengths while they run: the tuner measures
// every pending plan on its own thread, writes the wisdom, and the next transform of that
// length runs on the measured plan.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "analyzer/common/FftPlanTuner.h"
#include "platform/fft/FftDescriptor.h"
#include "platform/qt/WaitEvents.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo::test {
namespace {

namespace fs = std::filesystem;

TEST(FftPlanTuner, MeasuresThePendingPlansOnItsThreadAndTheNextTransformUsesThem) {
  QtApp();
  const fs::path dir = fs::temp_directory_path() / ("kalvo-tuner-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string wisdom = (dir / "wisdom.txt").string();
  FftSetWisdomFile(wisdom);

  TFftDescriptor* h = nullptr;
  ASSERT_EQ(FftCreateDescriptor(h, fdComplex, 1200), fstOK);
  ASSERT_EQ(FftSetPlacement(h, fpNotInPlace), fstOK);
  ASSERT_EQ(FftCommitDescriptor(h), fstOK);
  ASSERT_EQ(FftPendingPlanCount(), 2);  // forward and backward, both on quick plans

  {
    TFftPlanTuner tuner(1, 60.0);
    // A minute of rounds: a hang guard only.
    ASSERT_TRUE(WaitWithEvents([&] { return tuner.Measured() == 2 && !tuner.Measuring(); }, 20, 3000));
    EXPECT_EQ(FftPendingPlanCount(), 0);
    EXPECT_TRUE(fs::exists(wisdom));
  }

  const uint64_t measuredBefore = FftMeasuredPlanCount();
  std::vector<float> in(2 * 1200, 1.f), out(2 * 1200);
  ASSERT_EQ(FftComputeForward(h, in.data(), out.data()), fstOK);
  EXPECT_EQ(FftMeasuredPlanCount(), measuredBefore + 1);
  EXPECT_FLOAT_EQ(out[0], 1200.f);  // a constant's spectrum is its sum at bin 0
  FftFreeDescriptor(h);
  FftSetWisdomFile("");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kalvo::test
