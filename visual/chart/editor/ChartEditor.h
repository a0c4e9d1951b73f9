// The chart editor: a window over one chart that lists the chart, its four axes, its series and
// its tools, and edits the one chosen through its published properties (the generic property
// panel) and, where its class names one, through its own editor page. It also exports the chart
// (PNG, SVG, PDF) and prints it with a preview. Every change is written at once; the window has
// no Cancel.
//
// Editor pages: a series or tool names its page's class (GetEditorClassName); the page is created
// by that name from the form registry (RegisterFormClass), gets the edited series or tool in its
// "Tag" property (a Qt dynamic property holding the TComponent* as a quintptr, set before it is
// first shown) and lives as a tab of the editor until another item is chosen or the editor
// closes.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/rtl/Components.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvo {

class TChart;
class TPropertyPanel;

/// The editor's window.
class TChartEditorForm : public QWidget {
public:
  /// Lists Chart's parts and shows the chart's own properties.
  explicit TChartEditorForm(TChart* Chart, QWidget* Parent = nullptr);
  ~TChartEditorForm() override;

  TChart* Chart() const { return FChart; }
  /// The list of the chart's parts: "Chart", "Axes" with four entries, "Series", "Tools".
  QTreeWidget* Tree() const { return FTree; }
  QTabWidget* Pages() const { return FPages; }
  TPropertyPanel* Panel() const { return FPanel; }
  /// The editor page of the chosen item, nil when its class names none or none is registered.
  QWidget* EditorPage() const { return FEditorPage; }
  /// Chooses Object (the chart, an axis, a series or a tool) in the list and edits it.
  void SelectObject(TObject* Object);
  /// The object being edited.
  TObject* Selected() const { return FSelected; }
  /// Lists the chart's parts again (after series or tools came or went).
  void RefreshTree();

  /// Asks for a file name and writes the chart there as PNG, SVG or PDF (by the filter chosen,
  /// else by the name's extension).
  void ExportChart();
  /// Opens a print preview of the chart (not modal; its print button prints).
  void PrintChart();

  QPushButton* ExportButton() const { return FExportButton; }
  QPushButton* PrintButton() const { return FPrintButton; }
  QPushButton* CloseButton() const { return FCloseButton; }

private:
  void ItemChosen(QTreeWidgetItem* Item);
  void Edit(TObject* Object);
  void Changed();

  TChart* FChart;
  QTreeWidget* FTree;
  QTabWidget* FPages;
  TPropertyPanel* FPanel;
  QLabel* FCaption;
  QPointer<QWidget> FEditorPage;
  TObject* FSelected = nullptr;
  QPushButton* FExportButton;
  QPushButton* FPrintButton;
  QPushButton* FCloseButton;
  // Told when the chart or a listed series or tool is freed.
  std::unique_ptr<TComponent> FWatch;
};

/// The component that opens the chart editor for its Chart.
class TChartEditor : public TComponent {
  KALVO_CLASS(TChartEditor, TComponent)

  explicit TChartEditor(TComponent* AOwner) : TComponent(AOwner) {}
  /// Closes an open editor.
  ~TChartEditor() override;
  static void DeclareProperties(TPropertyBuilder<TChartEditor>& P);

  TChart* Chart() const { return FChart; }
  void SetChart(TChart* Value);
  /// Caption of the editor window; empty: "Editing " and the chart's name.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  /// Shows the editor for Chart, modal to the application's other windows; returns at once (the
  /// editor writes its changes itself). An editor already open comes to the front. Nothing
  /// without a chart.
  void Execute();
  /// The open editor window, nil when none.
  TChartEditorForm* Form() const { return FForm; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TChart* FChart = nullptr;
  std::string FTitle;
  QPointer<TChartEditorForm> FForm;
};

}  // namespace kalvo
