// The file processor framework: block lengths, the expression on every block, the destination
// checks, run errors collected per file (failures on the worker, cancelling, a full disk), and
// processors running side by side.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "platform/qt/WaitEvents.h"
#include "tests/batch/BatchFixture.h"

namespace kalvo::test {
namespace {

using Framework = BatchTest;

TEST_F(Framework, BlockLengthFollowsTheRemainingLengthAndTheRateFactor) {
  struct TCase {
    // Samples per channel: the file written below holds Samples times Channels values.
    int64_t Samples;
    int Channels;
    // With 100 samples a factor of 3000 raises the length to 4096, the next power of two. A factor
    // of 0 adds no demand, so 1000 samples still give 64.
    float Factor;
    int32_t Expected;
  };
  // 1000 div 16 = 62 → 64; 100 → 16 (the floor); 10 M → 8192 (the ceiling); a factor of 0.001
  // needs 1024 samples per block for one output sample; a factor of 3 needs 4 (floor wins);
  // two channels double every length.
  const TCase cases[] = {{1000, 1, 1, 64},        {100, 1, 1, 16},      {10'000'000, 1, 1, 8192},
                         {100, 1, 0.001f, 1024},  {1000, 1, 3, 64},     {100, 1, 3000, 4096},
                         {1000, 2, 1, 128},       {100, 2, 0.001f, 2048}, {1000, 1, 0, 64}};
  for (const TCase& c : cases) {
    // The factor is not part of the name, so rows that differ only in it share one source file,
    // such as the three with 100 samples in one channel.
    const std::string name = "len" + std::to_string(c.Samples) + "x" + std::to_string(c.Channels) + ".dat";
    if (!std::filesystem::exists(Path(name)))
      WriteFile(name, std::vector<float>(size_t(c.Samples * c.Channels), 0.5f), c.Channels, 1000, prShortInt);
    TFileConvert p;
    p.Reader()->SetFileName(Path(name));
    // Opening the reader is enough to make the length and channel count known; no run is started
    // here.
    p.Reader()->OpenFile();
    EXPECT_EQ(p.BlockLength(c.Factor), c.Expected) << c.Samples << " samples, " << c.Channels << " channels, factor " << c.Factor;
  }
}

TEST_F(Framework, TheExpressionRunsOnEveryInterleavedBlockBeforeDemultiplexing) {
  std::vector<float> x(3000);
  // Whole numbers from -48 to 48 stay exact in single precision when doubled, halved or negated,
  // so the outputs can be compared for equality.
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(int(i % 97) - 48);
  const std::string src = WriteFile("x.dat", x, 2, 1000);
  struct TCase {
    const char* Expression;
    float Scale;  // reader scale factor
    float Factor; // expected output / input
  };
  int run = 0;
  // The third case tells one application from none or two: an input of 10 is scaled to 5 and
  // doubled back to 10, while a skipped expression would leave 5 and a repeated one would give 20.
  for (const TCase& c : {TCase{"x*2", 1, 2}, TCase{"", 1, 1}, TCase{"x*2", 0.5f, 1}, TCase{"-x", 1, -1}}) {
    TFileConvert p;
    p.SetMathExpression(c.Expression);
    p.SetScaleFactor(c.Scale);
    // Each run needs a new name, since an existing destination is refused.
    const std::string dst = Path("y" + std::to_string(run++) + ".dat");
    Run(p, src, dst);
    const std::vector<float> y = ReadRecord(dst);
    ASSERT_EQ(y.size(), x.size()) << c.Expression;
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], x[i] * c.Factor) << c.Expression << " at " << i;
    EXPECT_EQ(FactsOf(dst).Channels, 2);
  }
}

TEST_F(Framework, DestinationChecksRefuseBeforeAnythingStarts) {
  const std::string src = WriteFile("a.dat", std::vector<float>(500, 1), 1, 100);
  WriteFile("taken.dat", {1, 2, 3}, 1, 100);
  TFileRunErrors errors;
  TFileConvert p;
  p.SetRunErrors(&errors);
  struct TCase {
    std::string Dest;
    std::string Message;
  };
  // The last row names the source as its own destination. The rule against existing files catches
  // it, with the same message.
  for (const TCase& c : {TCase{"out", "File extension must be specified: out !"},
                         TCase{"", "Destination filename must be specified!"},
                         TCase{Path("taken.dat"), "Destination file already exists: " + Path("taken.dat") + " !"},
                         TCase{src, "Destination file already exists: " + src + " !"}}) {
    try {
      // The refusal is thrown on the calling thread, out of Process itself, which is why the catch
      // stands here and not around a wait.
      p.Process(src, c.Dest);
      ADD_FAILURE() << "no error for " << c.Dest;
      // Reached only if the run was wrongly accepted; waiting then keeps the worker from running
      // into the next row.
      p.WaitFor();
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A refused run must leave the processor idle, because the same object takes the next row.
    EXPECT_TRUE(p.IsIdle());
  }
  // The refused runs must not have emptied or rewritten the files they named.
  EXPECT_EQ(ReadRecord(Path("taken.dat")), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(ReadRecord(src).size(), 500u);
  // An expression that changes the block's length or type is refused on the first block.
  for (auto [e, message] : {std::pair{"x(0:9)", "must keep the length"}, std::pair{"sum(x)", "vector value expected"}}) {
    // The first expression keeps ten samples of a longer block, the second reduces the block to a
    // single value.
    p.SetMathExpression(e);
    try {
      p.Process(src, Path("b.dat"));
      ADD_FAILURE() << e << " accepted";
      p.WaitFor();
    } catch (const Exception& x) {
      EXPECT_NE(x.Message().find(message), std::string::npos) << x.Message();
    }
    EXPECT_TRUE(p.IsIdle());
    // The refusal depends on evaluating a block, yet it must come without leaving a destination
    // file. The next row and the parse check use the same name and rely on that.
    EXPECT_FALSE(std::filesystem::exists(Path("b.dat")));
  }
  // A statement that does not compile is refused in the same way.
  p.SetMathExpression("x*");
  EXPECT_THROW(p.Process(src, Path("b.dat")), EKalParseError);
  EXPECT_TRUE(p.IsIdle());
  EXPECT_FALSE(std::filesystem::exists(Path("b.dat")));
  // Errors thrown to the caller are not collected as well; the list is for runs that had started.
  EXPECT_TRUE(errors.Empty());
}

TEST_F(Framework, ASecondProcessWhileRunningIsRefused) {
  // Two million samples keep the first run busy long enough for the second call to meet it.
  const std::string src = WriteFile("long.dat", std::vector<float>(2'000'000, 1), 1, 1000);
  TFileRateConverter p;
  p.SetFactor(0.37f);
  p.Process(src, Path("o1.dat"));
  try {
    p.Process(src, Path("o2.dat"));
    ADD_FAILURE() << "second run started";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Thread is still running!");
  }
  // The refused call must not disturb the run in progress, which still has to end as done.
  p.WaitFor();
  EXPECT_EQ(p.LastRunResult(), frDone);
  EXPECT_FALSE(std::filesystem::exists(Path("o2.dat")));
}

TEST_F(Framework, RunErrorsAreCollectedPerFileAndTheirPartialOutputsRemoved) {
  TFileRunErrors errors;
  // 1001 samples in blocks of 64: the shortened last block (41) is odd, which the band flipper
  // refuses on the worker.
  const std::string odd = WriteFile("odd.dat", std::vector<float>(1001, 1), 1, 100);
  // The length gives blocks of 64, and 1024 is exactly 16 of them, so no odd block arises. The
  // 1001 samples above make 15 blocks and a rest of 41.
  const std::string even = WriteFile("even.dat", std::vector<float>(1024, 1), 1, 100);
  TFileBandFlipper p;
  p.SetRunErrors(&errors);
  p.Process(odd, Path("odd_f.dat"));
  // The failure happens on the worker and does not come out of the wait as an exception; it is
  // read from the result and the error text.
  p.WaitFor();
  EXPECT_EQ(p.LastRunResult(), frFailed);
  EXPECT_NE(p.LastRunError().find("Odd(X.Length) = True!"), std::string::npos) << p.LastRunError();
  EXPECT_FALSE(std::filesystem::exists(Path("odd_f.dat")));
  // The same processor goes on with the next file.
  Run(p, even, Path("even_f.dat"));
  // One entry after two runs: the successful file adds nothing.
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors.Items()[0].SourceFile, odd);
  EXPECT_EQ(errors.Items()[0].DestinationFile, Path("odd_f.dat"));
  const std::string report = errors.Report();
  // A reverse search limited to position 0 succeeds only if the report starts with this sentence.
  EXPECT_EQ(report.rfind("Processing has finished.", 0), 0u);
  EXPECT_NE(report.find(odd + ": "), std::string::npos) << report;
  EXPECT_EQ(TFileRunErrors().Report(), "Processing has finished.");
}

TEST_F(Framework, CancellingRemovesThePartialOutputAndReportsIt) {
  TFileRunErrors errors;
  const std::string src = WriteFile("big.dat", Tone(4'000'000, 10, 1000), 1, 1000);
  TFileRateConverter p;
  p.SetFactor(0.3f);
  p.SetRunErrors(&errors);
  p.Process(src, Path("part.dat"));
  // The output file's appearance shows that the run has something to remove. The idle test ends
  // the wait if the run finishes or fails first.
  WaitWithEvents([&] { return std::filesystem::exists(Path("part.dat")) || p.IsIdle(); }, 1);
  // No wait follows, so Stop has to return with the run already ended: the result and the removed
  // file are checked at once.
  p.Stop();
  ASSERT_EQ(p.LastRunResult(), frCancelled);
  EXPECT_FALSE(std::filesystem::exists(Path("part.dat")));
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors.Items()[0].SourceFile, src);
}

TEST_F(Framework, AFullDiskEndsOnlyThatFileAndReachesTheReport) {
  const std::string small = WriteFile("small.dat", std::vector<float>(1000, 1), 1, 100);
  // Both sources are written before the limit is set, as it holds for the whole process. Even at
  // one byte a sample, 400,000 samples exceed the 262,144 bytes allowed.
  const std::string large = WriteFile("large.dat", std::vector<float>(400'000, 1), 1, 100);
  TFileRunErrors errors;
  TFileConvert p;
  p.SetRunErrors(&errors);
  // Writes past 256 KB fail as on a full disk (the signal is ignored, the write returns EFBIG).
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process, so it has to be ignored before the limit can be hit.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  // Only the soft limit is lowered; with the hard one untouched, the old value can be set again
  // without privileges.
  lim.rlim_cur = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  p.Process(large, Path("large_c.dat"));
  p.WaitFor();
  // Kept now, because the next run replaces the processor's last result.
  const TFileRunResult failed = p.LastRunResult();
  p.Process(small, Path("small_c.dat"));
  p.WaitFor();
  // The limit and the handler are restored before the first check, so a fatal failure cannot leave
  // them in force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(failed, frFailed);
  EXPECT_FALSE(std::filesystem::exists(Path("large_c.dat")));
  EXPECT_EQ(p.LastRunResult(), frDone);
  EXPECT_EQ(ReadRecord(Path("small_c.dat")).size(), 1000u);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors.Items()[0].SourceFile, large);
  EXPECT_FALSE(errors.Items()[0].Reason.empty());
}

TEST_F(Framework, EightProcessorsAtOnceWriteWhatOneWritesAlone) {
  // Each processor owns its graph and its expression: eight run side by side, each file is
  // compared byte for byte with the same job run alone.
  std::vector<std::string> sources;
  for (int i = 0; i < 8; ++i) {
    // Odd numbers get two channels and twice the values: source 1 holds 2 times 60,977, or
    // 121,954. Length and tone differ from source to source.
    std::vector<float> x = Tone((60'000 + 977 * i) * (1 + i % 2), 50 + 13 * i, 8000, 0.8);
    // Every seventh value is shifted by an amount that grows with i, so data crossing between two
    // processors would show in the bytes.
    for (size_t k = 0; k < x.size(); k += 7) x[k] += 0.1f * float(i);
    sources.push_back(WriteFile("s" + std::to_string(i) + ".dat", x, 1 + i % 2, 8000));
  }
  // Both rounds build their processors here, so a difference between the files can only come from
  // running together.
  auto configure = [](int i) -> std::unique_ptr<TFileProcessor> {
    std::unique_ptr<TFileProcessor> p;
    // Eight jobs over four kinds run each kind twice, as i and i + 4, so state shared within a
    // kind would also be noticed.
    switch (i % 4) {
      case 0: {
        auto r = std::make_unique<TFileRateConverter>();
        r->SetFactor(0.75f);
        p = std::move(r);
        break;
      }
      case 1: {
        auto n = std::make_unique<TFileNormalize>();
        n->SetScaleToDynamicRange(true);
        n->SetMatchSourcePrecision(false);
        n->SetPrecision(prSmallInt);
        p = std::move(n);
        break;
      }
      case 2: {
        auto d = std::make_unique<TFileIntDiff>();
        d->SetIntegration(inTwice);
        p = std::move(d);
        break;
      }
      default: {
        auto e = std::make_unique<TFileEnvelopeDetector>();
        e->SetFactor(4);
        p = std::move(e);
        break;
      }
    }
    p->SetMathExpression("x*3 - 0.25");
    return p;
  };
  auto bytes = [](const std::string& f) { return ReadAllBytes(f); };
  std::vector<std::vector<uint8_t>> alone;
  for (int i = 0; i < 8; ++i) {
    auto p = configure(i);
    // Run waits for the end, so each reference file is finished before the next job starts and
    // before the pool exists.
    Run(*p, sources[size_t(i)], Path("alone" + std::to_string(i) + ".dat"));
    alone.push_back(bytes(Path("alone" + std::to_string(i) + ".dat")));
  }
  std::vector<std::unique_ptr<TFileProcessor>> pool;
  for (int i = 0; i < 8; ++i) {
    pool.push_back(configure(i));
    // Process returns while the worker runs. The waits stand in a loop of their own, since waiting
    // here would run the jobs one after another.
    pool.back()->Process(sources[size_t(i)], Path("together" + std::to_string(i) + ".dat"));
  }
  for (auto& p : pool) {
    p->WaitFor();
    EXPECT_EQ(p->LastRunResult(), frDone) << p->LastRunError();
  }
  for (int i = 0; i < 8; ++i) {
    // Guards the comparison: two empty or cut-off files would be equal as well.
    EXPECT_GT(alone[size_t(i)].size(), 1000u);
    EXPECT_EQ(bytes(Path("together" + std::to_string(i) + ".dat")), alone[size_t(i)]) << "processor " << i;
  }
}

TEST_F(Framework, ProgressPhasesReachTheOwnerInOrder) {
  const std::string src = WriteFile("p.dat", std::vector<float>(5000, 1), 1, 100);
  TFileConvert p;
  std::vector<TKalProgressEvent> phases;
  p.SetOnProgress([&](TObject* Sender, TKalProgressEvent Phase) {
    EXPECT_EQ(Sender, &p);
    // At the clean-up the processor is idle and its files are closed.
    if (Phase == peCleanUp) {
      EXPECT_TRUE(p.IsIdle());
    }
    phases.push_back(Phase);
  });
  Run(p, src, Path("p_out.dat"));
  // Only the first and last phases are fixed; others may lie between them. With fewer than two
  // entries the order would prove nothing.
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.front(), peInit);
  EXPECT_EQ(phases.back(), peCleanUp);
  EXPECT_EQ(p.GetDestinationFileName(), Path("p_out.dat"));
  // The name comes without folder and extension, and the extension keeps its dot.
  EXPECT_EQ(p.DestinationName(), "p_out");
  EXPECT_EQ(p.DestinationExt(), ".dat");
}

TEST_F(Framework, AnUnreadableSourceIsRefusedAndTheProcessorGoesOn) {
  const std::string good = WriteFile("good.dat", std::vector<float>(300, 2), 1, 100);
  const std::string junk = Path("junk.wav");
  // This file exists but breaks off right after its opening, so it fails in reading, while the
  // second name fails because there is no file.
  WriteAllBytes(junk, {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E', 'x'});
  TFileConvert p;
  for (const std::string& bad : {junk, Path("missing.dat")}) {
    try {
      p.Process(bad, Path("bad_out.dat"));
      ADD_FAILURE() << "no error for " << bad;
      p.WaitFor();
    } catch (const EKalvoException& e) {
      // The wording is left open, but the message must name the file so that a user can tell which
      // source was refused.
      EXPECT_NE(e.Message().find(std::filesystem::path(bad).filename().string()), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(p.IsIdle());
    EXPECT_FALSE(std::filesystem::exists(Path("bad_out.dat")));
  }
  Run(p, good, Path("good_out.dat"));
  EXPECT_EQ(ReadRecord(Path("good_out.dat")), std::vector<float>(300, 2));
}

TEST_F(Framework, DestroyingARunningProcessorLetsItsFileFinish) {
  const std::vector<float> x = Tone(1'500'000, 3, 1000);
  const std::string src = WriteFile("d.dat", x, 1, 1000);
  {
    // The inner scope destroys the processor straight after the start. No wait is called, so the
    // destructor has to let the worker finish before the file is read back.
    TFileFunction p;
    p.SetMathExpression("x+1");
    p.Process(src, Path("d_out.dat"));
  }
  const std::vector<float> y = ReadRecord(Path("d_out.dat"));
  ASSERT_EQ(y.size(), x.size());
  // A sample at every 997th place is enough to show that the values are right along the whole
  // length.
  for (size_t i = 0; i < x.size(); i += 997) ASSERT_EQ(y[i], x[i] + 1) << i;
}

TEST_F(Framework, KindsAreCreatedByClass) {
  for (const TClassInfo* k : {&TFileDemultiplex::StaticClass(), &TFileNormalize::StaticClass(),
                              &TFileCrossCorrelation::StaticClass(), &TFileSignalGenerator::StaticClass()}) {
    auto p = CreateFileProcessor(*k);
    ASSERT_TRUE(p);
    // The class info is compared by address, so the created object must report the very entry it
    // was asked for and not a base class.
    EXPECT_EQ(&p->ClassType(), k);
  }
  // A class with class info that is no file processor must be refused with an exception, not
  // answered with a null pointer.
  EXPECT_THROW(CreateFileProcessor(TSignalRead::StaticClass()), EKalvoException);
}

}  // namespace
}  // namespace kalvo::test
