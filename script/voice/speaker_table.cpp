/*
 * Maps voice names and control ids to rows of a fixed speaker table by linear search.
 */
#include "script/voice/speaker_table.h"

#include <cstring>

// Row order decides which prefix wins, and the closing row's control_id of 0 ends the loops that
// do not count rows.
const SpeakerRow kSpeakerTable[kSpeakerCount + 1] = {
    {1191, 0, 0, "Me", "MENS", "*", "その他（男性）"},
    {1036, 0, 1, "Vt", "TALVEN", nullptr, "ヴェルタ"},
    {1192, 0, 1, "La", "LADIES", "*", "その他（女性）"},
    {0, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool BeginsWithPrefix(const char* name, const char* prefix) {
  if (!prefix) return true;
  if (!name) return *prefix == '\0';
  for (size_t i = 0; prefix[i]; ++i) {
    if (name[i] == '\0' || AsciiLower(name[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

int FindSpeakerRow(const char* name) {
  // The end row stays out of the loop, since its null prefix would match every name.
  for (int row = 0; row < kSpeakerCount; ++row) {
    if (name && BeginsWithPrefix(name, kSpeakerTable[row].prefix)) return row;
  }
  return kEndSpeakerRow;
}

int FindSpeakerRowByControl(int control_id) {
  for (int row = 0; kSpeakerTable[row].control_id != 0; ++row) {
    if (kSpeakerTable[row].control_id == control_id) return row;
  }
  return -1;
}
