// A quick look at any vector or matrix: one shared window with one chart, where a vector is drawn
// as a fast line against its index and a matrix as a colour grid of its cells. The window is
// modal while it opens (the call returns when the user closes it); a call while it is open
// replaces what it shows and returns at once. Its placement is kept in the settings store.
//
// The values editor's "Chart" menu shows the matrix it holds through the items "Series in rows"
// and "Series in cols" (RegisterChartingItems), which call DrawItRows and DrawItCols.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "visual/forms/KalvoEdit.h"

namespace kalvo {

class TChart;
class TChartSeries;
class TComponent;

/// The quick-look window: a chart filling its client area; Esc closes it, and closing frees the
/// chart's series.
class TChartingForm : public QWidget {
public:
  TChartingForm();
  ~TChartingForm() override;
  TChart* Chart() const { return FChart; }
  /// The chart made ready for a new drawing: no title, white, flat, no frame, no legend, no series.
  void ResetChartingChart();

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  /// Ends the modal showing.
  void hideEvent(QHideEvent* Event) override;

private:
  TChart* FChart;
};

/// The quick-look window, nil before the first DrawIt.
TChartingForm* ChartingForm();
/// Program end: saves the window's placement (when it is in its normal state) under "DrawIt" and
/// frees it. Also runs when the application quits.
void FreeChartingForm();

/// Shows Vec as a line against its index (the magnitudes of a complex Vec) in the quick-look
/// window, titled Caption (empty: "Vector values"). PixelDownSample: long vectors reduced per
/// pixel as DrawVector does.
void DrawIt(const TVec& Vec, const std::string& Caption = "", bool PixelDownSample = true);
/// Shows A as a colour grid of its cells (the magnitudes of a complex A), row 0 at the bottom and
/// column 0 at the left, titled Caption (empty: "Matrix values").
void DrawIt(const TKal& A, const std::string& Caption = "");

/// "Series in rows": a single-row M as a vector of its Cols values, otherwise M as a grid.
void DrawItRows(const TKal& M);
/// "Series in cols": a single-column M as a vector of its Rows values, otherwise M transposed.
void DrawItCols(const TKal& M);
/// When the two commands are offered: rows while M has more than one column, columns while it has
/// more than one row.
inline bool CanDrawItRows(const TKal& M) { return M.Cols() > 1; }
inline bool CanDrawItCols(const TKal& M) { return M.Rows() > 1; }

/// "Series in rows" of the values editor's "Chart" menu: DrawItRows of the editor's values;
/// enabled while they have more than one column.
class TTeeItemDrawRows : public TKalEditTeeItem {
public:
  TTeeItemDrawRows();
};
/// "Series in cols": DrawItCols; enabled while the values have more than one row.
class TTeeItemDrawCols : public TKalEditTeeItem {
public:
  TTeeItemDrawCols();
};
/// Appends the two items to the values editor's extension list; programs call it once at start
/// (again does no harm).
void RegisterChartingItems();
/// Takes them out again.
void UnRegisterChartingItems();

/// A series class offered by name in the chart gallery.
struct TGallerySeries {
  const char* Name;
  const char* Page;
  const char* ClassName;
};
/// The gallery entries of the series of this library: "Kal Grid" and "Kal Fast Line" on the page
/// "Veltar Research".
const std::vector<TGallerySeries>& KalSeriesGallery();
/// A new series of the gallery entry named Name (compared without regard to case), owned by Owner;
/// nil when there is no such entry.
TChartSeries* CreateGallerySeries(const std::string& Name, TComponent* Owner);

}  // namespace kalvo
