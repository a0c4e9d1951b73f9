/*
 * Ties a page to the one component it edits and decides when controls may write to it. SetEdited
 * swaps the component and registers FLink for its free notification, so freeing the component
 * leads through TLink to Forget. Showing the page, or swapping the object while the page is
 * visible, runs Read, which raises FReading around ReadEdited. The toggle, choice and text helpers
 * test FReading and FEdited before they run a handler under RunGuarded, so filling the controls
 * writes nothing back.
 */
#include "visual/forms/ChartEditorPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/Components.h"
#include "visual/chart/Chart.h"
#include "visual/edits/StyleButtons.h"

namespace kalvo {

// Told when the edited object is freed.
class TChartEditorPage::TLink : public TComponent {
public:
  explicit TLink(TChartEditorPage& Page) : TComponent(nullptr), FPage(Page) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPage.FEdited) FPage.Forget();
  }

private:
  TChartEditorPage& FPage;
};

TChartEditorPage::TChartEditorPage(const std::string& Caption)
    : QWidget(nullptr), FLink(std::make_unique<TLink>(*this)) {
  setWindowTitle(QString::fromStdString(Caption));
  setEnabled(false);
}

TChartEditorPage::~TChartEditorPage() {
  // The destructor body runs before FLink is destroyed, so the edited object drops the link while
  // it still exists and cannot notify a dead one later.
  if (FEdited) FEdited->RemoveFreeNotification(FLink.get());
}

void TChartEditorPage::SetEdited(TComponent* Object) {
  if (Object == FEdited) return;
  if (FEdited) FEdited->RemoveFreeNotification(FLink.get());
  // Style windows opened for the old object close before FEdited changes, because their buttons'
  // Target would then answer with parts of the new one.
  for (TStyleButton* b : FStyleButtons) b->CloseEditor();
  FEdited = Object;
  if (FEdited) FEdited->FreeNotification(FLink.get());
  setEnabled(FEdited != nullptr);
  if (FEdited && isVisible()) Read();
}

void TChartEditorPage::Forget() {
  for (TStyleButton* b : FStyleButtons) b->CloseEditor();
  // RemoveFreeNotification is not called here, as the object is already being freed.
  FEdited = nullptr;
  setEnabled(false);
}

void TChartEditorPage::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (FEdited) Read();
}

void TChartEditorPage::Read() {
  FReading = true;
  RunGuarded([this] { ReadEdited(); });
  FReading = false;
}

void TChartEditorPage::OnToggle(QCheckBox* Box, std::function<void(bool)> Handler) {
  BindClick(Box, [this, Box, Handler] {
    if (!FReading && FEdited) RunGuarded([&] { Handler(Box->isChecked()); });
  });
}

void TChartEditorPage::OnChoice(QComboBox* Box, std::function<void(int)> Handler) {
  BindChange(Box, [this, Box, Handler] {
    if (!FReading && FEdited) RunGuarded([&] { Handler(Box->currentIndex()); });
  });
}

void TChartEditorPage::OnText(QLineEdit* Edit, std::function<void(const std::string&)> Handler) {
  BindChange(Edit, [this, Edit, Handler] {
    if (!FReading && FEdited) RunGuarded([&] { Handler(Edit->text().toStdString()); });
  });
}

// FReading is not tested: filling the page's controls emits no clicked signal from a push button.
void TChartEditorPage::OnClick(QPushButton* Button, std::function<void()> Handler) {
  QObject::connect(Button, &QPushButton::clicked, this, [this, Handler] {
    if (FEdited) RunGuarded(Handler);
  });
}

TStyleButton* TChartEditorPage::MakeStyleButton(const char* Name, const char* Caption) {
  auto* b = new TStyleButton(Caption);
  b->setObjectName(Name);
  FStyleButtons.push_back(b);
  return b;
}

void TChartEditorPage::ListSeries(QComboBox* Box, const TChart* Chart, const TChartSeries* Selected) {
  Box->clear();
  Box->addItem("(none)");
  const int n = Chart ? Chart->SeriesCount() : 0;
  int at = 0;
  for (int i = 0; i < n; ++i) {
    const TChartSeries* s = Chart->Series(i);
    const std::string name = !s->Title().empty() ? s->Title() : !s->Name().empty() ? s->Name() : s->ClassName();
    Box->addItem(QString::fromStdString(name), QVariant::fromValue(reinterpret_cast<quintptr>(s)));
    // Item 0 is "(none)", so series i sits at item i + 1: with the second of three series
    // selected, at becomes 2. A Selected that is null or not in the chart leaves "(none)" current.
    if (s == Selected) at = i + 1;
  }
  Box->setCurrentIndex(at);
  Box->setEnabled(n > 0);
}

TChartSeries* TChartEditorPage::ListedSeries(const QComboBox* Box, const TChart* Chart, int Index) {
  // An index below 1 is either "(none)" or Qt's -1 for no current item.
  if (!Chart || Index < 1 || Index >= Box->count()) return nullptr;
  // The chart may have reordered its series since the list was made: found by identity.
  const auto listed = Box->itemData(Index).value<quintptr>();
  // The stored address is only compared as a number and not dereferenced, so an item whose series
  // has left the chart gives nil.
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (reinterpret_cast<quintptr>(Chart->Series(i)) == listed) return Chart->Series(i);
  return nullptr;
}

}  // namespace kalvo
