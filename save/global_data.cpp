/*
 * Moves script variables between the running game and the shared save file. MergeGlobalScriptVars
 * copies stored values of the global names into the live table, while UpdateGlobalData writes live
 * values into the stored chunk and saves the body again. Both need a readable shared save whose
 * variable chunk parses; without one they return false, and neither creates the file.
 */
#include <cstring>
#include <string>
#include <vector>

#include "save/format/little_endian.h"
#include "save/save_engine.h"
#include "save/save_files.h"
#include "lua/script_variables.h"
#include "vlib/files/file_layer.h"

namespace velkor::save {
namespace {

std::wstring GlobalDataPath() { return GetSaveFilePath(1, kGlobalDataNumber, nullptr); }

// Until the first automatic save there is no shared save; that is no error worth a log line.
bool ReadGlobalData(const std::wstring& path, SaveBody& body) {
  FileFindData found;
  return FindFileInfoW(path.c_str(), &found, nullptr) && ReadSaveBody(path.c_str(), body) && !body.data.empty();
}

}  // namespace

bool MergeGlobalScriptVars() {
  SaveBody body;
  if (!ReadGlobalData(GlobalDataPath(), body)) return false;
  ScriptVarTable stored;
  if (!ParseScriptVarChunk(body.data.data(), body.data.size(), stored)) return false;
  for (const std::string& name : GlobalVarNames()) {
    const auto found = stored.find(name);
    // A global name that the save lacks is reset to a default cell instead of keeping its live
    // value.
    ScriptVars()[name] = found == stored.end() ? ScriptVarCell{} : found->second;
  }
  return true;
}

bool UpdateGlobalData(const char* name) {
  const std::wstring path = GlobalDataPath();
  SaveBody body;
  if (!ReadGlobalData(path, body)) return false;
  ScriptVarTable stored;
  if (!ParseScriptVarChunk(body.data.data(), body.data.size(), stored)) return false;
  ScriptVarTable chosen;
  const auto take = [&chosen](const std::string& variable) {
    const auto found = ScriptVars().find(variable);
    chosen[variable] = found == ScriptVars().end() ? ScriptVarCell{} : found->second;
  };
  // A non-null name updates that one variable; null updates all the global names.
  if (name) {
    if (name[0] == '\0') return false;
    take(name);
  } else {
    for (const std::string& variable : GlobalVarNames()) take(variable);
  }
  if (chosen.empty()) return false;

  // The chunk is patched in place: stored entries keep their order, new ones go at its end, and
  // the game-data block behind it moves along.
  const uint32_t total = ReadU32(body.data.data() + 8);
  std::vector<uint8_t> chunk(body.data.begin(), body.data.begin() + total);
  size_t position = 12;
  while (position < chunk.size()) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(chunk.data() + position, 0, chunk.size() - position));
    const size_t name_end = static_cast<size_t>(end - chunk.data());
    const std::string entry(reinterpret_cast<const char*>(chunk.data() + position), name_end - position);
    const auto found = chosen.find(entry);
    if (found != chosen.end()) {
      std::memcpy(chunk.data() + name_end + 1, found->second.bytes, 8);
      // Matched names leave `chosen`, so what remains after the loop is the set of variables the
      // chunk does not hold yet.
      chosen.erase(found);
    }
    position = name_end + 9;
  }
  for (const auto& [variable, cell] : chosen) {
    // An appended variable takes its name, a zero and eight value bytes: a three-letter name grows
    // the chunk by 12.
    chunk.insert(chunk.end(), variable.begin(), variable.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), cell.bytes, cell.bytes + 8);
  }
  // The size word is written before the game-data block is appended, while chunk.size() still
  // counts the variables alone.
  WriteU32(chunk.data() + 8, static_cast<uint32_t>(chunk.size()));
  chunk.insert(chunk.end(), body.data.begin() + total, body.data.end());
  body.data = std::move(chunk);
  return WriteSaveBody(path.c_str(), body, true);
}

}  // namespace velkor::save
