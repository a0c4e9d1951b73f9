// The application state and its per-user folders: defaults, what the component stream leaves
// out and gets back, the folder setters, clearing overview and work files, and where the files
// live under XDG_DATA_HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analyzer/state/AppState.h"
#include "analyzer/state/SettingsFile.h"
#include "analyzer/common/CommonRoutines.h"
#include "tests/analyzer/AnalyzerFixture.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::TTempHome;

// Creates the file or cuts an existing one back to Text. The folder must exist: the stream reports
// nothing when it cannot open the file, and a later check would then mislead.
void Touch(const fs::path& P, const std::string& Text = "x") { std::ofstream(P) << Text; }

// The temporary home comes before the first question for a folder, so the paths resolve below it.
// The expected strings end in a slash because callers append file names directly.
TEST(UserFolders, LiveUnderTheDataHomeInAFolderNamedAfterTheProgram) {
  TTempHome home;
  const std::string folder = (home.Data() / "test_analyzer").string() + "/";
  EXPECT_EQ(GetUserDataFolder(), folder);
  EXPECT_EQ(GetConfigFileName(), folder + "test_analyzer.sav");
  EXPECT_EQ(GetPeakFolder(), folder + "Peak/");
  EXPECT_EQ(GetWorkFolder(), folder + "Work/");
  TFileAnalyzerAppState state(nullptr);
  EXPECT_TRUE(fs::is_directory(folder + "Peak"));
  EXPECT_TRUE(fs::is_directory(folder + "Work"));
  EXPECT_EQ(state.RepositoryPath(), folder + "Peak/");
  EXPECT_EQ(state.WorkPath(), folder + "Work/");
}

TEST(UserFolders, ListFilesMatchesMasksWithFullPaths) {
  TTempHome home;
  const std::string dir = home.Dir.Path.string() + "/";
  for (const char* n : {"a.peak", "a.peakk", "b.dat", "noext"}) Touch(dir + n);
  // Each call fills a fresh list and sorts it, since a directory is read in no fixed order and the
  // results are compared as whole lists.
  auto list = [&](const char* Mask) {
    std::vector<std::string> l;
    ListFiles(Mask, dir, l);
    std::sort(l.begin(), l.end());
    return l;
  };
  EXPECT_EQ(list("*.peak*"), (std::vector<std::string>{dir + "a.peak", dir + "a.peakk"}));
  EXPECT_EQ(list("*.dat"), (std::vector<std::string>{dir + "b.dat"}));
  // The everything-mask lists "." and ".." and names without a dot as well.
  const auto all = list("*.*");
  EXPECT_NE(std::find(all.begin(), all.end(), dir + "."), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), dir + ".."), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), dir + "noext"), all.end());
  EXPECT_TRUE(list("*.wav").empty());
}

TEST(AppState, FreshStateHas32ColouredSlotsAndTheDefaults) {
  TTempHome home;
  TFileAnalyzerAppState s(nullptr);
  ASSERT_EQ(s.SlotList()->Count(), 32);
  EXPECT_EQ(s.SlotList()->Items(0)->Color(), 0xFF0000);
  EXPECT_EQ(s.SlotList()->Items(31)->Color(), 0);
  EXPECT_EQ(s.SlotSelectionList()->Count(), 0);
  EXPECT_EQ(s.SlotSelectionIndex(), -1);
  EXPECT_EQ(s.FramesPerSecond(), 10.0f);
  EXPECT_EQ(s.PlaybackFrequency(), 44100);
  EXPECT_TRUE(s.AmplifyToDynamicRange());
  EXPECT_EQ(s.FileProcessing()->SelectionStop(), -1);
  // The f suffix matters: the double 0.00001 is not equal to the float nearest to it, and the
  // comparison is exact.
  EXPECT_EQ(s.FileProcessing()->FilterRipple(), 0.00001f);
  EXPECT_EQ(s.FileProcessing()->Integration(), inOnce);
  EXPECT_EQ(s.FileProcessing()->ProcessMode(), fpBatch);
}

// Covers both halves of leaving defaults out of the stream: names of unchanged properties must be
// absent from the saved bytes, and loading must still put those properties back to their defaults
// in a state that holds other values.
TEST(AppState, DeclaredDefaultsAreNotWrittenYetComeBackOnLoading) {
  TTempHome home;
  TFileAnalyzerAppState saved(nullptr);
  saved.SetFramesPerSecond(25);
  saved.FileProcessing()->SetMathExpression("x*2");
  saved.SlotList()->Items(4)->SetFileName("/x/run.wav");
  saved.SlotSelectionList()->Add();
  saved.SlotSelectionList()->Items(0)->SlotList()->Add(4);
  TMemoryStream m;
  saved.SaveToStream(m);
  // Built with an explicit size because the stream is binary, and a zero byte would otherwise end
  // the text early.
  const std::string text(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  EXPECT_EQ(text.find("AmplifyToDynamicRange"), std::string::npos);
  EXPECT_EQ(text.find("Integration"), std::string::npos);
  // Shows that a changed property's name can be found in the bytes, without which the two absences
  // above would prove nothing.
  EXPECT_NE(text.find("FramesPerSecond"), std::string::npos);

  TFileAnalyzerAppState loaded(nullptr);
  // Both values are moved off their defaults first. A load that merely skipped the missing
  // properties would leave false and diffTwice standing.
  loaded.SetAmplifyToDynamicRange(false);
  loaded.FileProcessing()->SetIntegration(diffTwice);
  // Saving leaves the position at the end of the stream, so it is set back before reading.
  m.SetPosition(0);
  loaded.LoadFromStream(m);
  EXPECT_TRUE(loaded.AmplifyToDynamicRange());
  EXPECT_EQ(loaded.FileProcessing()->Integration(), inOnce);
  EXPECT_EQ(loaded.FramesPerSecond(), 25.0f);
  EXPECT_EQ(loaded.FileProcessing()->MathExpression(), "x*2");
  EXPECT_EQ(loaded.SlotList()->Items(4)->FileName(), "/x/run.wav");
  ASSERT_EQ(loaded.SlotSelectionList()->Count(), 1);
  EXPECT_EQ(loaded.SlotSelectionList()->Items(0)->SlotList()->Items(0), 4);
  EXPECT_EQ(m.Position(), m.Size()) << "the three parts are read whole";
}

TEST(AppState, FolderSettersTakeOnlyExistingFolders) {
  TTempHome home;
  TFileAnalyzerAppState s(nullptr);
  const std::string peak = s.RepositoryPath();
  const std::string other = home.Dir.Path.string();
  struct Case {
    // The two accepted forms differ only in the closing slash. The repository and work paths come
    // back with one slash either way, while the last path comes back exactly as given.
    std::string Value;
    bool Taken;
  } cases[] = {{other + "/missing", false}, {"", false}, {other, true}, {other + "/", true}};
  for (const Case& c : cases) {
    // A new state for each case, so that a refused value is compared with the default folder and
    // not with one accepted a case earlier.
    TFileAnalyzerAppState t(nullptr);
    t.SetRepositoryPath(c.Value);
    t.SetWorkPath(c.Value);
    t.SetLastPath(c.Value);
    EXPECT_EQ(t.RepositoryPath(), c.Taken ? other + "/" : peak) << c.Value;
    EXPECT_EQ(t.WorkPath(), c.Taken ? other + "/" : s.WorkPath()) << c.Value;
    EXPECT_EQ(t.LastPath(), c.Taken ? c.Value : "") << c.Value;
  }
  // A saved state naming a folder that is gone keeps the folder in use.
  TFileAnalyzerAppState saved(nullptr);
  const fs::path gone = home.Dir.Path / "gone";
  // The folder must exist while the setter runs, or the setter would refuse it and the stream
  // would not name it. It is removed only between saving and loading.
  fs::create_directories(gone);
  saved.SetWorkPath(gone.string());
  TMemoryStream m;
  saved.SaveToStream(m);
  fs::remove(gone);
  m.SetPosition(0);
  s.LoadFromStream(m);
  EXPECT_EQ(s.WorkPath(), GetWorkFolder());
}

TEST(AppState, ClearPeakFilesDeletesOnlyOverviewFiles) {
  TTempHome home;
  TFileAnalyzerAppState s(nullptr);
  const fs::path peak = s.RepositoryPath();
  // The .bak name also contains ".peak" and would match a mask such as "*.peak*", yet it has to
  // survive, as does the folder whose name ends in ".peak".
  for (const char* n : {"run1.wav.peak", "run1.wav.peakk", "run1.wav.peak.bak", "notes.txt"}) Touch(peak / n);
  fs::create_directories(peak / "sub.peak");
  s.ClearPeakFiles();
  EXPECT_FALSE(fs::exists(peak / "run1.wav.peak"));
  EXPECT_FALSE(fs::exists(peak / "run1.wav.peakk"));
  EXPECT_TRUE(fs::exists(peak / "run1.wav.peak.bak"));
  EXPECT_TRUE(fs::exists(peak / "notes.txt"));
  EXPECT_TRUE(fs::is_directory(peak / "sub.peak"));

  const fs::path work = s.WorkPath();
  Touch(work / "a.tmp");
  // A name without a dot has to go too: clearing work files is not limited by extension, but it
  // leaves subfolders in place.
  Touch(work / "plain");
  fs::create_directories(work / "keep");
  s.ClearWorkFiles();
  EXPECT_FALSE(fs::exists(work / "a.tmp"));
  EXPECT_FALSE(fs::exists(work / "plain"));
  EXPECT_TRUE(fs::is_directory(work / "keep"));
}

// The fields start away from their reset values, so each check shows a real change. The two resets
// run in turn on one object: the source flags go from false to true with the first and back to
// false with the second, which also takes the file format from ffWav to ffDat.
TEST(FileProcessingSettings, JobResetsRestoreTheirFields) {
  TFileProcessingSettings f;
  f.SetSourceFilePrecision(false);
  f.SetSourceFileFormat(false);
  f.SetScaleFactor(3);
  f.SetMathExpression("x");
  f.SetSelectionStop(9);
  f.SetTextRealFormat("%g");
  f.SetRateConversionDstFSCustom(true);
  f.SetFileFormat(ffWav);
  f.SetFilePrecision(prInt24);
  f.SetBandwidth(0.1f);
  f.ResetJobSettings();
  EXPECT_TRUE(f.SourceFilePrecision() && f.SourceFileFormat());
  EXPECT_EQ(f.ScaleFactor(), 1.0f);
  EXPECT_EQ(f.MathExpression(), "");
  EXPECT_EQ(f.SelectionStop(), -1);
  EXPECT_EQ(f.TextRealFormat(), "");
  EXPECT_FALSE(f.RateConversionDstFSCustom());
  EXPECT_EQ(f.FileFormat(), ffWav) << "not a job setting";
  EXPECT_EQ(f.Bandwidth(), 0.1f);
  f.ResetSlotJobSettings();
  EXPECT_FALSE(f.SourceFilePrecision() || f.SourceFileFormat());
  EXPECT_EQ(f.FileFormat(), ffDat);
  EXPECT_EQ(f.FilePrecision(), prSingle);
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
  TTempHome home;
  const std::string name = (home.Dir.Path / "s.sav").string();
  WriteFileReplacing(name, [](TStream& s) { s.WriteBuffer("old contents", 12); });
  EXPECT_THROW(WriteFileReplacing(name,
                                  [](TStream& s) {
                                    // These three bytes reach the stream before the exception, so
                                    // writing straight into the target would have destroyed the
                                    // old text.
                                    s.WriteBuffer("new", 3);
                                    throw EWriteError("disk full");
                                  }),
               EWriteError);
  const auto bytes = test::ReadBytes(name);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
  // Here the writer does nothing, so the exception can only come from creating the file in a
  // folder that does not exist.
  EXPECT_THROW(WriteFileReplacing((home.Dir.Path / "no" / "such" / "s.sav").string(), [](TStream&) {}),
               EFCreateError);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  // Subfolders count as well, so a temporary file left by either failed write would raise the
  // number to 2.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.Dir.Path)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace kalvo
