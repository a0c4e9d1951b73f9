// Base of the small forms that edit one series or tool of a chart: the object arrives in Tag
// before the form is shown, and the form takes it when it shows (a series names its editor class,
// created through the form factory). Every control writes into the object at once; there is no
// OK or Cancel.
#pragma once

#include <QWidget>

namespace kalvo {

class TComponent;

class TSeriesEditorForm : public QWidget {
public:
  explicit TSeriesEditorForm(QWidget* Parent = nullptr) : QWidget(Parent) {}
  TComponent* Tag() const { return FTag; }
  void SetTag(TComponent* Value) { FTag = Value; }

private:
  TComponent* FTag = nullptr;
};

}  // namespace kalvo
