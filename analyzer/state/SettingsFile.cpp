/*
 * Writes and reads the analyzer settings file as a header followed by parts, each a named pair of
 * save and load functions. Saving and loading walk the same list, so its order is the file format.
 * Load errors are passed on with the file and part named in front.
 */
#include "analyzer/state/SettingsFile.h"

#include <exception>

#include "analyzer/chartforms/ChartHandling.h"
#include "signal/tools/AnalysisList.h"

namespace kalvo {

void LoadTemplateKeepingInputs(TAnalysisList& List, TStream& Stream) {
  // Whatever count the stream held, the list keeps one item per input.
  try {
    List.LoadTemplateFromStream(Stream);
  } catch (...) {
    List.ConnectInputs();
    throw;
  }
  List.ConnectInputs();
}

TSettingsPart TemplateSettingsPart(const std::string& Name, TKalComponent* Component) {
  // The functions hold the bare pointer, so the component must outlive the part.
  return {Name, [Component](TStream& s) { Component->SaveTemplateToStream(s); },
          [Component](TStream& s) {
            if (auto* list = dynamic_cast<TAnalysisList*>(Component)) LoadTemplateKeepingInputs(*list, s);
            else Component->LoadTemplateFromStream(s);
          }};
}

TSettingsPart ChartStateSettingsPart(const std::string& Name, TChartHandling* Charts, std::function<void()> Loaded) {
  return {Name, [Charts](TStream& s) { Charts->SaveToStream(s); },
          [Charts, Loaded](TStream& s) {
            Charts->LoadFromStream(s);
            // Not reached when the read raises, so the callback sees only a complete state.
            if (Loaded) Loaded();
          }};
}

void WriteSettingsHeader(TStream& Stream) {
  const int32_t head[2] = {SettingsFileTag, SettingsFileVersion};
  Stream.WriteBuffer(head, sizeof head);
}

int32_t ReadSettingsHeader(TStream& Stream, const std::string& FileName) {
  int32_t head[2];
  if (Stream.Read(head, sizeof head) != sizeof head)
    throw EReadError("Configuration file " + FileName + " could not be read (header): it is too short.");
  // The version is returned unchecked; comparing it with SettingsFileVersion is the caller's task.
  return head[1];
}

void SaveSettingsParts(TStream& Stream, const TSettingsParts& Parts) {
  for (const TSettingsPart& p : Parts) p.Save(Stream);
}

void LoadSettingsParts(TStream& Stream, const TSettingsParts& Parts, size_t First, size_t Last,
                       const std::string& FileName) {
  // First 1 and Last 3 load parts 1 and 2; a Last beyond the end is cut to the list's size.
  for (size_t i = First; i < Last && i < Parts.size(); ++i) {
    const std::string context = "Configuration file " + FileName + " could not be read (" + Parts[i].Name + "): ";
    try {
      Parts[i].Load(Stream);
    } catch (Exception& e) {
      e.SetMessage(context + e.Message());
      // A bare throw keeps the exception's original type along with the extended message.
      throw;
    } catch (const std::exception& e) {
      // A count in a damaged file asked for more than there is: a reading error like any other.
      throw EReadError(context + e.what());
    }
  }
}

}  // namespace kalvo
