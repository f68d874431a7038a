/*
 * Keeps named 8-byte cells in a process-wide ordered map and moves them to and from a flat binary
 * chunk. The getters share one lookup and give zeros for a name that is not there; the setters
 * replace the whole cell. A cell does not remember how it was written, so reading it in another
 * form reinterprets its bits. Loading empties the script table and then parses into it, while the
 * parser and the writer work on whichever table they are given.
 */
#include "lua/script_variables.h"

#include <algorithm>
#include <cstring>

#include "vlib/log.h"

int32_t ScriptVarCell::low() const {
  int32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

int32_t ScriptVarCell::high() const {
  int32_t v;
  std::memcpy(&v, bytes + 4, 4);
  return v;
}

double ScriptVarCell::as_double() const {
  double v;
  std::memcpy(&v, bytes, 8);
  return v;
}

ScriptVarCell ScriptVarCell::FromWords(int32_t low, int32_t high) {
  ScriptVarCell cell;
  std::memcpy(cell.bytes, &low, 4);
  std::memcpy(cell.bytes + 4, &high, 4);
  return cell;
}

ScriptVarCell ScriptVarCell::FromDouble(double value) {
  ScriptVarCell cell;
  std::memcpy(cell.bytes, &value, 8);
  return cell;
}

ScriptVarTable& ScriptVars() {
  static ScriptVarTable table;
  return table;
}

ScriptVarTable& GlobalVars() {
  static ScriptVarTable table;
  return table;
}

namespace {

const ScriptVarCell* Find(const char* name) {
  auto& table = ScriptVars();
  // A null name stands for the empty name here, as in the setters and the erase. The returned
  // pointer lasts until its entry is erased.
  auto found = table.find(name ? name : "");
  return found == table.end() ? nullptr : &found->second;
}

std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

// The top byte is made unsigned before its shift, as a promoted int of 128 or more would reach the
// sign bit. Bytes 10 02 00 00 give 0x210, or 528.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

int32_t GetScriptVar(const char* name) {
  const ScriptVarCell* cell = Find(name);
  return cell ? cell->low() : 0;
}

double GetScriptVarF(const char* name) {
  const ScriptVarCell* cell = Find(name);
  return cell ? cell->as_double() : 0.0;
}

std::pair<int32_t, int32_t> GetScriptVarPair(const char* name) {
  const ScriptVarCell* cell = Find(name);
  return cell ? std::make_pair(cell->low(), cell->high()) : std::make_pair(0, 0);
}

void SetScriptVar(const char* name, int32_t value) { ScriptVars()[name ? name : ""] = ScriptVarCell::FromWords(value, 0); }
void SetScriptVarF(const char* name, double value) { ScriptVars()[name ? name : ""] = ScriptVarCell::FromDouble(value); }
void SetScriptVarPair(const char* name, int32_t low, int32_t high) {
  ScriptVars()[name ? name : ""] = ScriptVarCell::FromWords(low, high);
}
bool HasScriptVar(const char* name) { return Find(name) != nullptr; }
void EraseScriptVar(const char* name) { ScriptVars().erase(name ? name : ""); }
void ClearScriptVars() { ScriptVars().clear(); }

// "SCR " chunk, little-endian:
//   0  4  "SCR "
//   4  4  version (1; not read)
//   8  4  total size, these 12 bytes included
//  12  .. entries up to the total size: name bytes, 0, 8-byte cell
bool LoadScriptVars(const void* chunk, size_t size) {
  // Clearing comes before the chunk is checked, so a rejected chunk leaves the table empty.
  ClearScriptVars();
  return ParseScriptVarChunk(chunk, size, ScriptVars());
}

bool ParseScriptVarChunk(const void* chunk, size_t size, ScriptVarTable& table) {
  const auto* bytes = static_cast<const uint8_t*>(chunk);
  if (!bytes || size < 4 || std::memcmp(bytes, "SCR ", 4) != 0) return false;
  if (size < 12) {
    LogPrintf("LoadScriptVars: chunk of %zu bytes is shorter than its header.", size);
    return false;
  }
  const uint32_t total = ReadU32(bytes + 8);
  if (total < 12 || total > size) {
    LogPrintf("LoadScriptVars: total size %u does not fit the %zu bytes present.", total, size);
    return false;
  }
  size_t position = 12;
  while (position < total) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + position, 0, total - position));
    if (!end) {
      LogPrintf("LoadScriptVars: name at offset %zu has no end within %u bytes.", position, total);
      return false;
    }
    const size_t name_end = static_cast<size_t>(end - bytes);
    // The end was found below the total, so this subtraction cannot wrap around.
    if (total - (name_end + 1) < 8) {
      LogPrintf("LoadScriptVars: cell at offset %zu runs past the total size %u.", name_end + 1, total);
      return false;
    }
    ScriptVarCell cell;
    std::memcpy(cell.bytes, bytes + name_end + 1, 8);
    // emplace keeps an existing entry: of two equal names in a chunk the first wins, and a name
    // already in the table keeps its value.
    table.emplace(std::string(reinterpret_cast<const char*>(bytes + position), name_end - position), cell);
    // Skips the zero and the cell: a name "ab" at 12 ends at 14, its cell fills 15 to 22 and the
    // next name starts at 23.
    position = name_end + 9;
  }
  return true;
}

void AppendScriptVarChunk(const ScriptVarTable& table, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  const uint8_t header[12] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + 12);
  for (const auto& [name, cell] : table) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.insert(out.end(), cell.bytes, cell.bytes + 8);
  }
  // The size is known only now, so it is patched into the header, counted from where this chunk
  // began in `out`. A total of 300 is stored as 2C 01 00 00.
  const auto total = static_cast<uint32_t>(out.size() - start);
  for (int i = 0; i < 4; ++i) out[start + 8 + i] = static_cast<uint8_t>(total >> (8 * i));
}

const std::vector<std::string>& GlobalVarNames() { return Names(); }

void AddGlobalVarName(const char* name) {
  const std::string text = name ? name : "";
  auto& names = Names();
  if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
}

void RegisterDefaultGlobalVarNames() {
  for (const char* name : {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}) AddGlobalVarName(name);
}
