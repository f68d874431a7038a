#pragma once
// The script variables: named 8-byte cells shared by scripts and engine code, read as a 32-bit
// integer (the low word), as a double or as two words. Saved as the chunk "SCR ". Beside them,
// the list of memory-variable names (kept across saves in the shared save).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ScriptVarCell {
  uint8_t bytes[8] = {};
  int32_t low() const;
  int32_t high() const;
  double as_double() const;
  static ScriptVarCell FromWords(int32_t low, int32_t high);
  static ScriptVarCell FromDouble(double value);
};

using ScriptVarTable = std::map<std::string, ScriptVarCell>;
ScriptVarTable& ScriptVars();

int32_t GetScriptVar(const char* name);
double GetScriptVarF(const char* name);
std::pair<int32_t, int32_t> GetScriptVarPair(const char* name);
void SetScriptVar(const char* name, int32_t value);
void SetScriptVarF(const char* name, double value);
void SetScriptVarPair(const char* name, int32_t low, int32_t high);
bool HasScriptVar(const char* name);
void EraseScriptVar(const char* name);
void ClearScriptVars();

// Replaces the table by the variables of a "SCR " chunk of `size` bytes. A damaged chunk stops
// the reader with a log line and false; the variables read before the damage stay.
bool LoadScriptVars(const void* chunk, size_t size);
// The same reading into `table`, which is not cleared first.
bool ParseScriptVarChunk(const void* chunk, size_t size, ScriptVarTable& table);
// Appends the "SCR " chunk of `table`: names in ascending byte order, entries unpadded.
void AppendScriptVarChunk(const ScriptVarTable& table, std::vector<uint8_t>& out);

// The memory-variable names, in the order added, without duplicates.
const std::vector<std::string>& GlobalVarNames();
void AddGlobalVarName(const char* name);
void RegisterDefaultGlobalVarNames();

// The global-variable table: integers for the life of the process, never saved.
ScriptVarTable& GlobalVars();
