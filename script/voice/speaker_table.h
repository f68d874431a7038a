#pragma once
// The speakers of the scenario's voices. A voice name belongs to the first row whose prefix
// begins it (ASCII case ignored); every other name belongs to the end row.
#include <cstdint>

struct SpeakerRow {
  int32_t control_id;        // the speaker's check box on the voice settings page; 0: end row
  uint8_t once;              // read by the single-play voice query
  uint8_t female;
  const char* prefix;        // null: end row
  const char* key;           // registry value under "voice"; null: end row
  const char* sample_mark;   // null: none
  const char* display_name;
};

inline constexpr int kSpeakerCount = 3;
inline constexpr int kEndSpeakerRow = kSpeakerCount;

// kSpeakerCount rows and the end row.
extern const SpeakerRow kSpeakerTable[kSpeakerCount + 1];

// Whether `name` begins with `prefix`, ASCII case ignored; an empty or null prefix begins every name.
bool BeginsWithPrefix(const char* name, const char* prefix);
// The row index of a voice name, kEndSpeakerRow when none matches.
int FindSpeakerRow(const char* name);
// The row index of a control id, or -1.
int FindSpeakerRowByControl(int control_id);
