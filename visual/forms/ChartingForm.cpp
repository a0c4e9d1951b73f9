/*
 * Keeps one window, created on first use and reused, for quick plots of a vector or matrix. Each
 * DrawIt call goes through PrepareChartingForm, which clears the chart, then fills a new series
 * and hands the window to ShowChartingForm. That call blocks in a local event loop until the
 * window hides, or just raises a window that is already open. GForm and GModalLoop are the shared
 * state: the destructor clears the first and, like hideEvent, ends the loop. The rest hooks the
 * two draw commands into the values editor's menu and creates series by gallery name.
 */
#include "visual/forms/ChartingForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QAction>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/Settings.h"
#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"

namespace kalvo {

namespace {

// Where the window's placement is kept.
const char* const PlacementKey = "\\Software\\Veltar Research\\Kalvo";
const char* const PlacementSection = "DrawIt";

// Set by PrepareChartingForm and cleared by the destructor, so deleting the window by whatever
// route leaves no stale pointer here.
TChartingForm* GForm = nullptr;
// The loop of the window's modal showing; quits when the window hides.
QPointer<QEventLoop> GModalLoop;

void LoadPlacement(TChartingForm& F) {
  const TRegistryIniFile reg(PlacementKey);
  // The defaults are the window's present geometry, so with nothing stored it keeps the position
  // and size given by its constructor.
  const int top = reg.ReadInteger(PlacementSection, "Top", F.pos().y());
  const int left = reg.ReadInteger(PlacementSection, "Left", F.pos().x());
  // A damaged size leaves a window that can still be seen and grabbed.
  const int width = std::max(reg.ReadInteger(PlacementSection, "Width", F.width()), 120);
  const int height = std::max(reg.ReadInteger(PlacementSection, "Height", F.height()), 80);
  F.move(left, top);
  F.resize(width, height);
}

TChartingForm& PrepareChartingForm() {
  if (!GForm) {
    GForm = new TChartingForm;
    LoadPlacement(*GForm);
    // The static initializer runs once per program, so creating the window again after
    // FreeChartingForm does not add a second connection to aboutToQuit.
    static const bool freedAtQuit = [] {
      QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { FreeChartingForm(); });
      return true;
    }();
    (void)freedAtQuit;
  }
  GForm->ResetChartingChart();
  return *GForm;
}

// Shown modally when hidden (returns when the user closes it); when open, the new drawing shows
// at once.
void ShowChartingForm(TChartingForm& F) {
  // The loop of the earlier call is still running here; starting another would nest them, so the
  // new drawing just appears and the call returns.
  if (F.isVisible()) {
    F.raise();
    return;
  }
  F.setWindowModality(Qt::ApplicationModal);
  F.show();
  // The loop lives on this stack frame. GModalLoop is a QPointer, so it turns null by itself when
  // the frame ends.
  QEventLoop loop;
  GModalLoop = &loop;
  // A window hidden before exec() has no running loop to quit, and the wait would then not end.
  // Nothing touches F after the loop, because the window may have been deleted while it ran.
  if (F.isVisible()) loop.exec();
}

void SetIndexAxis(TChartAxis& Axis, double Min, double Max) {
  Axis.SetVisible(true);
  Axis.SetMinMax(Min, Max);
  Axis.SetIncrement(1);
  Axis.SetTitle("Index");
}

}  // namespace

TChartingForm::TChartingForm() {
  setObjectName("ChartingForm");
  setWindowTitle("TChartingForm");
  FChart = new TChart(nullptr, this);
  FChart->setObjectName("Chart");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FChart);
  move(377, 321);
  resize(517, 276);
}

TChartingForm::~TChartingForm() {
  // Deleting the window while it is shown must also release the call waiting in ShowChartingForm.
  if (GModalLoop) GModalLoop->quit();
  if (GForm == this) GForm = nullptr;
}

void TChartingForm::ResetChartingChart() {
  TChart& c = *FChart;
  c.FreeAllSeries();
  if (c.Zoomed()) c.UndoZoom();
  c.SetTitle("");
  c.SetView3D(false);
  c.SetColor(clWhite);
  c.SetBevelOuter(bvNone);
  c.SetLegendVisible(false);
  // DrawIt shows, hides and scales axes differently for vectors and matrices, so all four go back
  // to a known state. Automatic scaling drops the fixed range left by SetIndexAxis.
  for (TAxisSide side : {asLeft, asBottom, asRight, asTop}) {
    TChartAxis& a = c.Axis(side);
    a.SetVisible(side == asLeft || side == asBottom);
    a.SetTitle("");
    a.SetIncrement(0);
    a.SetAutomatic(true);
  }
}

void TChartingForm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TChartingForm::closeEvent(QCloseEvent* Event) {
  // The window stays alive for the next DrawIt; freeing the series here releases the drawn data
  // meanwhile.
  FChart->FreeAllSeries();
  QWidget::closeEvent(Event);
}

void TChartingForm::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  if (GModalLoop) GModalLoop->quit();
}

TChartingForm* ChartingForm() { return GForm; }

void FreeChartingForm() {
  if (!GForm) return;
  // A maximized, minimized or full-screen window is left out, as its geometry would otherwise
  // replace the normal one in the store.
  if (GForm->windowState() == Qt::WindowNoState) {
    TRegistryIniFile reg(PlacementKey);
    // pos(), not x() and y(): a window moved while hidden counts its frame only in pos().
    reg.WriteInteger(PlacementSection, "Top", GForm->pos().y());
    reg.WriteInteger(PlacementSection, "Left", GForm->pos().x());
    reg.WriteInteger(PlacementSection, "Width", GForm->width());
    reg.WriteInteger(PlacementSection, "Height", GForm->height());
  }
  // The destructor resets GForm, so a second call, such as the one at aboutToQuit after an
  // explicit free, returns at the first line.
  delete GForm;
}

void DrawIt(const TVec& Vec, const std::string& Caption, bool PixelDownSample) {
  TChartingForm& f = PrepareChartingForm();
  TChart& c = *f.Chart();
  f.setWindowTitle(QString::fromStdString(Caption.empty() ? "Vector values" : Caption));
  // The last index is one less than the length: 100 values give an axis from 0 to 99.
  SetIndexAxis(c.BottomAxis(), 0, Vec.Length() - 1.0);
  c.LeftAxis().SetTitle(Vec.Complex() ? "Magnitude" : "Value");
  auto* series = new TKalFastLineSeries(&c);
  series->SetParentChart(&c);
  if (Vec.Complex()) {
    TKalvoTemp<TVec> mag;
    mag->Mag(Vec);
    DrawVector(*mag, *series, PixelDownSample, 0, 1);
  } else {
    DrawVector(Vec, *series, PixelDownSample, 0, 1);
  }
  ShowChartingForm(f);
}

void DrawIt(const TKal& A, const std::string& Caption) {
  TChartingForm& f = PrepareChartingForm();
  TChart& c = *f.Chart();
  f.setWindowTitle(QString::fromStdString(Caption.empty() ? "Matrix values" : Caption));
  // Columns along the top, as in a table of the values.
  c.BottomAxis().SetVisible(false);
  // Cells are one unit wide and centred on their index, so three columns need the range -0.5 to
  // 2.5.
  SetIndexAxis(c.TopAxis(), -0.5, A.Cols() - 0.5);
  SetIndexAxis(c.LeftAxis(), -0.5, A.Rows() - 0.5);
  auto* series = new TKalGridSeries(&c);
  series->SetHorizAxis(aTopAxis);
  TColorPalette& p = *series->ColorPalette();
  // Blue through green to a rainbow from green to red.
  p.Rainbow()->SetBottomColor(bcBlue);
  p.Rainbow()->SetMidColor(bcGreen);
  p.Rainbow()->SetTopColor(bcRed);
  p.Rainbow()->SetBottomToMid(false);
  p.Rainbow()->SetMidToTop(true);
  p.SetUseMidColor(true);
  p.SetBottomColor(clBlue);
  series->SetPixelResampleMethod(pdsAverageMagnitude);
  series->SetPixelResample(true);
  if (A.Complex()) {
    c.SetTitle("Magnitude");
    TKalvoTemp<TKal> mag;
    mag->Mag(A);
    DrawMatrix(*mag, *series);
  } else {
    c.SetTitle("Value");
    DrawMatrix(A, *series);
  }
  ShowChartingForm(f);
}

void DrawItRows(const TKal& M) {
  if (M.Rows() == 1) {
    TKalvoTemp<TVec> row;
    row->GetRow(M, 0);
    DrawIt(*row, "", false);
  } else {
    DrawIt(M, "");
  }
}

void DrawItCols(const TKal& M) {
  if (M.Cols() == 1) {
    TKalvoTemp<TVec> col;
    col->GetCol(M, 0, 0, M.Rows());
    DrawIt(*col, "", false);
  } else {
    TKalvoTemp<TKal> t;
    // After transposing, the rows of M run along the top axis: a 3 by 5 matrix is drawn with 3
    // columns and 5 rows.
    t->Transpose(M);
    DrawIt(*t, "");
  }
}

namespace {

// An item of the "Chart" menu acting on the values of the editor behind its action.
void SetUpItem(TKalEditTeeItem& Item, const char* Caption, void (*Draw)(const TKal&), bool (*Can)(const TKal&)) {
  Item.SetCaption(Caption);
  // The item keeps just the function pointer; the editor is looked up from the action at each run,
  // and nothing happens when there is none.
  Item.SetOnExecute([Draw](QAction* A) {
    if (TKalvoEditForm* f = EditFormOfAction(A)) Draw(*f->Kal());
  });
  Item.SetOnUpdate([Can](QAction* A) {
    const TKalvoEditForm* f = EditFormOfAction(A);
    A->setEnabled(f && Can(*f->Kal()));
  });
}

bool GItemsRegistered = false;

}  // namespace

TTeeItemDrawRows::TTeeItemDrawRows() { SetUpItem(*this, "Series in rows", DrawItRows, CanDrawItRows); }

TTeeItemDrawCols::TTeeItemDrawCols() { SetUpItem(*this, "Series in cols", DrawItCols, CanDrawItCols); }

void RegisterChartingItems() {
  if (GItemsRegistered) return;
  RegisterEditTeeItem<TTeeItemDrawRows>();
  RegisterEditTeeItem<TTeeItemDrawCols>();
  GItemsRegistered = true;
}

void UnRegisterChartingItems() {
  if (!GItemsRegistered) return;
  // The list gives items back from its front; these two are the only ones put into it.
  UnregisterEditTeeItem();
  UnregisterEditTeeItem();
  GItemsRegistered = false;
}

const std::vector<TGallerySeries>& KalSeriesGallery() {
  static const std::vector<TGallerySeries> gallery = {{"Kal Grid", "Veltar Research", "TKalGridSeries"},
                                                      {"Kal Fast Line", "Veltar Research", "TKalFastLineSeries"}};
  return gallery;
}

TChartSeries* CreateGallerySeries(const std::string& Name, TComponent* Owner) {
  // An entry whose class is not registered is passed over, so the result is then nil as for an
  // unknown name.
  for (const TGallerySeries& g : KalSeriesGallery())
    if (SameText(Name, g.Name))
      if (const TClassInfo* c = GetClass(g.ClassName)) return dynamic_cast<TChartSeries*>(c->CreateComponent(Owner));
  return nullptr;
}

}  // namespace kalvo
