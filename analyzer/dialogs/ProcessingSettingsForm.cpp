/*
 * Shows a modal dialog of two pages for the CPU settings and the peak and work folders held by the
 * application state. The constructor builds and connects the controls; Execute fills them from the
 * state and KalvoController, runs the dialog and writes the values back after OK. Toggling the
 * threading box and confirming a clear button do not wait for OK: both act on the state at once.
 * KalvoController may be null; one core is then assumed and the native settings are left alone.
 */
#include "analyzer/dialogs/ProcessingSettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/ModalDialogs.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

// A folder group: "Path:", the edit, "..." and the clear button.
QGroupBox* FolderGroup(const char* Title, const char* EditName, const char* ButtonName, const char* ClearName,
                       const char* ClearCaption, QLineEdit*& Edit, QToolButton*& Button, QPushButton*& Clear) {
  // The new edit and buttons go back through the reference parameters. Adding them to the layout
  // makes the group box their parent, which deletes them with it.
  auto* g = new QGroupBox(Title);
  auto* l = new QGridLayout(g);
  l->addWidget(new QLabel("Path:"), 0, 0);
  Edit = new QLineEdit;
  Edit->setObjectName(EditName);
  Edit->setMinimumWidth(320);
  l->addWidget(Edit, 0, 1);
  Button = new QToolButton;
  Button->setText("...");
  Button->setObjectName(ButtonName);
  l->addWidget(Button, 0, 2);
  Clear = new QPushButton(ClearCaption);
  Clear->setObjectName(ClearName);
  l->addWidget(Clear, 1, 1, Qt::AlignLeft);
  return g;
}

}  // namespace

TProcessingSettingsForm::TProcessingSettingsForm(TFileAnalyzerAppState* State) : FState(State) {
  setObjectName("ProcessingSettingsForm");
  setWindowTitle("Settings");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* main = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl");

  auto* multicore = new QWidget;
  auto* ml = new QVBoxLayout(multicore);
  auto* group = new QGroupBox("Multi-core support");
  auto* gl = new QGridLayout(group);
  const int cores = KalvoController ? KalvoController->GetCpuCores() : 1;
  const int cache = KalvoController ? KalvoController->GetCpuCacheSize() : 0;
  FCoreLabel = MakeLabel("CpuCoreCountLabel", "CPU core count = " + std::to_string(cores));
  // Integer division drops a partial kilobyte: 262144 gives 256, 1000 gives 0.
  FCacheLabel = MakeLabel("CPUCacheSizeLabel", "CPU cache size = " + std::to_string(cache / 1024) + " [KB]");
  FCoreCountEdit = MakeFloatEdit({"CoreCountEdit", "1", "1", "1", "1", true, false, "0", "+0i"});
  // The upper limit follows the machine and is at least 1, so a reported count of 0 still leaves
  // one core to choose.
  FCoreCountEdit->SetMaxValue(std::to_string(std::max(1, cores)));
  FMultiThreadingBox = MakeCheck("MultiThreadingBox", "Aggressive multi-threading",
                                 "Speeds up application, but uses disproportionally more CPU.");
  gl->addWidget(FCoreLabel, 0, 0, 1, 2);
  gl->addWidget(new QLabel("Maximum cores used:"), 1, 0);
  gl->addWidget(FCoreCountEdit, 1, 1);
  gl->addWidget(FCacheLabel, 2, 0, 1, 2);
  gl->addWidget(FMultiThreadingBox, 3, 0, 1, 2);
  gl->setColumnStretch(2, 1);
  ml->addWidget(group);
  ml->addStretch(1);
  FPages->addTab(multicore, "Multicore support");

  auto* folders = new QWidget;
  auto* fl = new QVBoxLayout(folders);
  // FolderGroup sets the edit and button members here, so both calls must come before the connects
  // below use them.
  fl->addWidget(FolderGroup("Directory where peak files are stored", "PeakDirEdit", "PeakDirButton",
                            "ClearPeakFilesButton", "Clear all files", FPeakDirEdit, FPeakDirButton, FClearPeakButton));
  fl->addWidget(FolderGroup("Directory where work files are stored", "WorkDirEdit", "WorkDirButton",
                            "ClearWorkFilesButton", "Clear al files", FWorkDirEdit, FWorkDirButton, FClearWorkButton));
  fl->addStretch(1);
  FPages->addTab(folders, "Working directory");
  main->addWidget(FPages, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOKButton = new QPushButton("OK");
  FOKButton->setObjectName("OKButton");
  FOKButton->setDefault(true);
  FCancelButton = new QPushButton("Cancel");
  FCancelButton->setObjectName("CancelButton");
  buttons->addWidget(FOKButton);
  buttons->addWidget(FCancelButton);
  main->addLayout(buttons);

  connect(FOKButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(FCancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // The mode is taken at once (Cancel keeps it); the native block time follows only after OK.
  connect(FMultiThreadingBox, &QCheckBox::toggled, this, [this](bool On) { FState->SetAggressiveThreading(On); });
  connect(FPeakDirButton, &QToolButton::clicked, this, [this] { ChooseFolder(FPeakDirEdit); });
  connect(FWorkDirButton, &QToolButton::clicked, this, [this] { ChooseFolder(FWorkDirEdit); });
  // Both clear buttons share ClearFolder; the member pointers select the folder setter and the
  // deletion that run on the state.
  connect(FClearPeakButton, &QPushButton::clicked, this, [this] {
    ClearFolder("peaks", FPeakDirEdit, &TFileAnalyzerAppState::SetRepositoryPath, &TFileAnalyzerAppState::ClearPeakFiles);
  });
  connect(FClearWorkButton, &QPushButton::clicked, this, [this] {
    ClearFolder("work", FWorkDirEdit, &TFileAnalyzerAppState::SetWorkPath, &TFileAnalyzerAppState::ClearWorkFiles);
  });
}

// Nothing changes unless the question is answered with OK. ClearFiles takes no argument, so the
// edit's text has to reach the state through SetPath first; that folder change stays even if the
// dialog is cancelled later.
void TProcessingSettingsForm::ClearFolder(const char* What, QLineEdit* Edit,
                                          void (TFileAnalyzerAppState::*SetPath)(const std::string&),
                                          void (TFileAnalyzerAppState::*ClearFiles)()) {
  if (MessageDlg(std::string("Are you sure you want to delete all files in the \"") + What + "\" dir?", mtConfirmation,
                 mbOK | mbCancel) != mrOk)
    return;
  (FState->*SetPath)(Edit->text().toStdString());
  // Qt stacks override cursors, so this call needs the matching restore after the deletion.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  (FState->*ClearFiles)();
  QApplication::restoreOverrideCursor();
}

// Choosing D:/data/peaks/a.dat puts D:/data/peaks into the edit. Only the text changes here; the
// state takes it in Execute after OK, or in ClearFolder.
void TProcessingSettingsForm::ChooseFolder(QLineEdit* Edit) {
  TFileDialogRequest r;
  r.Title = "Open";
  r.Filter = "All files (*.*)|*.*";
  r.InitialDir = Edit->text().toStdString();
  const TFileDialogAnswer a = RunFileDialog(r);
  if (a.Accepted) Edit->setText(QString::fromStdString(fs::path(a.FileName).parent_path().string()));
}

// Reloads the edits and the check box on each call, so text left from a cancelled run does not
// come back.
bool TProcessingSettingsForm::Execute() {
  FPages->setCurrentIndex(0);
  FPeakDirEdit->setText(QString::fromStdString(FState->RepositoryPath()));
  FWorkDirEdit->setText(QString::fromStdString(FState->WorkPath()));
  FCoreCountEdit->SetIntPosition(KalvoController ? KalvoController->GetThreadCount() : 1);
  // If this changes the box, its toggled handler writes the same value back to the state, so the
  // mode stays as it was.
  FMultiThreadingBox->setChecked(FState->AggressiveThreading());
  if (ShowModal(*this) != QDialog::Accepted) return false;
  // The state keeps its folder when the text names none that exists.
  FState->SetRepositoryPath(FPeakDirEdit->text().toStdString());
  FState->SetWorkPath(FWorkDirEdit->text().toStdString());
  // Read once so that the native libraries and the state get the same count; the state gets it
  // even without a controller.
  const int n = FCoreCountEdit->IntPosition();
  if (KalvoController) KalvoController->SetThreadCount(n);
  FState->SetCpuCoreCount(n);
  FState->SetAggressiveThreading(FMultiThreadingBox->isChecked());
  // Must follow SetAggressiveThreading, because the mode is read back from the state.
  if (KalvoController) KalvoController->SetBlockTime(FState->AggressiveThreading() ? 1 : 0);
  return true;
}

}  // namespace kalvo
