// A generic editor over the published properties of one object: one row per property, in table
// order, with the sub-objects (axes, pens, palettes) and collection items as rows under their
// property. Every change is written at once through the property's setter (the chart repaints),
// then every row shows its property again, since a setter may change others.
//
// Controls by kind, and when they write:
//   Boolean                     check box, when toggled
//   enumeration                 combo box of the value names, when an item is chosen
//   integer named "…Color"      colour swatch: a colour dialog (opened, never run modally),
//                               written when a colour is chosen
//   integer, Int64, float       line edit, on Enter or when it loses the focus; text that is
//                               not a number is refused with a message and the value shown again
//   string                      line edit, as above
//   component reference         combo box of "(none)" and the candidates of the property's class
//   read-only values, sets      the value as text, disabled
// Events are not shown.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace kalvo {

class TObject;
class TComponent;
struct TPropInfo;

class TPropertyPanel : public QTreeWidget {
public:
  /// Components a reference property may point at (filtered by the property's class).
  using TCandidates = std::function<std::vector<TComponent*>()>;

  explicit TPropertyPanel(QWidget* Parent = nullptr);

  /// Shows the properties of Object (nil: nothing). Candidates lists the components that
  /// reference properties offer.
  void SetObject(TObject* Object, TCandidates Candidates = {});
  TObject* Object() const { return FObject; }
  /// Every row shows its property's present value again.
  void RefreshValues();
  /// The control of the property at Path ("Title", "LeftAxis.Title", "Spectrums[0].Caption"); nil
  /// when there is none.
  QWidget* Editor(const std::string& Path) const;
  /// The paths shown, in row order.
  std::vector<std::string> Paths() const;

  /// After every value written through the panel.
  std::function<void()> OnChange;

private:
  struct TRow {
    std::string Path;
    TObject* Owner;
    const TPropInfo* Prop;
    QTreeWidgetItem* Item;
    QWidget* Editor;
  };
  void AddRows(TObject& Object, QTreeWidgetItem* Parent, const std::string& Prefix, int Depth);
  QWidget* MakeEditor(TRow& Row);
  void ShowValue(const TRow& Row);
  void Write(const TRow& Row, const std::function<void()>& Set);
  void WriteText(const TRow& Row, const std::string& Text);
  void ChooseColor(const TRow& Row);

  TObject* FObject = nullptr;
  TCandidates FCandidates;
  std::vector<TRow> FRows;
  bool FShowing = false;
};

}  // namespace kalvo
