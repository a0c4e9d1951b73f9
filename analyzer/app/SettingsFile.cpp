#include "analyzer/app/SettingsFile.h"

#include <exception>

namespace kalvo {

namespace {

/// Loads one part; a part whose reader can stop half-way is put back from a copy of its own.
void LoadPart(TStream& Stream, const TSettingsPart& Part) {
  if (Part.LoadsWhole) {
    Part.Load(Stream);
    return;
  }
  TMemoryStream copy;
  Part.Save(copy);
  try {
    Part.Load(Stream);
  } catch (...) {
    try {
      copy.SetPosition(0);
      Part.Load(copy);
    } catch (...) {
      // The reading error is the one to report; the copy is our own stream.
    }
    throw;
  }
}

}  // namespace

void WriteSettingsHeader(TStream& Stream) {
  const int32_t head[2] = {SettingsFileTag, SettingsFileVersion};
  Stream.WriteBuffer(head, sizeof head);
}

int32_t ReadSettingsHeader(TStream& Stream, const std::string& FileName) {
  int32_t head[2];
  if (Stream.Read(head, sizeof head) != sizeof head)
    throw EReadError("Configuration file " + FileName + " could not be read (header): it is too short.");
  return head[1];
}

void SaveSettingsParts(TStream& Stream, const TSettingsParts& Parts) {
  for (const TSettingsPart& p : Parts) p.Save(Stream);
}

void LoadSettingsParts(TStream& Stream, const TSettingsParts& Parts, size_t First, size_t Last,
                       const std::string& FileName) {
  for (size_t i = First; i < Last && i < Parts.size(); ++i) {
    const std::string context = "Configuration file " + FileName + " could not be read (" + Parts[i].Name + "): ";
    try {
      LoadPart(Stream, Parts[i]);
    } catch (Exception& e) {
      e.SetMessage(context + e.Message());
      throw;
    } catch (const std::exception& e) {
      // A count in a damaged file asked for more than there is: a reading error like any other.
      throw EReadError(context + e.what());
    }
  }
}

}  // namespace kalvo
