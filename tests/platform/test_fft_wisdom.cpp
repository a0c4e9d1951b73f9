// Measured plans: transforms start on quick plans at once, measuring runs only when asked, the
// wisdom file is written whole and read back, and a damaged file is ignored with one notice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fftw3.h>

#include "platform/fft/FftDescriptor.h"
#include "platform/rtl/Notices.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

struct TFreeDescriptor {
  void operator()(TFftDescriptor* h) const { FftFreeDescriptor(h); }
};
using TDescriptorPtr = std::unique_ptr<TFftDescriptor, TFreeDescriptor>;

TDescriptorPtr Make(TFftDomain Domain, int32_t N) {
  TFftDescriptor* h = nullptr;
  EXPECT_EQ(FftCreateDescriptor(h, Domain, N), fstOK);
  EXPECT_EQ(FftSetPlacement(h, fpNotInPlace), fstOK);
  EXPECT_EQ(FftCommitDescriptor(h), fstOK);
  return TDescriptorPtr(h);
}

std::vector<float> Signal(size_t Count) {
  std::vector<float> x(Count);
  for (size_t i = 0; i < Count; i++) x[i] = static_cast<float>(std::sin(0.013 * i) + 0.25 * std::cos(1.7 * i + 0.3));
  return x;
}

std::vector<float> Forward(TFftDescriptor* h, const std::vector<float>& In, size_t OutCount) {
  std::vector<float> out(OutCount);
  EXPECT_EQ(FftComputeForward(h, In.data(), out.data()), fstOK);
  return out;
}

// Largest difference relative to the largest magnitude: two plans of one transform round
// differently, by a few single-precision ulps of the spectrum's scale.
double RelativeDifference(const std::vector<float>& A, const std::vector<float>& B) {
  double diff = 0, scale = 0;
  for (size_t i = 0; i < A.size(); i++) {
    diff = std::max(diff, std::fabs(double(A[i]) - B[i]));
    scale = std::max(scale, std::fabs(double(A[i])));
  }
  return diff / scale;
}

// Every test runs with a wisdom file of its own in a fresh folder, and collects the notices.
class FftWisdom : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("kalvo-wisdom-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    FFile = (FDir / "sub" / "wisdom.txt").string();
    FftSetWisdomFile(FFile);
    FOldHandler = SetNoticeHandler([this](const std::string& Line) { FNotices.push_back(Line); });
  }
  void TearDown() override {
    SetNoticeHandler(FOldHandler);
    FftSetWisdomFile("");
    fs::remove_all(FDir);
  }
  fs::path FDir;
  std::string FFile;
  std::vector<std::string> FNotices;
  TNoticeHandler FOldHandler;
};

TEST_F(FftWisdom, NewLengthsGetQuickPlansAtOnceAndMeasuredPlansAfterMeasuring) {
  const int32_t n = 4096;
  const auto x = Signal(2 * n);
  const auto complexDescr = Make(fdComplex, n);
  const auto realDescr = Make(fdReal, n);
  EXPECT_EQ(FftMeasuredPlanCount(), 0u);
  EXPECT_EQ(FftPendingPlanCount(), 4);  // forward and backward of each
  const auto quickComplex = Forward(complexDescr.get(), x, 2 * n);
  const auto quickReal = Forward(realDescr.get(), std::vector<float>(x.begin(), x.begin() + n), n + 2);
  EXPECT_FALSE(fs::exists(FFile)) << "nothing is measured or written unless asked";

  EXPECT_EQ(FftMeasurePendingPlans(60.0), 4);
  EXPECT_EQ(FftPendingPlanCount(), 0);
  ASSERT_TRUE(fs::exists(FFile));
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "sub"), fs::directory_iterator()), 1)
      << "no temporary file is left beside the wisdom";

  // The committed descriptors change to the measured plans at their next transform; the results
  // agree with the quick plans' to single-precision rounding.
  const auto measuredComplex = Forward(complexDescr.get(), x, 2 * n);
  const auto measuredReal = Forward(realDescr.get(), std::vector<float>(x.begin(), x.begin() + n), n + 2);
  EXPECT_EQ(FftMeasuredPlanCount(), 2u);
  EXPECT_LT(RelativeDifference(quickComplex, measuredComplex), 1e-5);
  EXPECT_LT(RelativeDifference(quickReal, measuredReal), 1e-5);
  EXPECT_TRUE(FNotices.empty());
}

TEST_F(FftWisdom, SavedWisdomServesTheNextProcessWithoutMeasuring) {
  { const auto d = Make(fdComplex, 1000); }
  ASSERT_EQ(FftMeasurePendingPlans(60.0), 2);
  // A new start: the wisdom read from the file gives measured plans at once.
  FftSetWisdomFile(FFile);
  const uint64_t before = FftMeasuredPlanCount();
  const auto d = Make(fdComplex, 1000);
  EXPECT_EQ(FftMeasuredPlanCount(), before + 2);
  EXPECT_EQ(FftPendingPlanCount(), 0);
  // Another length is not in the wisdom: quick plan, pending.
  const auto other = Make(fdComplex, 1024);
  EXPECT_EQ(FftPendingPlanCount(), 2);
  EXPECT_TRUE(FNotices.empty());
}

// Starts one of the disabled child tests below in a fresh process on the given wisdom file; with
// DirectFirst the child plans through FFTW itself before it touches the descriptors. Children run
// side by side; Finish waits for one and gives its exit status.
pid_t StartChild(const std::string& Test, const std::string& File, bool DirectFirst) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self, "--gtest_filter=FftWisdomChild.DISABLED_" + Test,
                                   "--gtest_also_run_disabled_tests"};
  std::vector<std::string> env = {"KALVO_WISDOM_CHILD=" + File,
                                  std::string("KALVO_WISDOM_DIRECT_FIRST=") + (DirectFirst ? "1" : "0")};
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "KALVO_WISDOM_", 13) != 0) env.push_back(*e);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&quiet, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&quiet);
  return pid;
}

int Finish(pid_t Child) {
  int status = -1;
  if (Child <= 0 || waitpid(Child, &status, 0) != Child) return -1;
  return status;
}

// A plan made through FFTW directly, as a program timing FFTW itself does before anything else.
void PlanDirectly() {
  std::vector<float> a(2 * 64);
  auto* c = reinterpret_cast<fftwf_complex*>(a.data());
  fftwf_plan plan = fftwf_plan_dft_1d(64, c, c, FFTW_FORWARD, FFTW_ESTIMATE);
  ASSERT_NE(plan, nullptr);
  fftwf_destroy_plan(plan);
}

void MakeThreaded(int32_t N) {
  TFftDescriptor* h = nullptr;
  ASSERT_EQ(FftCreateDescriptor(h, fdComplex, N), fstOK);
  ASSERT_EQ(FftSetThreadCount(h, 2), fstOK);
  ASSERT_EQ(FftCommitDescriptor(h), fstOK);
  FftFreeDescriptor(h);
}

// Wisdom is signed with the planner's solvers in registration order, so a file is accepted only
// by a process that set FFTW up in the same order: threads first, whatever the first call and
// whoever makes it. Wisdom written here (a process that has planned before) is read by a fresh
// process and by one that plans through FFTW first; wisdom written by a process that planned
// through FFTW first is read by a fresh one.
TEST_F(FftWisdom, AFreshProcessReadsWisdomOfThreadedPlans) {
  MakeThreaded(256);
  ASSERT_EQ(FftMeasurePendingPlans(60.0), 2);
  const std::string childFile = (FDir / "child.txt").string();
  const pid_t plainReader = StartChild("ReadsThreadedWisdom", FFile, false);
  const pid_t directReader = StartChild("ReadsThreadedWisdom", FFile, true);
  const pid_t directWriter = StartChild("MeasuresThreadedPlans", childFile, true);
  EXPECT_EQ(Finish(plainReader), 0) << "a fresh process";
  EXPECT_EQ(Finish(directReader), 0) << "a process that planned through FFTW first";
  ASSERT_EQ(Finish(directWriter), 0);
  EXPECT_EQ(Finish(StartChild("ReadsThreadedWisdom", childFile, false)), 0)
      << "wisdom of a process that planned through FFTW first";
}

bool ChildPlansDirectlyFirst() {
  const char* direct = std::getenv("KALVO_WISDOM_DIRECT_FIRST");
  return direct && std::string(direct) == "1";
}

TEST(FftWisdomChild, DISABLED_MeasuresThreadedPlans) {
  const char* file = std::getenv("KALVO_WISDOM_CHILD");
  ASSERT_NE(file, nullptr);
  if (ChildPlansDirectlyFirst()) PlanDirectly();
  FftSetWisdomFile(file);
  MakeThreaded(256);
  EXPECT_EQ(FftMeasurePendingPlans(60.0), 2);
}

TEST(FftWisdomChild, DISABLED_ReadsThreadedWisdom) {
  const char* file = std::getenv("KALVO_WISDOM_CHILD");
  ASSERT_NE(file, nullptr);
  if (ChildPlansDirectlyFirst()) {
    PlanDirectly();
  } else {
    ASSERT_NE(fftwf_init_threads(), 0);
    EXPECT_NE(fftwf_import_wisdom_from_filename(file), 0);
  }
  // And through the descriptors: the same file gives measured plans with no notice.
  std::vector<std::string> notices;
  SetNoticeHandler([&](const std::string& Line) { notices.push_back(Line); });
  FftSetWisdomFile(file);
  MakeThreaded(256);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(FftMeasuredPlanCount(), 2u);
}

TEST_F(FftWisdom, MeasuringStopsAtItsBudget) {
  { const auto d = Make(fdComplex, 512); }
  EXPECT_EQ(FftMeasurePendingPlans(0.0), 0);
  EXPECT_EQ(FftPendingPlanCount(), 2);
  EXPECT_FALSE(fs::exists(FFile));
}

// Files FFTW must not accept: each is ignored with one notice naming it, and transforms still run
// on quick plans with correct results.
TEST_F(FftWisdom, DamagedOrForeignFilesAreIgnoredWithOneNotice) {
  // A genuine file to cut and damage.
  { const auto d = Make(fdReal, 2048); }
  ASSERT_EQ(FftMeasurePendingPlans(60.0), 2);
  std::ifstream in(FFile, std::ios::binary);
  const std::string genuine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(genuine.size(), 40u);
  std::string foreign = genuine;
  foreign.replace(foreign.find("fftw"), 4, "fftv");  // another library's preamble
  const std::vector<std::string> bad = {
      "", "junk that is no wisdom", genuine.substr(0, genuine.size() / 2), foreign, std::string("(\0\0", 3),
      std::string(100000, '('),
  };
  const int32_t n = 2048;
  const auto x = Signal(n);
  std::vector<float> want;
  {
    FftSetWisdomFile("");
    want = Forward(Make(fdReal, n).get(), x, n + 2);
  }
  for (const std::string& text : bad) {
    std::ofstream(FFile, std::ios::binary | std::ios::trunc) << text;
    FftSetWisdomFile(FFile);
    FNotices.clear();
    const uint64_t measured = FftMeasuredPlanCount();
    const auto d = Make(fdReal, n);
    EXPECT_EQ(FftMeasuredPlanCount(), measured) << "no plan from a rejected file";
    EXPECT_LT(RelativeDifference(want, Forward(d.get(), x, n + 2)), 1e-6);
    ASSERT_EQ(FNotices.size(), 1u) << text.size();
    EXPECT_NE(FNotices[0].find(FFile), std::string::npos);
    EXPECT_NE(FNotices[0].find("ignored"), std::string::npos);
  }
}

TEST_F(FftWisdom, AnUnwritableFileCostsOneNoticeAndNothingElse) {
  FftSetWisdomFile((FDir / "missing-file-as-folder" / "x").string());
  std::ofstream(FDir / "missing-file-as-folder") << "a file where a folder should be";
  const auto d = Make(fdComplex, 256);
  EXPECT_EQ(FftMeasurePendingPlans(60.0), 2);
  ASSERT_EQ(FNotices.size(), 1u);
  EXPECT_NE(FNotices[0].find("could not be written"), std::string::npos);
  std::vector<float> out(512);
  EXPECT_EQ(FftComputeForward(d.get(), Signal(512).data(), out.data()), fstOK);
}

}  // namespace
}  // namespace kalvo
