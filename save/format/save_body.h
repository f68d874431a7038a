#pragma once
// A save body: the header, the data area (the script-variable chunk, then the game-data block)
// and the resume area, stored deflated in a ZF container.
//
// Serialised body, little-endian:
//   0        208  SaveHeader (size, version, filled, ProductVer, ProductName, caption, filename, label)
//   208      4    data length N
//   212      N    data area
//   212+N    4    resume length M (version 2 and later)
//   216+N    M    resume area: 1, replay page count, entry count n, n entries of 8 bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/sections/save_body_section.h"
#include "save/format/save_slot_info.h"

namespace velkor::save {

// Where the script-variable chunk and the game-data block lie in the data area.
using SaveChunkEntry = section_entry_t;

struct SaveBody {
  SaveHeader header;
  std::vector<uint8_t> data;
  std::vector<SaveChunkEntry> chunks;  // never written: where the two data chunks lie
  std::vector<uint8_t> resume;
};

inline constexpr uint32_t kSaveBodyVersion = 5;
inline constexpr size_t kSaveHeaderSize = sizeof(SaveHeader);
// Bodies are a few hundred kilobytes; a ZF header that claims more than this is not a save.
inline constexpr uint32_t kMaxSaveBodySize = 64u << 20;

// The body's bytes as WriteSaveBody stores them, before compression; `size` is the total length.
std::vector<uint8_t> SerialiseSaveBody(const SaveBody& body);
// Reads decompressed body bytes; false (with a log line naming `what`) when they are too short
// to hold the header and the data length. A data or resume length that does not fit leaves that
// area empty; a version below 2 has no resume area.
bool ParseSaveBody(const uint8_t* bytes, size_t size, SaveBody& body, const char* what);

bool WriteSaveBody(const wchar_t* path, const SaveBody& body, bool flush);
// Resets `body` first; false when the file is missing, not a ZF block, or refused as above.
bool ReadSaveBody(const wchar_t* path, SaveBody& body);
// The body's version, 0 when it cannot be read; writes nothing to the log.
uint32_t ReadSaveBodyVersion(const wchar_t* path);
// The decompressed bytes of a body file, empty when it cannot be read or its size is refused.
std::vector<uint8_t> ReadSaveBodyBytes(const wchar_t* path);

// Copies `text` into a fixed field of `capacity` bytes, cut to capacity - 1 and zero-filled.
void CopyTextField(char* field, size_t capacity, const char* text);
// The text of a fixed field: up to its first zero or its end.
std::string TextField(const char* field, size_t capacity);

// One replayed answer of the resume area (the scenario's choice record).
struct ResumeEntry {
  int32_t result = 0;
  int32_t code = 0;
};
struct ResumeArea {
  uint32_t page_count = 0;
  std::vector<ResumeEntry> entries;
};
// The resume area: 1, the page count, the entries' count and their bytes.
std::vector<uint8_t> BuildResumeArea(const ResumeArea& area);
// False when the area is too short for its count.
bool ParseResumeArea(const std::vector<uint8_t>& area, ResumeArea& out);

}  // namespace velkor::save
