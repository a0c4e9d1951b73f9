// Peer of the analyzer's cold start: the least a Qt Widgets program does to paint a main window
// (application object, a window with a menu bar, a tool bar and a status bar, show, first paint).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

class TQuitOnPaint : public QObject {
public:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && !FDone) {
      FDone = true;
      std::printf("painted\n");
      std::fflush(stdout);
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

private:
  bool FDone = false;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.menuBar()->addMenu("&File")->addAction("E&xit");
  w.addToolBar("Main")->addAction("Open");
  w.statusBar()->showMessage("Ready");
  w.resize(930, 581);
  TQuitOnPaint quit;
  app.installEventFilter(&quit);
  w.show();
  return app.exec();
}
