// The settings file of the main form: its parts, loading, saving, save-as, the defaults file and
// the rebinding after a load.
#include <QTreeWidget>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/state/SettingsFile.h"
#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/Playback.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UserFolders.h"
#include "signal/processing/SignalFilter.h"
#include "signal/processing/Generator.h"
#include "signalio/sound/AudioSignal.h"
#include "visual/chart/Chart.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

// Moves the settings between the running form and one file, as a header followed by an ordered
// list of named parts, each with its own save and load function. A load checks the header, reads
// the first parts, applies the engine options, reads the other parts from the same memory stream
// and then rebinds slots, rows and view in AfterSettingsLoaded. A save stores the current row in
// the application state and writes the same list. The title, the defaults name and the defaults
// folder are function statics shared through small accessors, and the defaults name has to be
// fixed before the title changes.
std::string InitialTitle() {
  std::string name = fs::path(ProgramExecutable()).stem().string();
  // The first letter goes to upper case and the others to lower, so "myTOOL" gives "Mytool". The
  // casts to unsigned char are needed because the character functions are undefined for negative
  // values, which a plain char can hold.
  for (size_t i = 0; i < name.size(); ++i)
    name[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string& Title() {
  static std::string title = InitialTitle();
  return title;
}

/// Fixed when first asked, as the settings unit forms it before the program body sets the title.
const std::string& DefaultsName() {
  // A static is initialised once, so a later change of the title does not reach this name. An
  // executable called "mytool" gives "MytoolDefaults.sav".
  static const std::string name = Title() + "Defaults.sav";
  return name;
}

std::string& DefaultsFolder() {
  // Empty until SetDefaultsFolder is called; DefaultsFilePath takes empty as the program's own
  // folder.
  static std::string folder;
  return folder;
}

std::string FileNameOnly(const std::string& Path) { return fs::path(Path).filename().string(); }
std::string FolderOf(const std::string& Path) { return fs::path(Path).parent_path().string(); }

std::string Lower(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

/// Parts 3 to 7 (state, dual-channel charts, the holder's three analyzer lists) reach the engine
/// before the rest is read.
constexpr size_t PartsBeforeEngine = 5;

/// The rest of File into memory: the readers of the parts take many small pieces.
void ReadRest(TFileStream& File, TMemoryStream& Data) {
  // Counted from the current position, so the header that has already been read is left out.
  const int64_t rest = File.Size() - File.Position();
  Data.SetSize(rest);
  if (rest > 0) File.ReadBuffer(Data.Memory(), rest);
  // Back to the start, as the parts are read on from the stream's current position.
  Data.SetPosition(0);
}

}  // namespace

std::string ApplicationTitle() { return Title(); }
// The defaults name is asked for only to fix it while the old title still stands. Without that
// call, a new title set before the first use would change which defaults file is looked for.
void SetApplicationTitle(const std::string& T) {
  DefaultsName();
  Title() = T;
}
std::string DefaultsFileName() { return DefaultsName(); }
void SetDefaultsFolder(const std::string& Folder) { DefaultsFolder() = Folder; }
std::string DefaultsFilePath() {
  const fs::path folder =
      DefaultsFolder().empty() ? fs::path(ProgramExecutable()).parent_path() : fs::path(DefaultsFolder());
  return (folder / DefaultsName()).string();
}
// Only the last path component is compared, without regard to case, so a file of that name counts
// as the defaults file in whatever folder it lies.
bool NamesDefaultsFile(const std::string& FileName) {
  return Lower(FileNameOnly(FileName)) == Lower(DefaultsFileName());
}

// The order is part of the file format, because LoadSettingsFile splits the list by index: the
// first five entries have to stay those counted by PartsBeforeEngine. The functions hold plain
// pointers to the forms' objects, so the list is built anew for each load or save and not kept.
TSettingsParts TOscilanForm::SettingsParts() {
  TChart* navigation = FNavigationChart;
  TOrbitalAnalysisForm* orbital = FOrbitalAnalysisForm.get();
  TSignalGeneratorUnitForm* generators = FSignalGeneratorUnitForm.get();
  TPlot3D* surface = FSpectrogramChartsForm->Plot3D();
  return {
      {"application state", [](TStream& s) { AppState->SaveToStream(s); },
       [](TStream& s) { AppState->LoadFromStream(s); }},
      ChartStateSettingsPart("dual-channel charts", FDualChChartsForm->ChartHandling()),
      TemplateSettingsPart("spectrum analyzers", FProcessing->SpectrumAnalyzerList()),
      TemplateSettingsPart("averaged spectrum analyzers", FProcessing->AveragedSpectrumList()),
      TemplateSettingsPart("cross spectrum analyzers", FProcessing->CrossSpectrumList()),
      TemplateSettingsPart("spectrogram analyzers", FSpectrogramProcessing->SpectrumAnalyzerList()),
      ChartStateSettingsPart("spectrogram charts", FSpectrogramChartsForm->ChartHandling()),
      {"surface plot", [surface](TStream& s) { surface->SaveToStream(s); },
       [surface](TStream& s) { surface->LoadFromStream(s); }},
      {"navigation chart", [navigation](TStream& s) { SaveNavigationChart(navigation, s); },
       [navigation](TStream& s) {
         LoadNavigationChart(navigation, s);
         // Whatever axis range the file held, the time axis scales itself to the data again.
         navigation->BottomAxis().SetAutomatic(true);
       }},
      TemplateSettingsPart("batch signal generators", FFileProcessOptionsForm->SignalGenerators()),
      TemplateSettingsPart("batch filter", FFileProcessOptionsForm->SignalFilter()),
      {"signal generator view", [generators](TStream& s) { generators->SaveToStream(s); },
       [generators](TStream& s) { generators->LoadFromStream(s); }},
      ChartStateSettingsPart("orbital chart", orbital->ChartHandling(),
                             [orbital] { orbital->RestartPeakHold(); }),
  };
}

// Returns true only if all parts were read. A missing file or a wrong version is reported and
// gives false, yet the rebinding below still runs. An exception from reading a part leaves the
// method before the rebinding.
bool TOscilanForm::LoadSettingsFile(const std::string& FileName) {
  bool result = false;
  std::error_code ec;
  // With the error code argument a failed query does not throw; it counts as a file that does not
  // exist.
  if (!fs::exists(FileName, ec)) {
    MessageDlg("Configuration file " + FileName + " was not found!", mtInformation, mbOK);
  } else {
    TFileStream file(FileName, fmOpenRead);
    // Reading the header also moves the file on to the first part, where ReadRest begins.
    if (ReadSettingsHeader(file, FileName) != SettingsFileVersion) {
      MessageDlg("Configuration file " + FileName + " is not " + "compatible with this version.", mtInformation,
                 mbOK);
    } else {
      TMemoryStream data;
      ReadRest(file, data);
      const TSettingsParts parts = SettingsParts();
      LoadSettingsParts(data, parts, 0, PartsBeforeEngine, FileName);
      ApplyStateToEngine();
      // Goes on in the same stream where the first five parts ended, now with the repository path
      // and thread options of the loaded state in force.
      LoadSettingsParts(data, parts, PartsBeforeEngine, parts.size(), FileName);
      result = true;
      // Loading the defaults never makes them the file in use.
      if (!NamesDefaultsFile(FileName)) FSettingsFileName = FileName;
      ShowSettingsFileName();
    }
  }
  // An error in the rebinding is shown but does not change the result: the parts have been read by
  // then.
  try {
    AfterSettingsLoaded();
  } catch (const Exception& e) {
    MessageDlg(e.Message(), mtError, mbOK);
  }
  return result;
}

void TOscilanForm::SaveSettingsFile(const std::string& FileName) {
  // The row is stored, not the slot number. If only slots 0 and 2 have files, slot 2 stands in row
  // 1 and 1 is stored; without a current row it is −1. AfterSettingsLoaded reads the value as a
  // row too.
  AppState->SetSlotSelectionIndex(FSlotListView->currentItem() ? FSlotListView->indexOfTopLevelItem(
                                                                     FSlotListView->currentItem())
                                                               : -1);
  const TSettingsParts parts = SettingsParts();
  WriteFileReplacing(FileName, [&](TStream& s) {
    WriteSettingsHeader(s);
    SaveSettingsParts(s, parts);
  });
  SetStatusText(2, FileNameOnly(FileName));
}

void TOscilanForm::LoadDefaultSettings() {
  std::error_code ec;
  const std::string defaults = DefaultsFilePath();
  if (fs::exists(defaults, ec)) {
    LoadSettingsFile(defaults);
    // LoadSettingsFile has already done the rebinding, so it is not repeated here.
    return;
  }
  // No defaults file beside the program: the built-in defaults are the factory state.
  ResetToBuiltInDefaults();
  AfterSettingsLoaded();
}

// A newly built state is saved to memory and loaded into AppState, which keeps the object itself
// in place for those who hold it. Only the application state is reset, not the charts or analyzer
// lists, and the caller has to run AfterSettingsLoaded afterwards.
void TOscilanForm::ResetToBuiltInDefaults() {
  TMemoryStream fresh;
  {
    TFileAnalyzerAppState factory(nullptr);
    factory.SaveToStream(fresh);
  }
  fresh.SetPosition(0);
  AppState->LoadFromStream(fresh);
  ApplyStateToEngine();
  ShowSettingsFileName();
}

void TOscilanForm::ApplyStateToEngine() {
  FProcessing->SetRepositoryPath(AppState->RepositoryPath());
  ApplyThreadingOptions();
}

void TOscilanForm::ApplyThreadingOptions() {
  if (!KalvoController) return;
  if (AppState->AggressiveThreading()) KalvoController->SetBlockTime(1);
  KalvoController->SetThreadCount(AppState->CpuCoreCount());
  // The count is read back and limited to the cores: if the controller reports 16 threads on 8
  // cores, 8 are set.
  KalvoController->SetThreadCount(std::min(KalvoController->GetThreadCount(), KalvoController->GetCpuCores()));
}

void TOscilanForm::ShowSettingsFileName() { SetStatusText(2, FileNameOnly(FSettingsFileName)); }

void TOscilanForm::BindNavigationChartEvents() {
  TChart& chart = *FNavigationChart;
  chart.OnZoom = [this](TObject*) { NavigationChartZoom(); };
  chart.OnScroll = [this](TObject*) { NavigationChartScroll(); };
  chart.OnUndoZoom = [this](TObject*) { NavigationChartUndoZoom(); };
  // A chart read from a settings file brings a colour band of its own.
  AttachBandHandlers();
}

// The order matters: the slots are bound before the rows are built, building the rows marks which
// slots have valid data, and the update loop relies on that mark. The selection action then runs
// on the finished rows, and the view is set up last.
void TOscilanForm::AfterSettingsLoaded() {
  BindNavigationChartEvents();
  TSlotSelectionList* selections = AppState->SlotSelectionList();
  // Guarantees an entry 0, which the next line takes as the linked selection.
  if (selections->Count() == 0) selections->Add();
  FLinkedSelection = selections->Items(0);
  BindSlotsToProcessing();
  RebuildSlotListView();
  if (FNavigationMode != 1)
    for (int i = 0; i < AppState->SlotList()->Count(); ++i)
      if (AppState->SlotList()->Items(i)->HasValidData()) UpdateSlotAnalysis(i);
  FSlotListView->viewport()->update();
  const int row = AppState->SlotSelectionIndex();
  // The stored row may no longer exist, as slots whose files are gone get no row. A stored 3 with
  // two rows is ignored, and the selection stays as RebuildSlotListView left it.
  if (row >= 0 && row < FSlotListView->topLevelItemCount())
    FSlotListView->setCurrentItem(FSlotListView->topLevelItem(row));
  (*FActions)[TActionId::SlotSelectionAction]->trigger();
  SetupView(FViewMode);
  // A rate of zero or less leaves the timer's frequency as it was.
  if (AppState->FramesPerSecond() > 0) FPlayback->RawSignalTimer->SetFrequency(AppState->FramesPerSecond());
}

// ---- Actions ----

void TOscilanForm::LoadSettingsActionExecute() {
  TFileDialogRequest r;
  r.Filter = SettingsFileFilter;
  r.FilterIndex = 1;
  r.FileName = FileNameOnly(FSettingsFileName);
  r.InitialDir = FolderOf(FSettingsFileName);
  const TFileDialogAnswer a = RunFileDialog(r);
  if (a.Accepted) LoadSettingsFile(a.FileName);
}

void TOscilanForm::SaveSettingsActionExecute() { SaveSettingsFile(FSettingsFileName); }

void TOscilanForm::SaveSettingsAsActionExecute() {
  TFileDialogRequest r;
  r.Save = true;
  r.Title = "Save settings";
  r.Filter = SettingsFileFilter;
  r.FilterIndex = 1;
  r.FileName = FileNameOnly(FSettingsFileName);
  r.InitialDir = FolderOf(FSettingsFileName);
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted || a.FileName.empty()) return;
  // The extension is replaced, not appended: "run" and "run.cfg" both become "run.sav". The check
  // against the defaults name therefore sees the final name.
  const std::string name = fs::path(a.FileName).replace_extension(".sav").string();
  if (FileNameOnly(name) == DefaultsFileName()) {
    MessageDlg("Default configuration file can not be overwritten. Please select a different file name.",
               mtInformation, mbOK);
    SaveSettingsFile(FSettingsFileName);
    return;
  }
  SaveSettingsFile(name);
  // Set after the save, so that a save that throws leaves the former file in use.
  FSettingsFileName = name;
  // The registry names the new file at once, not only at close.
  if (FSettingsRegistry) {
    FSettingsRegistry->WriteString(ConfigRegistrySection, "ConfigFileName", name);
    FSettingsRegistry->UpdateFile();
  }
}

void TOscilanForm::LoadDefaultsActionExecute() { LoadDefaultSettings(); }

}  // namespace kalvo
