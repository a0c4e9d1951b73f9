// Raises an exception inside a timer's event handler after writing its settings file; the crash
// reporter must write a report and end the program with a failure status. Argument: the settings
// file to write first.
#include <QTimer>
#include <iostream>

#include "analyzer/state/AppState.h"
#include "analyzer/state/SettingsFile.h"
#include "platform/qt/CrashHandler.h"
#include "platform/qt/MessageService.h"

int main(int argc, char** argv) {
  using namespace kalvo;
  TKalApplication app(argc, argv);
  InstallCrashHandler("crash_in_event_handler");
  SetMessageHandler([](const TMessageRequest& r) {
    std::cerr << r.Text << "\n";
    return mrOk;
  });
  TFileAnalyzerAppState state(nullptr);
  if (argc > 1)
    WriteFileReplacing(argv[1], [&](TStream& s) {
      const int32_t head[2] = {SettingsFileTag, SettingsFileVersion};
      s.WriteBuffer(head, sizeof head);
      state.SaveToStream(s);
    });
  QTimer::singleShot(0, [] { throw EReadError("raised in an event handler"); });
  return app.exec();
}
