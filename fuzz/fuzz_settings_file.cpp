// The settings file can be edited by hand: parsing any text, and writing back what was read,
// must never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/registry/settings_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::registry::SettingsDocument document = platform::registry::parse_settings(text);
  std::string written = platform::registry::write_settings(document);
  platform::registry::parse_settings(written);
  return 0;
}
