// The state of a component's templates as bytes, for comparing before and after an operation.
#pragma once

#include <cstdint>
#include <vector>

#include "signal/tools/StreamTemplates.h"

namespace kalvo::testing {

/// Templates as they are, without storing the working settings first: the names with each
/// template's stored contents, the selection, and the working settings.
inline std::vector<uint8_t> TemplatesAsTheyAre(TStreamTemplates& T) {
  TMemoryStream s;
  T.Templates()->SaveToStream(s);
  const int32_t index = T.TemplateIndex();
  s.WriteBuffer(&index, 4);
  if (T.SettingsList()) T.SettingsList()->WriteToStream(s);
  const auto* bytes = static_cast<const uint8_t*>(s.Memory());
  return {bytes, bytes + s.Size()};
}

}  // namespace kalvo::testing
