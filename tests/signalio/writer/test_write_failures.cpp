// A writer that cannot write: the error is reported, and what was written before stays a valid
// file that says how much it holds. The disk running full is simulated with the process's file
// size limit, which fails writes past it exactly as a full disk does.
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>

#include "WriterFixture.h"

namespace kalvo::test {
namespace {

/// Limits the size of files this process writes, for the life of the object.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit r = FOld;
    r.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

class WriteFailureTest : public SignalFileTest {};

TEST_F(WriteFailureTest, AFullDiskRaisesAndLeavesTheBlocksWrittenBeforeReadable) {
  // Blocks of 2000 values; the "disk" takes Header bytes, FullBlocks blocks and part of one more.
  const struct {
    const char* Name;
    TPrecision Precision;
    int Channels;
    int64_t Header;
    int64_t FullBlocks;
  } cases[] = {{"full.dat", prSmallInt, 2, 24, 3}, {"full.wav", prSmallInt, 2, 68, 2}, {"full.bin", prSingle, 1, 8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = PathOf(c.Name);
    const int64_t blockBytes = 2000 * PrecisionBytes(c.Precision, false);
    TBlockSource src(c.Channels, 8000);
    TSignalWrite w(nullptr);
    w.SetName("Recorder");
    w.SetFileName(path);
    w.SetPrecision(c.Precision);
    w.SetInput(&src.Signal);
    std::vector<float> written;
    std::string message;
    {
      TFileSizeLimit limit(rlim_t(c.Header + c.FullBlocks * blockBytes + blockBytes / 3));
      for (int b = 0; b < 10 && message.empty(); ++b) {
        src.Set(Pattern(2000, -3000 + b, 3000 + b));
        try {
          w.Update();
          written.insert(written.end(), src.Signal.Data()->Values(), src.Signal.Data()->Values() + 2000);
        } catch (const Exception& e) {
          message = e.Message();
        }
      }
    }
    EXPECT_EQ(message.rfind("Recorder: Error writing file " + path + ": ", 0), 0u) << message;
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(int64_t(written.size()), c.FullBlocks * 2000);
    // The file holds the whole blocks written before the failure, and its header says so.
    TSignalRead r(nullptr);
    const std::vector<float> back = ReadRecord(path, 0, &r);
    EXPECT_EQ(r.NumberOfRecords(), 1);
    EXPECT_EQ(back, written);
    if (std::string(c.Name) == "full.wav") {
      const std::string info = RunCommand("sox --i '" + path + "' 2>&1");
      EXPECT_NE(info.find(std::to_string(c.FullBlocks * 1000) + " samples"), std::string::npos) << info;
      const auto b = ReadAllBytes(path);
      uint32_t riff, data;
      std::memcpy(&riff, &b[4], 4);
      std::memcpy(&data, &b[64], 4);
      EXPECT_EQ(riff, b.size() - 8);
      EXPECT_EQ(data, b.size() - 68);
    }
    w.CloseFile();  // closing after the failure is harmless
  }
}

/// Update of W that must fail; its message.
std::string FailingUpdate(TSignalWrite& W) {
  try {
    W.Update();
  } catch (const Exception& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST_F(WriteFailureTest, BlocksAfterAWriteFailureReportItAgainAndNeverReplaceTheFile) {
  for (const char* name : {"again.dat", "again.wav", "again.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    TBlockSource src(1, 8000);
    TSignalWrite w(nullptr);
    w.SetName("Recorder");
    w.SetFileName(path);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set(Pattern(3000, -3000, 3000));
    w.Update();
    std::string first;
    {
      TFileSizeLimit limit(rlim_t(std::filesystem::file_size(path) + 100));
      first = FailingUpdate(w);
    }
    EXPECT_EQ(first.rfind("Recorder: Error writing file " + path + ": ", 0), 0u) << first;
    const auto kept = ReadAllBytes(path);
    for (int b = 0; b < 2; ++b) EXPECT_EQ(FailingUpdate(w), first);
    w.CloseFile();
    EXPECT_EQ(FailingUpdate(w), first);
    EXPECT_EQ(ReadAllBytes(path), kept);
    EXPECT_EQ(ReadRecord(path).size(), 3000u);
    // A file asked for anew is created.
    w.CreateFile();
    w.Update();
    w.CloseFile();
    EXPECT_EQ(ReadRecord(path).size(), 3000u);
  }
}

TEST_F(WriteFailureTest, AFailureInARecordHeaderLeavesTheRecordsBeforeItAsTheyWere) {
  // ".dbn" values are refused (single precision), so its records hold none.
  for (const char* name : {"head.dat", "head.bin", "head.dbn"}) {
    const bool values = std::string(name) != "head.dbn";
    for (bool append : {false, true}) {
      SCOPED_TRACE(std::string(name) + (append ? " appended" : " new"));
      const std::string path = PathOf(name);
      std::filesystem::remove(path);
      TBlockSource src(1, 8000);
      auto run = [&](const std::vector<float>& Block, bool Append) {
        TSignalWrite w(nullptr);
        w.SetFileName(path);
        w.SetAppendFile(Append);
        w.SetInput(&src.Signal);
        src.Set(Block);
        w.Update();
        w.CloseFile();
      };
      const std::vector<float> one = values ? Pattern(100, -50, 50) : std::vector<float>{};
      const std::vector<float> two = values ? Pattern(60, 0, 9) : std::vector<float>{};
      if (append) run(one, false);
      const auto before = ReadAllBytes(path);
      {
        TFileSizeLimit limit(rlim_t(before.size() + 5));  // part of the next header fits
        EXPECT_THROW(run(two, true), Exception);
      }
      EXPECT_EQ(ReadAllBytes(path), before);
      // The next run appends a record that reads back after the earlier ones.
      run(two, true);
      TSignalRead r(nullptr);
      EXPECT_EQ(ReadRecord(path, 0, &r), append ? one : two);
      EXPECT_EQ(r.NumberOfRecords(), append ? 2 : 1);
      if (append) {
        EXPECT_EQ(ReadRecord(path, 1), two);
      }
    }
  }
}

TEST_F(WriteFailureTest, AWavHeaderTornByAFullDiskLeavesNoFile) {
  // The header takes 68 bytes: the "disk" ends inside the "fmt " chunk, or inside "data"'s header.
  for (rlim_t room : {34, 67}) {
    SCOPED_TRACE(room);
    const std::string path = PathOf("torn.wav");
    TBlockSource src(2, 8000);
    TSignalWrite w(nullptr);
    w.SetName("Recorder");
    w.SetFileName(path);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set(Pattern(200, -9, 9));
    {
      TFileSizeLimit limit(room);
      EXPECT_EQ(FailingUpdate(w), "Recorder: Error creating wave file!");
    }
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
    w.Update();  // with room again the recording starts
    w.CloseFile();
    EXPECT_EQ(ReadRecord(path), Pattern(200, -9, 9));
  }
}

TEST_F(WriteFailureTest, AFileDeletedWhileWrittenIsReportedWhenClosed) {
  for (const char* name : {"gone.dat", "gone.wav", "gone.raw"}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    TBlockSource src(1, 8000);
    TSignalWrite w(nullptr);
    w.SetName("Recorder");
    w.SetFileName(path);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set(Pattern(500, -9, 9));
    w.Update();
    std::filesystem::remove(path);  // by another program
    w.Update();
    const std::string message = "Error writing file " + path + ": the file was deleted while it was written";
    try {
      w.CloseFile();
      ADD_FAILURE() << "no error";
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(FailingUpdate(w), "Recorder: " + message);  // no new file of the later blocks alone
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(WriteFailureTest, NoRoomForTheInfoChunkStillLeavesACompleteWav) {
  const std::string path = PathOf("noinfo.wav");
  TBlockSource src(1, 8000);
  TSignalWrite w(nullptr);
  w.SetFileName(path);
  w.SetPrecision(prSmallInt);
  w.SetInput(&src.Signal);
  src.Set(Pattern(1000, -500, 500));
  w.Update();
  {
    TFileSizeLimit limit(68 + 2000 + 10);  // the samples fit, the "LIST" chunk does not
    EXPECT_THROW(
        try { w.CloseFile(); } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Error closing wav file!");
          throw;
        },
        EKalvoException);
  }
  EXPECT_TRUE(w.IsOpen());  // as the failure leaves it; the next close completes
  w.CloseFile();
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(ReadRecord(path), Pattern(1000, -500, 500));
  const auto b = ReadAllBytes(path);
  ASSERT_EQ(b.size(), 68u + 2000);
  uint32_t riff;
  std::memcpy(&riff, &b[4], 4);
  EXPECT_EQ(riff, b.size() - 8);
}

TEST_F(WriteFailureTest, AFailedCreateLeavesAnExistingFileUntouched) {
  const std::vector<uint8_t> old = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
  TBlockSource src(1, 8000);
  src.Set(Pattern(100, 0, 9));
  // A read-only file cannot be replaced (skipped when running as root, who may write anyway).
  const std::string ro = Write("readonly.dat", old);
  std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
  const bool enforced = access(ro.c_str(), W_OK) != 0;
  // A WAV file that another writer holds.
  const std::string held = Write("held.wav", old);
  const int holder = ::open(held.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  const struct {
    std::string Path;
    std::string Message;
  } cases[] = {{ro, "Cannot create file \"" + ro + "\". Permission denied"}, {held, "Error creating wave file!"}};
  for (const auto& c : cases) {
    if (c.Path == ro && !enforced) continue;
    SCOPED_TRACE(c.Path);
    TSignalWrite w(nullptr);
    w.SetFileName(c.Path);
    w.SetInput(&src.Signal);
    try {
      w.WriteBlock();
      ADD_FAILURE() << "no exception";
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(ReadAllBytes(c.Path), old);
  }
  ::close(holder);
}

}  // namespace
}  // namespace kalvo::test
