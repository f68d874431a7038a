/*
 * Keeps one byte of seen bits per flag item and stores them on disk as a scrambled log of names.
 * The name table and the key must be loaded before LoadTitleFlagData, which sizes the bytes from
 * the table, unscrambles the file and replays its names through SetMeFlag. Setting a name looks up
 * its item and bit in the table, sets the bit and appends the name to the log. SaveTitleFlags
 * writes the log and not the bytes, so a bit set without a log entry does not reach the file. All
 * of this works on the five globals below.
 */
#include "script/title/title_flags.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "script/title/title_data_file.h"
#include "vlib/text/cp932_case.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/random/random_engine.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"

std::vector<std::string> TitleFlagNames;
std::vector<uint8_t> TitleFlagBytes;
std::vector<uint8_t> TitleFlagLog;
std::wstring TitleFlagPath;
uint32_t TitleScrambleKey = 0;

namespace {

constexpr size_t kMaxNamesPerItem = 8;
constexpr size_t kListBuffer = 64;  // the list is examined in a buffer of this size

bool IsPlaceholder(const char* name) { return name[0] == '*'; }

bool SameName(const std::string& piece, const char* name) {
  return SameIgnoringCaseCp932(piece, name);
}

// The piece of `name` in the flag table: item and bit, or false. Items with a ninth piece are
// reported with `error` and passed over.
bool FindFlagBit(const char* name, const char* error, size_t* item_out, uint8_t* bit_out) {
  // Loading a name table does not resize the bytes, so the two may differ in length; the shorter
  // one keeps both lookups in range.
  const size_t items = std::min(TitleFlagNames.size(), TitleFlagBytes.size());
  for (size_t i = 0; i < items; ++i) {
    const std::vector<std::string> pieces = SplitTitleFlagNames(TitleFlagNames[i]);
    for (size_t k = 0; k < pieces.size(); ++k) {
      // A ninth piece has no bit: 1u << 8 is 256, which becomes 0 in a byte. The first eight were
      // already compared, and the break leaves this item alone, so the search goes on with the
      // next one.
      if (k == kMaxNamesPerItem) {
        LogPrintf("Title: %s error: item(\"%s\") fname(\"%s\")", error, TitleFlagNames[i].c_str(), name);
        break;
      }
      if (SameName(pieces[k], name)) {
        *item_out = i;
        *bit_out = static_cast<uint8_t>(1u << k);
        return true;
      }
    }
  }
  return false;
}

// Walks every item for the completion operations; false (logged with `error`) at an item
// beyond the flag bytes or with a ninth piece. `visit` sees every piece that is no placeholder
// and answers false to stop the walk.
template <typename Visit>
bool WalkEveryName(const char* error, Visit visit, bool* stopped) {
  *stopped = false;
  for (size_t i = 0; i < TitleFlagNames.size(); ++i) {
    // Stricter than FindFlagBit: a table longer than the bytes fails the walk. Whatever `visit`
    // did to earlier items stays done.
    if (i >= TitleFlagBytes.size()) {
      LogPrintf("Title: %s error: %d < %d", error, static_cast<int>(TitleFlagBytes.size()), static_cast<int>(i));
      return false;
    }
    const std::vector<std::string> pieces = SplitTitleFlagNames(TitleFlagNames[i]);
    for (size_t k = 0; k < pieces.size(); ++k) {
      if (k == kMaxNamesPerItem) {
        LogPrintf("Title: %s error: item(\"%s\") %d", error, TitleFlagNames[i].c_str(), 0);
        return false;
      }
      if (IsPlaceholder(pieces[k].c_str())) continue;
      // An early stop still returns true; `stopped` lets the caller tell it from a broken table.
      if (!visit(i, static_cast<uint8_t>(1u << k), pieces[k])) {
        *stopped = true;
        return true;
      }
    }
  }
  return true;
}

// Little-endian whatever the host or the alignment: bytes 02 00 00 00 give 2. The top byte is
// widened to unsigned first, because shifting it by 24 as an int could reach the sign bit.
uint32_t ReadWord(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void WriteWord(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::string> SplitTitleFlagNames(const std::string& list) {
  // A name that crosses the cut survives as a shorter piece, and names after it are not found at
  // all.
  const std::string bounded = list.substr(0, kListBuffer - 1);
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= bounded.size()) {
    size_t end = bounded.find('+', start);
    if (end == std::string::npos) end = bounded.size();
    // Empty pieces take no bit: "a++b" gives a bit 0 and b bit 1.
    if (end > start) pieces.push_back(bounded.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

void AppendTitleFlagLog(const char* name) {
  TitleFlagLog.insert(TitleFlagLog.end(), name, name + std::strlen(name));
  TitleFlagLog.push_back(0);
}

bool Title::SetMeFlag(const char* name, bool save) {
  if (!name || name[0] == '\0' || IsPlaceholder(name) || TitleFlagNames.empty()) return false;
  size_t item = 0;
  uint8_t bit = 0;
  if (!FindFlagBit(name, "SetMeFlag", &item, &bit)) return false;
  // Returning here keeps a name from being logged twice and saves a rewrite of the file when
  // nothing changed.
  if (TitleFlagBytes[item] & bit) return true;
  TitleFlagBytes[item] |= bit;
  AppendTitleFlagLog(name);
  if (save) SaveTitleFlags();
  return true;
}

bool Title::FindFlag(const char* name) {
  if (!name || name[0] == '\0' || IsPlaceholder(name)) return false;
  size_t item = 0;
  uint8_t bit = 0;
  if (!FindFlagBit(name, "FindFlag", &item, &bit)) return false;
  return (TitleFlagBytes[item] & bit) != 0;
}

bool Title::SetFullCompFlag(bool save) {
  if (TitleFlagNames.empty()) return false;
  bool stopped = false;
  const bool whole = WalkEveryName("SetFullCompFlag", [](size_t item, uint8_t bit, const std::string& piece) {
    if (!(TitleFlagBytes[item] & bit)) {
      TitleFlagBytes[item] |= bit;
      AppendTitleFlagLog(piece.c_str());
    }
    return true;
  }, &stopped);
  // A failed walk skips the save, but the bits and log entries it had already set remain in
  // memory.
  if (!whole) return false;
  if (save) SaveTitleFlags();
  return true;
}

bool CheckFullCompFlag() {
  if (TitleFlagNames.empty()) return false;
  bool stopped = false;
  const bool whole = WalkEveryName("CheckFullCompFlag", [](size_t item, uint8_t bit, const std::string&) {
    // The first missing bit ends the walk. Placeholders never get here, so an item made up of them
    // alone counts as complete.
    return (TitleFlagBytes[item] & bit) != 0;
  }, &stopped);
  return whole && !stopped;
}

bool ScrambleWords(uint32_t state[2], size_t byte_count, uint8_t* data, uint32_t key) {
  const uint32_t variant = state[0];
  if (variant == 0) return true;
  if (variant != 1 && variant != 2) return false;
  // A keystream XORed over the words: the same stream undoes it. Variant 2 mixes the key in at
  // every step, variant 1 only at the start.
  uint32_t running = state[1] ^ (key * 0x9E3779B9u) ^ 0xA5A5A5A5u;
  // The three shift steps below turn zero into zero forever, so a zero start would give a constant
  // mask; any nonzero value avoids that.
  if (running == 0) running = 0x6C078965u;
  // Up to three bytes after the last whole word stay unscrambled: of 10 bytes the first 8 change.
  for (size_t offset = 0; offset + 4 <= byte_count; offset += 4) {
    running ^= running << 13;
    running ^= running >> 17;
    running ^= running << 5;
    const uint32_t mask = variant == 2 ? running + key : running;
    WriteWord(data + offset, ReadWord(data + offset) ^ mask);
  }
  state[0] = 0;
  return true;
}

bool SaveTitleFlags() {
  // With an empty log or no key an existing file is left as it is.
  if (TitleFlagLog.empty() || TitleScrambleKey == 0) return false;
  std::vector<uint8_t> buffer(8);
  uint32_t header[2] = {2, velkor::random_u32()};
  // The header goes into the buffer before the scramble, because ScrambleWords resets the variant
  // to 0 and the file must say 2 for loading to undo it. The seed is stored in the clear next to
  // it, and the log starts at byte 8.
  WriteWord(buffer.data(), header[0]);
  WriteWord(buffer.data() + 4, header[1]);
  buffer.insert(buffer.end(), TitleFlagLog.begin(), TitleFlagLog.end());
  if (!ScrambleWords(header, buffer.size() - 8, buffer.data() + 8, TitleScrambleKey)) return false;
  return SaveFile(TitleFlagPath.c_str(), StandardWriter(buffer.data(), static_cast<uint32_t>(buffer.size())), true);
}

bool LoadTitleFlagData(int32_t number) {
  // The save slots, the consumed interrupt save, the read and choice records, the key
  // configuration and the shared save live in the same numbered files.
  const bool save_file = (number >= 1 && number <= 111) || number == 311;
  if (save_file || number == 900 || number == 901 || number == 910 || number == 980) {
    LogPrintf("Title: LoadFlag error. save%03d is not a flag file.", number);
    return false;
  }
  const wchar_t* path = GetResourcePathW(1, number);
  // Set before the file is looked for, so that the first save knows where to create it.
  TitleFlagPath = path ? path : L"";
  TitleFlagLog.clear();
  if (TitleFlagNames.empty() || TitleScrambleKey == 0) {
    TitleFlagBytes.clear();
    LogWriteA("Title: LoadFlag error.\r\n");
    return false;
  }
  // From here on a missing or too short file counts as a fresh start: all bits clear and true
  // returned.
  TitleFlagBytes.assign(TitleFlagNames.size(), 0);
  FileFindData found{};
  if (TitleFlagPath.empty() || !FindFileInfoW(TitleFlagPath.c_str(), &found, nullptr)) return true;
  uint32_t size = 0;
  void* data = LoadWholeFile(TitleFlagPath.c_str(), &size, 0);
  if (!data) return true;
  std::vector<uint8_t> file(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::free(data);
  // Eight header bytes plus a one-letter name and its zero make 10, the shortest file that holds
  // anything.
  if (file.size() <= 9) return true;
  uint32_t header[2] = {ReadWord(file.data()), ReadWord(file.data() + 4)};
  if (!ScrambleWords(header, file.size() - 8, file.data() + 8, TitleScrambleKey)) {
    LogWriteA("Title: LoadFlag error.\r\n");
    return false;
  }
  size_t start = 8;
  while (start < file.size()) {
    size_t end = start;
    while (end < file.size() && file[end] != 0) ++end;
    const std::string name(file.begin() + static_cast<std::ptrdiff_t>(start), file.begin() + static_cast<std::ptrdiff_t>(end));
    // Replayed without saving, or each name would rewrite the file. Names missing from the current
    // table are refused and so drop out of the log.
    Title::SetMeFlag(name.c_str(), false);
    start = end + 1;
  }
  // One rewrite for the whole replay; it does nothing when no name was accepted.
  SaveTitleFlags();
  return true;
}

bool LoadTitleNameData(const char* name) {
  std::vector<uint8_t> bytes;
  if (!ReadTitleDataFile(name, &bytes) || bytes.size() < 64) {
    LogWriteA("Title: LoadName error.\r\n");
    return false;
  }
  TitleFlagNames.clear();
  // A trailing part shorter than 64 bytes is ignored: 130 bytes give two items. The flag bytes
  // keep their old size until LoadTitleFlagData runs.
  for (size_t offset = 0; offset + 64 <= bytes.size(); offset += 64) {
    TitleFlagNames.push_back(FixedFieldText(bytes.data() + offset, 64));
  }
  return true;
}

bool LoadTitleScranbleData(const char* name) {
  std::vector<uint8_t> bytes;
  if (!ReadTitleDataFile(name, &bytes) || bytes.size() < 4) {
    LogWriteA("Title: LoadScranbleCode error.\r\n");
    return false;
  }
  // The first four bytes are the key and the rest is ignored; a failed load above keeps the
  // previous key.
  TitleScrambleKey = ReadWord(bytes.data());
  return true;
}

int32_t GetSave99Flag(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= TitleFlagBytes.size()) return 0;
  return TitleFlagBytes[static_cast<size_t>(index)];
}

void SetSave99Flag(int32_t index, int32_t value) {
  if (index < 0 || static_cast<size_t>(index) >= TitleFlagBytes.size()) return;
  TitleFlagBytes[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
  SaveTitleFlags();
}

void OpenEveryTitleFlag() {
  // Bits without a name are set too. The log is untouched, so a later successful LoadTitleFlagData
  // brings back the recorded state.
  for (uint8_t& byte : TitleFlagBytes) byte = 0xFF;
}

void ResetTitleFlags() {
  TitleFlagNames.clear();
  TitleFlagBytes.clear();
  TitleFlagLog.clear();
  TitleFlagPath.clear();
  TitleScrambleKey = 0;
}
