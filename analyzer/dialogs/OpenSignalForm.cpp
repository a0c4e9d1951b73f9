/*
 * Runs a modal dialog that picks a signal file for a slot and sets its record, channel, scale,
 * name, colour and raw sample format. OpenNew starts with the file chooser and goes on to Execute,
 * which loads the slot into the controls, shows the form and returns whether OK was pressed. The
 * handlers write into the slot while the form is open, so Cancel copies back a snapshot. One
 * reader describes the chosen file, and RefreshFileInfo carries its properties into the controls
 * with FUpdating set, which keeps the raw format handlers from answering that update.
 */
#include "analyzer/dialogs/OpenSignalForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "analyzer/slots/Slots.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/rtl/FloatFormat.h"
#include "signalio/SignalRead.h"
#include "visual/chart/ChartColors.h"
#include "visual/forms/FormBuilder.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

// Precision box position <-> sample precision, both ways.
constexpr TPrecision PrecisionAt[] = {prDouble, prSingle, prInteger, prInt24, prSmallInt, prShortInt};

// Gives the box position of a precision, for instance 1 for prSingle. The table has to keep the
// order of the entries BuildControls puts into PrecisionBox, because the box's handler uses the
// position as an index into it. A precision outside the table gives -1, and RefreshFileInfo then
// leaves the box as it is.
int PrecisionIndex(TPrecision P) {
  for (int i = 0; i < 6; ++i)
    if (PrecisionAt[i] == P) return i;
  return -1;
}

// With an error_code, is_regular_file answers false on a failed lookup instead of throwing, so an
// unreachable path counts as missing. So does a folder, which is not a regular file.
bool FileThere(const std::string& Name) {
  std::error_code ec;
  return !Name.empty() && fs::is_regular_file(Name, ec);
}

const char* const CaptionMissing = "File selection - File specified does not exist!";

}  // namespace

// Pairs of caption and mask split by bars. The order matters to Browse, which asks for entry 8,
// counted from 1: all known extensions. A pair put in before it would shift that number.
const char* TOpenSignalForm::FileFilter() {
  return "Binary multi precision records (*.dat)|*.dat|Single column ASCII (*.sfs)|*.sfs|Two column ASCII "
         "(*.asc)|*.asc|Windows PCM (*.wav)|*.wav|Raw PCM (*.raw)|*.raw|Raw PCM (*.pcm)|*.pcm|Text "
         "(*.txt)|*.txt|All known file extensions|*.dat;*.sfs;*.asc;*.wav;*.raw;*.pcm;*.txt|All files (*.*)|*.*";
}

// The controls are built before the handlers are bound: binding needs the widgets, and the
// starting values set while building then reach no handler.
TOpenSignalForm::TOpenSignalForm()
    : FBackupSlot(std::make_unique<TSlotItem>()), FReader(std::make_unique<TSignalRead>(nullptr)) {
  setObjectName("OpenSignalForm");
  setWindowTitle("File selection");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BuildControls();
  BindHandlers();
  // Closing in any way lets go of the file.
  connect(this, &QDialog::finished, this, [this] { FReader->CloseFile(); });
}

TOpenSignalForm::~TOpenSignalForm() = default;

void TOpenSignalForm::BuildControls() {
  auto* main = new QVBoxLayout(this);
  // Ties the form's size to its layout, so it grows and shrinks by itself when the raw format
  // panel is shown or hidden.
  main->setSizeConstraint(QLayout::SetFixedSize);

  auto* fileGroup = new QGroupBox("File name", this);
  auto* fl = new QHBoxLayout(fileGroup);
  fl->addWidget(new QLabel("File:"));
  FFileEdit = new QLineEdit;
  FFileEdit->setObjectName("FileEdit");
  // Read only, so the path changes in Browse and Execute alone, which deal with the reader as
  // well. Typing here would leave the reader on another file.
  FFileEdit->setReadOnly(true);
  FFileEdit->setMinimumWidth(380);
  fl->addWidget(FFileEdit, 1);
  FBrowseButton = new QToolButton;
  FBrowseButton->setText("...");
  FBrowseButton->setObjectName("BrowseButton");
  fl->addWidget(FBrowseButton);
  main->addWidget(fileGroup);

  auto* row = new QHBoxLayout;
  auto* info = new QGroupBox("File information", this);
  auto* il = new QVBoxLayout(info);
  FFormatLabel = MakeLabel("FormatLabel", "Format:");
  FFormatLabel->setWordWrap(true);
  FFormatLabel->setMinimumWidth(200);
  FTotalRecordsLabel = MakeLabel("TotalRecordsLabel", "Total records:");
  FFileSizeLabel = MakeLabel("FileSizeLabel", "File size:");
  for (QLabel* l : {FFormatLabel, FTotalRecordsLabel, FFileSizeLabel}) il->addWidget(l);
  il->addStretch(1);
  row->addWidget(info, 1);

  auto* sel = new QGroupBox("Record/Channel selection", this);
  auto* sl = new QGridLayout(sel);
  // The upper limits of this edit and the next are set by RefreshFileInfo once a file has been
  // opened.
  FRecordNumberEdit = MakeFloatEdit({"RecordNumberEdit", "0", "0", "0", "1", true, false, "0", "+0i"});
  FChannelNumberEdit = MakeFloatEdit({"ChannelNumberEdit", "0", "0", "0", "1", true, false, "0", "+0i"});
  // The lower limit lies above 0, so the scale can be neither zero nor negative.
  FScaleFactorEdit = MakeFloatEdit({"ScaleFactorEdit", "1E-300", "1E300", "1", "0.1", false, true});
  sl->addWidget(new QLabel("Record number:"), 0, 0);
  sl->addWidget(FRecordNumberEdit, 0, 1);
  sl->addWidget(new QLabel("Channel number:"), 1, 0);
  sl->addWidget(FChannelNumberEdit, 1, 1);
  sl->addWidget(new QLabel("Scale factor:"), 2, 0);
  sl->addWidget(FScaleFactorEdit, 2, 1);
  row->addWidget(sel);
  main->addLayout(row);

  auto* nameGroup =
      new QGroupBox("Name of the slot also used as the title of associated series in the charts and series color", this);
  auto* nl = new QGridLayout(nameGroup);
  nl->addWidget(new QLabel("Slot name: "), 0, 0);
  FSeriesTitleEdit = new QLineEdit;
  FSeriesTitleEdit->setObjectName("SeriesTitleEdit");
  nl->addWidget(FSeriesTitleEdit, 0, 1);
  FUseFileNameBox = MakeCheck("UseFileNameForSlotBox", "Use file name");
  nl->addWidget(FUseFileNameBox, 0, 2);
  nl->addWidget(new QLabel("Color:"), 0, 3);
  FShape = new QFrame;
  FShape->setObjectName("Shape1");
  FShape->setToolTip("Click to edit");
  FShape->setFrameShape(QFrame::Box);
  FShape->setFixedSize(40, 20);
  FShape->setAutoFillBackground(true);
  FShape->setCursor(Qt::PointingHandCursor);
  // A QFrame has no click signal, so the form watches the frame's events and opens the colour
  // dialog from eventFilter.
  FShape->installEventFilter(this);
  nl->addWidget(FShape, 0, 4);
  nl->setColumnStretch(1, 1);
  main->addWidget(nameGroup);

  FRawFormatPanel = new QGroupBox("Raw signal format", this);
  FRawFormatPanel->setObjectName("RawFormatPanel");
  auto* rl = new QGridLayout(FRawFormatPanel);
  FPrecisionBox = MakeCombo("PrecisionBox", {"Double (64bit floating point)", "Single (32bit floating point)",
                                             "32bit signed integer", "24bit signed integer", "16bit signed integer",
                                             "8bit signed integer"});
  FSamplingFrequencyBox = MakeCombo("SamplingFrequencyBox", {"11025", "22050", "44100", "88200", "96000", "176400", "192000"});
  // Files can have rates outside the list, such as 48000. On a box that is not editable,
  // setCurrentText ignores text it cannot find among the entries.
  FSamplingFrequencyBox->setEditable(true);
  FSamplingFrequencyBox->setMinimumContentsLength(8);
  FSamplingFrequencyBox->setCurrentText("44100");
  FChannelCountEdit = MakeFloatEdit({"ChannelCountEdit", "1", "256", "1", "1", true, false, "0", "+0i"});
  FComplexBox = MakeCheck("ComplexBox", "Analytical signal (complex)");
  rl->addWidget(new QLabel("Precision:"), 0, 0);
  rl->addWidget(FPrecisionBox, 0, 1);
  rl->addWidget(new QLabel("Sampling frequency:"), 0, 2);
  rl->addWidget(FSamplingFrequencyBox, 0, 3);
  rl->addWidget(new QLabel("Channel count:"), 1, 0);
  rl->addWidget(FChannelCountEdit, 1, 1);
  rl->addWidget(FComplexBox, 1, 2, 1, 2);
  main->addWidget(FRawFormatPanel);
  // Stays hidden until RefreshFileInfo meets a file for which the reader uses a header file.
  FRawFormatPanel->hide();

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
  // Also gives the SlotColor property its first value, which PickColor reads.
  ShowSwatch(0);
}

// Ties the controls to the slot, the reader or both. FSlot can be null, so the handlers that write
// to it test it first. Qt does not support exceptions leaving a slot function, so work on the file
// that may throw runs inside RunGuarded.
void TOpenSignalForm::BindHandlers() {
  connect(FBrowseButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browse(); }); });
  BindClick(FUseFileNameBox, [this] {
    FSeriesTitleEdit->setEnabled(true);
    if (FUseFileNameBox->isChecked()) TakeFileTitle();
  });
  BindChange(FSeriesTitleEdit, [this] {
    if (FSlot) FSlot->SetName(FSeriesTitleEdit->text().toStdString());
  });
  BindChange(FChannelNumberEdit, [this] {
    if (FSlot) FSlot->SetChannel(FChannelNumberEdit->IntPosition());
  });
  BindChange(FRecordNumberEdit, [this] {
    if (!FSlot) return;
    FSlot->SetRecordNumber(FRecordNumberEdit->IntPosition());
    // Another record may hold other channels: the channel starts again from 0.
    FChannelNumberEdit->SetIntPosition(0);
    FChannelNumberEdit->SetMaxValue(std::to_string(std::max(0, FReader->ChannelCount() - 1)));
  });
  BindChange(FScaleFactorEdit, [this] {
    if (!FSlot) return;
    FSlot->SetScaleFactor(FScaleFactorEdit->Position());
    FReader->SetScaleFactor(FScaleFactorEdit->Position());
  });
  // The raw format handlers change the reader's view of the file and show the result.
  BindChange(FPrecisionBox, [this] {
    // A combo box reports -1 when no entry is current, and that would index before the start of
    // PrecisionAt.
    if (FUpdating || FPrecisionBox->currentIndex() < 0) return;
    RunGuarded([this] {
      FReader->SetPrecision(PrecisionAt[FPrecisionBox->currentIndex()]);
      RefreshFileInfo();
    });
  });
  // Runs at each keystroke as well as on a pick from the list. When the text does not convert, the
  // reader keeps its last frequency. The refresh stands outside the try block, so its errors go to
  // RunGuarded and are not mistaken for unfinished typing.
  connect(FSamplingFrequencyBox, &QComboBox::currentTextChanged, this, [this](const QString& Text) {
    if (FUpdating) return;
    try {
      FReader->SetSamplingFrequency(StrToSample(Text.toStdString()));
    } catch (const Exception&) {
      return;  // half-typed: wait for a number
    }
    RunGuarded([this] { RefreshFileInfo(); });
  });
  // A new channel count also moves the limit of the channel number, which the refresh sets: with 2
  // channels the highest number is 1.
  BindChange(FChannelCountEdit, [this] {
    if (FUpdating) return;
    RunGuarded([this] {
      FReader->SetChannelCount(FChannelCountEdit->IntPosition());
      RefreshFileInfo();
    });
  });
  BindClick(FComplexBox, [this] {
    if (!FUpdating) FReader->SetComplex(FComplexBox->isChecked());
  });
  connect(FOKButton, &QPushButton::clicked, this, [this] {
    FOKFlag = true;
    accept();
  });
  // The handlers have already written into the slot, so closing the form alone would undo nothing;
  // the snapshot is copied back over it first.
  connect(FCancelButton, &QPushButton::clicked, this, [this] {
    if (FSlot) FSlot->Assign(FBackupSlot.get());
    FOKFlag = false;
    reject();
  });
}

bool TOpenSignalForm::eventFilter(QObject* Watched, QEvent* Event) {
  // Only the event type is tested, so any mouse button opens the colour dialog. Returning true
  // ends the event here.
  if (Watched == FShape && Event->type() == QEvent::MouseButtonRelease) {
    PickColor();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// Keeps the number in a property beside the palette, so that PickColor starts from the colour
// shown. The Window colour is visible because BuildControls switched on auto fill for the frame.
void TOpenSignalForm::ShowSwatch(int32_t Color) {
  QPalette p = FShape->palette();
  p.setColor(QPalette::Window, ToQColor(Color));
  FShape->setPalette(p);
  FShape->setProperty("SlotColor", Color);
}

void TOpenSignalForm::PickColor() {
  QColorDialog dialog(ToQColor(FShape->property("SlotColor").toInt()), this);
  if (ShowModal(dialog) != QDialog::Accepted) return;
  const QColor c = dialog.selectedColor();
  // Packs the colour with red in the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 =
  // 33023.
  const int32_t color = c.red() | (c.green() << 8) | (c.blue() << 16);
  ShowSwatch(color);
  if (FSlot) FSlot->SetColor(color);
}

// Reads the file edit, not the slot or the reader, so the edit must hold the path before this is
// called. Only the last extension goes: rec.a.dat gives rec.a.
std::string TOpenSignalForm::FileTitle() const {
  return fs::path(FFileEdit->text().toStdString()).stem().string();
}

void TOpenSignalForm::TakeFileTitle() {
  const std::string title = FileTitle();
  FSeriesTitleEdit->setText(QString::fromStdString(title));
  FSeriesTitleEdit->setEnabled(false);
  // The edit may show this title already (the same file chosen again), and then reports no
  // change: the slot is named here.
  if (FSlot) FSlot->SetName(title);
}

void TOpenSignalForm::UpdateCaption(const std::string& FileName) {
  setWindowTitle(FileThere(FileName) ? "File selection" : CaptionMissing);
}

// Checks the box first, so that RefreshFileInfo, called from Browse, names the slot after the
// chosen file. A cancelled chooser returns false without showing the form.
bool TOpenSignalForm::OpenNew(TSlotItem* Slot) {
  FSlot = Slot;
  FUseFileNameBox->setChecked(true);
  if (!Browse()) return false;
  return Execute(Slot);
}

// Returns true only after OK; a null slot gives false at once. The snapshot is taken before the
// first control changes, because from then on the handlers may write into the slot.
bool TOpenSignalForm::Execute(TSlotItem* Slot) {
  if (!Slot) return false;
  FSlot = Slot;
  FOKFlag = false;
  FBackupSlot->Assign(Slot);
  // Read before the edits change: their change handlers write into the slot.
  const int32_t record = Slot->RecordNumber();
  const int32_t channel = Slot->Channel();
  const std::string name = Slot->Name();
  const std::string file = Slot->FileName();
  FScaleFactorEdit->SetPosition(Slot->ScaleFactor());
  FFileEdit->setText(QString::fromStdString(file));
  FSeriesTitleEdit->setText(QString::fromStdString(name));
  const bool exists = FileThere(file);
  if (exists) {
    FReader->SetFileName(file);
    FReader->OpenFile();
    setWindowTitle("File selection");
    // A name equal to the file's stem is taken as following the file: run1 with run1.dat checks
    // the box and locks the title. FileTitle reads the file edit, which was filled above.
    const bool fromFile = name == FileTitle();
    FUseFileNameBox->setChecked(fromFile);
    RefreshFileInfo();
    FSeriesTitleEdit->setEnabled(!fromFile);
    // The record goes in before the channel, because its handler sets the channel back to 0. With
    // record 3 and channel 1, the reverse order would end at channel 0. RefreshFileInfo comes
    // earlier still, as it sets the limits both numbers must fit.
    FRecordNumberEdit->SetIntPosition(record);
    // A file of one channel has forced the slot's channel to 0.
    FChannelNumberEdit->SetIntPosition(FReader->ChannelCount() <= 1 ? 0 : channel);
    ShowSwatch(Slot->Color());
    FInitialFolder = fs::path(file).parent_path().string();
  } else {
    setWindowTitle(CaptionMissing);
    ShowSwatch(Slot->Color());
    FRecordNumberEdit->setEnabled(false);
    FChannelNumberEdit->setEnabled(false);
    // With the box checked, a file chosen through Browse gives the slot its name.
    FUseFileNameBox->setChecked(true);
    FSeriesTitleEdit->setEnabled(false);
    FRawFormatPanel->hide();
  }
  ShowModal(*this);
  // The file's own properties go to the slot whatever the outcome. A slot whose file is missing
  // takes nothing: the reader still describes the file inspected before.
  if (exists || FileThere(FSlot->FileName())) {
    // The finished handler has closed the file by now, so these lines rely on the reader keeping
    // its properties after CloseFile.
    FSlot->SetPrecision(FReader->Precision());
    FSlot->SetComplex(FReader->Complex());
    FSlot->SetSamplingFrequency(FReader->SamplingFrequency());
    FSlot->SetChannelCount(FReader->ChannelCount());
    if (FReader->UsesHeaderFile()) FReader->WriteHeaderFile();
  }
  return FOKFlag;
}

// Lets the user choose a file, points the slot and the reader at it and refreshes the controls.
// Cancelling returns false and leaves slot and reader alone.
bool TOpenSignalForm::Browse() {
  TFileDialogRequest r;
  r.Title = "Open";
  r.Filter = FileFilter();
  r.FilterIndex = 8;
  r.InitialDir = FInitialFolder;
  const TFileDialogAnswer a = RunFileDialog(r);
  bool chosen = false;
  if (a.Accepted) {
    FFileEdit->setText(QString::fromStdString(a.FileName));
    if (FSlot) {
      // Another file is read from its beginning and wholly selected: the slot's position and
      // selection were places in the one before.
      if (FSlot->FileName() != a.FileName) {
        FSlot->SetRecordPosition(0);
        FSlot->SetSelectionStart(0);
        FSlot->SetSelectionStop(-1);
      }
      // Comes after the comparison above, which needs the slot's previous file name.
      FSlot->SetFileName(a.FileName);
    }
    FReader->SetFileName(a.FileName);
    FReader->OpenFile();
    FInitialFolder = fs::path(a.FileName).parent_path().string();
    RefreshFileInfo();
    FRecordNumberEdit->SetIntPosition(0);
    FChannelNumberEdit->SetIntPosition(0);
    chosen = true;
  } else {
    FRecordNumberEdit->setEnabled(false);
    FChannelNumberEdit->setEnabled(false);
  }
  UpdateCaption(a.FileName);
  return chosen;
}

// Copies the reader's view of the file into the controls. Filling them fires change signals, and
// without FUpdating the precision, frequency and channel count handlers would call back in here.
// The record and channel number handlers do not test the flag, so their changes still reach the
// slot.
void TOpenSignalForm::RefreshFileInfo() {
  FUpdating = true;
  struct TDone {
    bool& Flag;
    // The destructor clears the flag on each way out, an exception included. Left set, it would
    // keep the raw format handlers switched off.
    ~TDone() { Flag = false; }
  } done{FUpdating};
  TSignalRead& r = *FReader;
  const bool raw = r.UsesHeaderFile();
  FRawFormatPanel->setVisible(raw);
  if (raw) FPrecisionBox->setEnabled(r.FileFormat() == ffRaw || r.FileFormat() == ffPCM);
  std::string format;
  r.GetFormatDescription(format);
  FFormatLabel->setText(QString::fromStdString("Format: " + format));
  // Numbers count from 0, so 10 records give a limit of 9; the max turns the -1 of an empty file
  // into 0.
  FRecordNumberEdit->SetMaxValue(std::to_string(std::max(0, r.NumberOfRecords() - 1)));
  FChannelNumberEdit->SetMaxValue(std::to_string(std::max(0, r.ChannelCount() - 1)));
  if (r.ChannelCount() <= 1) {
    FChannelNumberEdit->setEnabled(false);
    FChannelNumberEdit->SetIntPosition(0);
    // Written directly as well, since an edit that already shows 0 reports no change.
    if (FSlot) FSlot->SetChannel(0);
  } else {
    FChannelNumberEdit->setEnabled(true);
  }
  FChannelCountEdit->SetIntPosition(r.ChannelCount());
  // Dividing by a floating-point constant keeps the fraction: 1572864 bytes are shown as 1.500MB.
  FFileSizeLabel->setText(QString::fromStdString("File size: " + FormatFloat("0.000", r.GetFileSize() / 1048576.0) + "MB"));
  FTotalRecordsLabel->setText(QString::fromStdString("Total records: " + std::to_string(r.NumberOfRecords())));
  FRecordNumberEdit->setEnabled(r.NumberOfRecords() > 1);
  if (const int i = PrecisionIndex(r.Precision()); i >= 0) FPrecisionBox->setCurrentIndex(i);
  FComplexBox->setChecked(r.Complex());
  FSamplingFrequencyBox->setCurrentText(QString::fromStdString(SampleToStr(r.SamplingFrequency())));
  if (FUseFileNameBox->isChecked()) {
    TakeFileTitle();
  } else {
    FSeriesTitleEdit->setEnabled(true);
  }
}

}  // namespace kalvo
