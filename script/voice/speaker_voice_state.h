#pragma once
// Each speaker's voice state word (volume in percent, voice off, group off), kept beside the
// registry values under "voice", and the name of the last voice heard from each speaker.
#include <cstdint>
#include <map>
#include <string>

#include "script/voice/speaker_table.h"

inline constexpr int32_t kSpeakerVolumeMask = 0xFFFF;
inline constexpr int32_t kSpeakerVoiceOff = 0x10000;
inline constexpr int32_t kSpeakerGroupOff = 0x20000;

struct SpeakerVoiceState {
  uint8_t not_read = 1;  // the registry value has not been read (or does not exist)
  int32_t word = 100;
};
// One entry per speaker row and one for the end row.
extern SpeakerVoiceState g_SpeakerVoiceStates[kSpeakerCount + 1];

// The registry sub-key of the voice values.
inline constexpr const wchar_t* kVoiceRegistryKey = L"voice";

// The group switch "female" or "male" (missing: on).
bool ReadVoiceGroupSwitch(bool female);
// Start-up: every speaker row's word from the registry, with the group bit from its switch.
void ReadSpeakerVoiceStates();
// Writes a row's word to its registry value (the end row's to the key's default value).
bool WriteSpeakerVoiceState(int row);
// Stores the voice switch and volume of the row with that control id; other bits are kept.
void SetSpeakerVoiceSetting(int control_id, int volume, bool enabled);

// Row index -> last voice name; loaded from the "S_" values on first use.
std::map<int, std::string>& GetLastVoiceNames();
// The last voice of a row, or null.
const char* GetLastVoiceOfSpeaker(int row);
// Writes the "S_" values of every remembered speaker row (program exit).
void SaveLastVoiceNames();
// Forgets the loaded map and puts every state back to its program-start value (tests).
void ResetSpeakerVoiceStatesForTest();
