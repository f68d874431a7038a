/*
 * Holds one state word per speaker row in memory and moves it to and from the registry. The low 16
 * bits are the volume and two higher bits switch off the voice or its whole group. The names of
 * the last voices are a separate map, loaded on first use and written back by SaveLastVoiceNames.
 */
#include "script/voice/speaker_voice_state.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "vlib/registry_settings.h"

SpeakerVoiceState g_SpeakerVoiceStates[kSpeakerCount + 1];

namespace {

constexpr uint32_t kLastVoiceMaxChars = 1023;

std::optional<std::map<int, std::string>>& LastVoiceMap() {
  static std::optional<std::map<int, std::string>> map;
  return map;
}

std::string LastVoiceValueName(int row) { return std::string("S_") + kSpeakerTable[row].key; }

}  // namespace

bool ReadVoiceGroupSwitch(bool female) {
  int32_t value = 1;
  ReadSetting(kVoiceRegistryKey, kUserSettingsRoot, female ? "female" : "male", &value, sizeof value, nullptr);
  return value != 0;
}

void ReadSpeakerVoiceStates() {
  for (int row = 0; row < kSpeakerCount; ++row) {
    SpeakerVoiceState& state = g_SpeakerVoiceStates[row];
    int32_t value = state.word;
    // When the value is missing, not_read stays 1, and GetVoiceVolume fills in and stores the
    // default on first use.
    if (ReadSetting(kVoiceRegistryKey, kUserSettingsRoot, kSpeakerTable[row].key, &value, sizeof value, nullptr)) {
      state.word = value;
      state.not_read = 0;
    }
    // The group switch overrides whatever group bit the stored word carried.
    if (ReadVoiceGroupSwitch(kSpeakerTable[row].female != 0)) {
      state.word &= ~kSpeakerGroupOff;
    } else {
      state.word |= kSpeakerGroupOff;
    }
  }
}

bool WriteSpeakerVoiceState(int row) {
  if (row < 0 || row > kSpeakerCount) return false;
  const char* name = kSpeakerTable[row].key ? kSpeakerTable[row].key : "";
  const int32_t word = g_SpeakerVoiceStates[row].word;
  return WriteSetting(kVoiceRegistryKey, kUserSettingsRoot, name, REG_DWORD, &word, sizeof word);
}

// Changes only the word in memory; WriteSpeakerVoiceState stores it. With word 0x20064, volume 50,
// enabled false and the group on, the result is 0x10032.
void SetSpeakerVoiceSetting(int control_id, int volume, bool enabled) {
  const bool male_on = ReadVoiceGroupSwitch(false);
  const bool female_on = ReadVoiceGroupSwitch(true);
  for (int row = 0; kSpeakerTable[row].control_id != 0; ++row) {
    if (kSpeakerTable[row].control_id != control_id) continue;
    int32_t word = g_SpeakerVoiceStates[row].word;
    // Without the clamp a negative or large volume would spill into the flag bits.
    word = (word & ~kSpeakerVolumeMask) | std::clamp(volume, 0, 100);
    word = enabled ? (word & ~kSpeakerVoiceOff) : (word | kSpeakerVoiceOff);
    const bool group_on = kSpeakerTable[row].female ? female_on : male_on;
    word = group_on ? (word & ~kSpeakerGroupOff) : (word | kSpeakerGroupOff);
    g_SpeakerVoiceStates[row].word = word;
    return;
  }
}

std::map<int, std::string>& GetLastVoiceNames() {
  auto& map = LastVoiceMap();
  // An empty optional means not loaded yet, which differs from a loaded map without names.
  if (!map) {
    map.emplace();
    for (int row = 0; kSpeakerTable[row].control_id != 0; ++row) {
      char text[kLastVoiceMaxChars + 1] = {};
      uint32_t size = 0;
      const std::string name = LastVoiceValueName(row);
      if (!ReadSetting(kVoiceRegistryKey, kUserSettingsRoot, name.c_str(), text, sizeof text - 1, &size)) continue;
      // The read leaves one byte free, so the terminator fits even when the value fills all 1023
      // characters.
      text[std::min<uint32_t>(size, kLastVoiceMaxChars)] = '\0';
      if (text[0]) (*map)[row] = text;
    }
  }
  return *map;
}

const char* GetLastVoiceOfSpeaker(int row) {
  auto& map = GetLastVoiceNames();
  auto found = map.find(row);
  return found == map.end() ? nullptr : found->second.c_str();
}

void SaveLastVoiceNames() {
  auto& map = LastVoiceMap();
  // A map that was never loaded has nothing new to save.
  if (!map) return;
  for (const auto& [row, name] : *map) {
    // GetVoiceVolume also files names without a known speaker, under the end row, whose null key
    // cannot form a value name.
    if (row < 0 || row >= kSpeakerCount) continue;
    const std::string value_name = LastVoiceValueName(row);
    WriteSetting(kVoiceRegistryKey, kUserSettingsRoot, value_name.c_str(), REG_SZ, name.c_str(), 0);
  }
}

void ResetSpeakerVoiceStatesForTest() {
  LastVoiceMap().reset();
  for (SpeakerVoiceState& state : g_SpeakerVoiceStates) state = SpeakerVoiceState{};
}
