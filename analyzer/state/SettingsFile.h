// The analyzer settings file: a header of two int32 (a tag and the format version) followed by a
// fixed sequence of parts, each one object's own stream, with nothing between them and nothing
// after them that a reader looks at. The file is written through WriteFileReplacing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/common/FileReplace.h"

namespace kalvo {

/// First two int32 of an analyzer settings file: a tag (4, read and ignored) and the version (2;
/// other versions are refused).
constexpr int32_t SettingsFileTag = 4;
constexpr int32_t SettingsFileVersion = 2;

/// One part of the file after the header: how one object writes and reads its stream.
struct TSettingsPart {
  /// What the part holds, for messages ("dual-channel charts").
  std::string Name;
  std::function<void(TStream& Stream)> Save;
  /// Reads the part whole or not at all: when it raises, the object is as it was.
  std::function<void(TStream& Stream)> Load;
};
using TSettingsParts = std::vector<TSettingsPart>;

class TAnalysisList;
class TChartHandling;
class TKalComponent;

/// Reads List's parameters (LoadTemplateFromStream); whether that succeeds or raises, the list
/// then has one item per input again, each on its input.
void LoadTemplateKeepingInputs(TAnalysisList& List, TStream& Stream);

/// A component kept as parameters only (a template); a list then has one item per input again.
TSettingsPart TemplateSettingsPart(const std::string& Name, TKalComponent* Component);
/// A chart-state record; Loaded runs after a successful read.
TSettingsPart ChartStateSettingsPart(const std::string& Name, TChartHandling* Charts,
                                     std::function<void()> Loaded = {});

/// Writes the tag and the version.
void WriteSettingsHeader(TStream& Stream);
/// Reads the tag (ignored) and returns the version; EReadError naming FileName when the stream
/// ends first.
int32_t ReadSettingsHeader(TStream& Stream, const std::string& FileName);
/// Writes every part in order.
void SaveSettingsParts(TStream& Stream, const TSettingsParts& Parts);
/// Reads Parts[First] up to, not including, Parts[Last] in order. Each part is read whole or not
/// at all: when one raises, its object is as it was before, the parts read before it stay, and
/// the exception propagates with "Configuration file <FileName> could not be read (<part>): " in
/// front of its message.
void LoadSettingsParts(TStream& Stream, const TSettingsParts& Parts, size_t First, size_t Last,
                       const std::string& FileName);

}  // namespace kalvo
