/*
 * Reads, flips and stores integer options by name. The variables are reached through replaceable
 * callbacks kept in one static object, whose defaults know no variable and report no pad. Changes
 * go to memory first and then, if needed, to the stored settings.
 */
#include "camp/options/option_settings.h"

#include <cstdint>

#include "vlib/log.h"
#include "vlib/registry_settings.h"

namespace velkor::camp {
namespace {

constexpr wchar_t kSettingsKey[] = L"main";

option_links_t& installed_option_links() {
  static option_links_t installed{[](const char*) -> int* { return nullptr; }, [] { return false; }};
  return installed;
}

bool stored(const char* name) { return SettingValueExists(kSettingsKey, kUserSettingsRoot, name); }

bool write(const char* name, int value) {
  const uint32_t dword = static_cast<uint32_t>(value);
  if (WriteSetting(kSettingsKey, kUserSettingsRoot, name, REG_DWORD, &dword, 4)) return true;
  LogPrintf("options: could not store %s = %d in the settings file\r\n", name, value);
  return false;
}

}  // namespace

void set_option_links(option_links_t given) {
  // An empty function keeps the installed link, so one link can be replaced alone.
  if (given.variable) installed_option_links().variable = std::move(given.variable);
  if (given.pad_usable) installed_option_links().pad_usable = std::move(given.pad_usable);
}

const option_links_t& option_links() { return installed_option_links(); }

int option_value(const char* name, int fallback) {
  const int* variable = installed_option_links().variable(name);
  return variable != nullptr ? *variable : fallback;
}

bool toggle_setting(const char* name, int default_value) {
  int* variable = installed_option_links().variable(name);
  const int now = option_value(name, default_value) == 0 ? 1 : 0;
  if (variable != nullptr) *variable = now;
  // With default 1, flipping to 0 stores 0. Flipping back must store 1, or the old 0 would remain;
  // with nothing stored, 1 needs no write.
  if (now != default_value || stored(name)) return write(name, now);
  return true;
}

bool choose_sort_mode(int mode) {
  constexpr const char* kName = "BtlSortMode";
  if (int* variable = installed_option_links().variable(kName)) *variable = mode;
  if (mode == 2 && !stored(kName)) return true;
  return write(kName, mode);
}

}  // namespace velkor::camp
