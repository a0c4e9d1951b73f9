/*
 * Builds the editor window around a tree whose items carry the address of the part they stand for,
 * and turns a choice in that tree into a filled property panel plus an optional page tab. Control
 * runs from the tree through ItemChosen to Edit; changes come back from the panel through Changed,
 * which repaints the chart. The addresses are plain pointers, so a watch component hears of freed
 * parts and has the tree rebuilt, or closes the window when the chart goes. TChartEditor keeps at
 * most one such window and replaces it when Execute finds it open on another chart.
 */
#include "visual/chart/editor/ChartEditor.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormFactory.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartExport.h"
#include "visual/chart/editor/PropertyPanel.h"
#include "visual/forms/ChartEditorPage.h"
#include "visual/forms/SeriesEditorForm.h"

namespace kalvo {

namespace {

// Item data role holding a part's TObject* as an integer; Qt leaves the roles from UserRole up to
// applications.
constexpr int kObjectRole = Qt::UserRole;

// The filters stand in the same order as kExtensions, since ExportChart turns the chosen filter's
// index into an extension. A new format needs an entry in both and a wider clamp there.
const char* const kExportFilter = "PNG image (*.png)|*.png|SVG document (*.svg)|*.svg|PDF document (*.pdf)|*.pdf";
const char* const kExtensions[] = {".png", ".svg", ".pdf"};

// Indexed by the value of TAxisSide, so the order has to follow that enum.
const char* const kAxisNames[] = {"Left axis", "Bottom axis", "Right axis", "Top axis"};

// Heading rows pass nil for Object, which ItemChosen later ignores.
QTreeWidgetItem* AddItem(QTreeWidgetItem* Parent, const std::string& Text, TObject* Object) {
  auto* item = new QTreeWidgetItem(Parent);
  item->setText(0, QString::fromStdString(Text));
  item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
  return item;
}

// Nil for a heading and also for no item, which Qt passes when the tree loses its current item.
TObject* ItemObject(const QTreeWidgetItem* Item) {
  return Item ? reinterpret_cast<TObject*>(Item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

// A series by its name and title, a tool by its name and class.
std::string ComponentLabel(const TComponent& C, const std::string& Title) {
  // An unnamed component shows its class in brackets. The title is added only when it differs from
  // the name: name Series1 with title Level gives Series1 "Level", with title Series1 just
  // Series1.
  std::string label = C.Name().empty() ? "(" + C.ClassName() + ")" : C.Name();
  if (!Title.empty() && Title != C.Name()) label += " \"" + Title + "\"";
  return label;
}

std::string ToolLabel(const TComponent& C) {
  return C.Name().empty() ? "(" + C.ClassName() + ")" : C.Name() + " (" + C.ClassName() + ")";
}

// The extension with its dot, in lower case: Plot.PNG gives .png. A dot before the last slash
// belongs to a directory, so /data.d/plot gives an empty string.
std::string LowerExt(const std::string& FileName) {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCase(FileName.substr(dot));
}

// Forgets a freed chart part: the form is told through the callback.
class TPartWatch : public TComponent {
  KALVO_CLASS(TPartWatch, TComponent)
  TPartWatch() : TComponent(nullptr) {}
  std::function<void(TComponent*)> OnFreed;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // The component is on its way out, so the callback may compare the pointer but must not use
    // the part.
    if (Operation == opRemove && OnFreed) OnFreed(AComponent);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TChartEditorForm

TChartEditorForm::TChartEditorForm(TChart* Chart, QWidget* Parent) : QWidget(Parent), FChart(Chart) {
  setObjectName("ChartEditor");
  setWindowTitle(QString::fromStdString("Editing " + Chart->Name()));
  auto* main = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  main->addLayout(body, 1);

  FTree = new QTreeWidget;
  FTree->setObjectName("PartsTree");
  FTree->setHeaderHidden(true);
  FTree->setMinimumWidth(200);
  FTree->setMaximumWidth(260);
  body->addWidget(FTree);

  auto* right = new QVBoxLayout;
  body->addLayout(right, 1);
  FCaption = new QLabel;
  FCaption->setObjectName("PartCaption");
  QFont bold = FCaption->font();
  bold.setBold(true);
  FCaption->setFont(bold);
  right->addWidget(FCaption);
  FPages = new QTabWidget;
  FPages->setObjectName("Pages");
  FPanel = new TPropertyPanel;
  FPanel->setObjectName("PropertyPanel");
  FPanel->OnChange = [this] { Changed(); };
  FPages->addTab(FPanel, "Properties");
  right->addWidget(FPages, 1);

  auto* buttons = new QHBoxLayout;
  main->addLayout(buttons);
  FExportButton = new QPushButton("Export...");
  FExportButton->setObjectName("ExportButton");
  FPrintButton = new QPushButton("Print...");
  FPrintButton->setObjectName("PrintButton");
  FCloseButton = new QPushButton("Close");
  FCloseButton->setObjectName("CloseButton");
  buttons->addWidget(FExportButton);
  buttons->addWidget(FPrintButton);
  buttons->addStretch(1);
  buttons->addWidget(FCloseButton);
  // An exception must not leave a Qt slot, so both commands run inside RunGuarded.
  connect(FExportButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportChart(); }); });
  connect(FPrintButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintChart(); }); });
  connect(FCloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Item) { ItemChosen(Item); });

  // A part freed while the editor is open is forgotten; the chart freed closes the editor.
  auto watch = std::make_unique<TPartWatch>();
  watch->OnFreed = [this](TComponent* C) {
    // FChart becomes nil before anything else, because Changed, RefreshTree, ExportChart and
    // PrintChart all stop at a nil chart.
    if (C == FChart) {
      FChart = nullptr;
      FSelected = nullptr;
      FPanel->SetObject(nullptr);
      FTree->clear();
      close();
      return;
    }
    if (FSelected == C) {
      FSelected = nullptr;
      FPanel->SetObject(nullptr);
    }
    // Queued, so the tree is rebuilt from the event loop once the current destruction has run its
    // course, not from a chart that is still dropping the part.
    QMetaObject::invokeMethod(this, [this] { RefreshTree(); }, Qt::QueuedConnection);
  };
  watch->FreeNotification(FChart);
  FWatch = std::move(watch);

  resize(720, 520);
  RefreshTree();
  // RefreshTree has already chosen the chart, as nothing was selected before, so this call finds
  // nothing left to change.
  SelectObject(FChart);
}

TChartEditorForm::~TChartEditorForm() = default;

void TChartEditorForm::RefreshTree() {
  if (!FChart) return;
  // The watch sets a freed selection to nil, and the chart then takes its place.
  TObject* keep = FSelected ? FSelected : FChart;
  TComponent* watch = FWatch.get();
  // Keeps currentItemChanged from reaching ItemChosen while items come and go; SelectObject below
  // then calls Edit itself.
  const QSignalBlocker block(FTree);
  FTree->clear();
  auto* root = new QTreeWidgetItem(FTree);
  root->setText(0, QString::fromStdString("Chart " + (FChart->Name().empty() ? std::string() : FChart->Name())));
  // The chart is converted to TObject* before it becomes a number. TChart is also a QWidget, so
  // its own address may differ from that of its TObject part, and ItemObject would read back a
  // wrong pointer.
  root->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<TObject*>(FChart))));
  auto* axes = AddItem(root, "Axes", nullptr);
  for (int side = asLeft; side <= asTop; ++side)
    AddItem(axes, kAxisNames[side], &FChart->Axis(static_cast<TAxisSide>(side)));
  auto* series = AddItem(root, "Series", nullptr);
  for (int i = 0; i < FChart->SeriesCount(); ++i) {
    TChartSeries* s = FChart->Series(i);
    AddItem(series, ComponentLabel(*s, s->Title()), s);
    s->FreeNotification(watch);
  }
  auto* tools = AddItem(root, "Tools", nullptr);
  for (int i = 0; i < FChart->ToolCount(); ++i) {
    TChartTool* t = FChart->Tools(i);
    AddItem(tools, ToolLabel(*t), t);
    t->FreeNotification(watch);
  }
  FTree->expandAll();
  // Forgetting the selection makes SelectObject see a difference and run Edit again, which also
  // renews the panel's lists of components after series or tools came or went.
  FSelected = nullptr;
  SelectObject(keep);
}

void TChartEditorForm::SelectObject(TObject* Object) {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (ItemObject(*it) == Object) {
      FTree->setCurrentItem(*it);
      // With signals on, setCurrentItem has already run Edit through ItemChosen and set FSelected.
      // The call here serves the blocked case in RefreshTree and an item that was current already.
      if (FSelected != Object) Edit(Object);
      return;
    }
  // An object that is not in the tree falls back to the chart.
  Edit(FChart);
}

void TChartEditorForm::ItemChosen(QTreeWidgetItem* Item) {
  // A heading has no object, so choosing one leaves the previous part in the panel.
  if (TObject* o = ItemObject(Item)) Edit(o);
}

void TChartEditorForm::Edit(TObject* Object) {
  FSelected = Object;
  if (FEditorPage) {
    // removeTab takes the page out of the tabs without deleting it; the delete that follows also
    // sets the QPointer to nil.
    FPages->removeTab(FPages->indexOf(FEditorPage));
    delete FEditorPage.data();
  }
  TChart* chart = FChart;
  // Candidates for reference properties: the chart's series and tools and the components of the
  // chart's owner. The panel asks for them while it builds its editors, so its lists are as old as
  // the last Edit.
  FPanel->SetObject(Object, [chart] {
    std::vector<TComponent*> out;
    for (int i = 0; i < chart->SeriesCount(); ++i) out.push_back(chart->Series(i));
    for (int i = 0; i < chart->ToolCount(); ++i) out.push_back(chart->Tools(i));
    if (TComponent* owner = chart->Owner())
      for (int i = 0; i < owner->ComponentCount(); ++i) out.push_back(owner->Components(i));
    return out;
  });
  std::string caption = Object ? Object->ClassName() : std::string();
  std::string page;
  if (auto* s = dynamic_cast<TChartSeries*>(Object)) {
    caption = ComponentLabel(*s, "") + ": " + s->ClassName();
    page = s->GetEditorClassName();
  } else if (auto* t = dynamic_cast<TChartTool*>(Object)) {
    caption = ComponentLabel(*t, "") + ": " + t->ClassName();
    page = t->GetEditorClassName();
  } else if (auto* c = dynamic_cast<TChart*>(Object)) {
    caption = ComponentLabel(*c, "") + ": " + c->ClassName();
  } else if (auto* a = dynamic_cast<TChartAxis*>(Object)) {
    caption = kAxisNames[a->Side()];
  }
  FCaption->setText(QString::fromStdString(caption));
  // An unregistered page name is no error; the part is then edited through the panel alone.
  if (!page.empty() && FormClassRegistered(page)) {
    if (QWidget* w = CreateFormByName(page)) {
      auto* edited = dynamic_cast<TComponent*>(Object);
      // Pages take the edited object through their base's setter; other forms read "Tag".
      if (auto* p = dynamic_cast<TChartEditorPage*>(w)) p->SetEdited(edited);
      else if (auto* f = dynamic_cast<TSeriesEditorForm*>(w)) f->SetTag(edited);
      else w->setProperty("Tag", QVariant::fromValue(reinterpret_cast<quintptr>(edited)));
      // A form made as a window of its own has to become a plain child widget to sit in a tab.
      w->setWindowFlags(Qt::Widget);
      FEditorPage = w;
      const QString title = w->windowTitle().isEmpty() ? QString::fromStdString(page) : w->windowTitle();
      FPages->addTab(w, title);
    }
  }
  FPages->setCurrentIndex(0);
}

void TChartEditorForm::Changed() {
  if (!FChart) return;
  FChart->Invalidate();
  // Names and titles shown in the list may have changed.
  for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
    // Labels are rewritten in place; RefreshTree would rebuild the panel while one of its editors
    // is still reporting the change.
    TObject* o = ItemObject(*it);
    if (auto* s = dynamic_cast<TChartSeries*>(o)) (*it)->setText(0, QString::fromStdString(ComponentLabel(*s, s->Title())));
  }
}

void TChartEditorForm::ExportChart() {
  if (!FChart) return;
  TFileDialogRequest request;
  request.Save = true;
  request.Title = "Export chart";
  request.Filter = kExportFilter;
  request.FileName = FChart->Name().empty() ? "Chart.png" : FChart->Name() + ".png";
  const TFileDialogAnswer answer = RunFileDialog(request);
  if (!answer.Accepted || answer.FileName.empty()) return;
  std::string name = answer.FileName;
  std::string ext = LowerExt(name);
  // A known extension in the name wins over the filter. Otherwise the filter's index, counted from
  // 1, picks the one to append: report.v2 with index 2 becomes report.v2.svg. The clamp keeps an
  // index such as 0 inside the table.
  if (ext != ".png" && ext != ".svg" && ext != ".pdf") {
    ext = kExtensions[std::clamp(answer.FilterIndex, 1, 3) - 1];
    name += ext;
  }
  if (ext == ".svg") SaveChartToSvg(*FChart, name);
  else if (ext == ".pdf") SaveChartToPdf(*FChart, name);
  else SaveChartToPng(*FChart, name);
}

void TChartEditorForm::PrintChart() {
  if (!FChart) return;
  auto* preview = new QPrintPreviewDialog(this);
  preview->setObjectName("PrintPreview");
  preview->setAttribute(Qt::WA_DeleteOnClose);
  // The chart may be freed while the preview is open; the guarded pointer then turns nil and the
  // handler paints nothing.
  QPointer<QWidget> chart(FChart);
  connect(preview, &QPrintPreviewDialog::paintRequested, this, [chart](QPrinter* Printer) {
    // The namespace is spelled out because the member PrintChart hides the free function of the
    // same name.
    if (chart) kalvo::PrintChart(*static_cast<TChart*>(chart.data()), *Printer);
  });
  preview->open();  // window-modal, returns at once
}

// ---------------------------------------------------------------------------------------------
// TChartEditor

TChartEditor::~TChartEditor() {
  SetChart(nullptr);
  // Deleting through a nil QPointer does nothing, so a window already closed needs no check.
  delete FForm.data();
}

void TChartEditor::DeclareProperties(TPropertyBuilder<TChartEditor>& P) {
  P.Component("Chart", &TChartEditor::Chart, &TChartEditor::SetChart);
  P.String("Title", &TChartEditor::Title, &TChartEditor::SetTitle);
}

void TChartEditor::SetChart(TChart* Value) {
  if (Value == FChart) return;
  // An open window is not touched here: it stays on its former chart until the next Execute.
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
}

void TChartEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

void TChartEditor::Execute() {
  if (!FChart) return;
  // A window is tied to its chart from construction, so another chart needs a new one. The delete
  // turns FForm nil, which leads into the creation below. A window whose chart was freed reports
  // nil and is replaced the same way.
  if (FForm && FForm->Chart() != FChart) delete FForm.data();
  if (!FForm) {
    FForm = new TChartEditorForm(FChart);
    // Closing deletes the window and so sets FForm to nil; the next Execute builds a new one.
    FForm->setAttribute(Qt::WA_DeleteOnClose);
    // Modality takes effect when a window is shown, so it is set before show.
    FForm->setWindowModality(Qt::ApplicationModal);
  }
  FForm->setWindowTitle(QString::fromStdString(FTitle.empty() ? "Editing " + FChart->Name() : FTitle));
  FForm->show();
  FForm->raise();
  FForm->activateWindow();
}

}  // namespace kalvo
