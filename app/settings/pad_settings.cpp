/*
 * Reads the game-pad choice and the keyboard and mouse values from the "main" key, keeping a
 * default wherever a value cannot be read. ReadPadIdentity builds on ReadPadSettings and looks for
 * a stored identity only when the choice is positive.
 */
#include "app/settings/pad_settings.h"

#include <cstring>

#include "app/settings/settings.h"

PadSettingsPair ReadPadSettings() {
  PadSettingsPair pair;
  int value = 0;
  // `value` is used only after a successful read, so one setting's number cannot leak into the
  // next.
  if (ReadSettingDword(kMainSettingsKey, "PadEnable", &value)) pair.enabled = value != 0;
  if (ReadSettingDword(kMainSettingsKey, "PadState", &value)) pair.choose = value;
  return pair;
}

InputPadSettings ReadPadIdentity() {
  PadSettingsPair pair = ReadPadSettings();
  InputPadSettings pad;
  pad.enabled = pair.enabled;
  if (pair.choose <= 0) return pad;
  // Set before the read, so a failed read or a size other than 4 or 16 bytes returns kind 1.
  pad.identity_kind = 1;
  unsigned char bytes[16] = {};
  uint32_t size = 0;
  if (!ReadSettingBinary(kMainSettingsKey, "PadIdentity", bytes, sizeof bytes, &size)) return pad;
  if (size == 4) {
    pad.identity_kind = 2;
    std::memcpy(&pad.user_index, bytes, 4);
  } else if (size == 16) {
    pad.identity_kind = 3;
    std::memcpy(pad.guid.bytes.data(), bytes, 16);
  }
  return pad;
}

InputSystemValues ReadInputSystemValues() {
  InputSystemValues values;
  values.keyboard_delay = 1;   // 500 ms, the usual desktop default
  values.keyboard_speed = 31;  // about 30 repeats a second
  int value = 0;
  if (ReadSettingDword(kMainSettingsKey, "KeyboardDelay", &value)) values.keyboard_delay = value;
  if (ReadSettingDword(kMainSettingsKey, "KeyboardSpeed", &value)) values.keyboard_speed = value;
  if (ReadSettingDword(kMainSettingsKey, "SwapMouseButtons", &value)) values.swap_buttons = value != 0;
  return values;
}
