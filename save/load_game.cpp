/*
 * Loads a save slot into the running game, or just reads one to tell whether it would load and
 * holds a battle. The script-variable chunk and the game-data tree are checked before any game
 * state changes, so a save that fails those checks leaves the running game as it was. A full load
 * then resets the scenario, moves in the variables, decodes the game data, starts the save's
 * script and replays the recorded choices. A data-only load ends once the variables and the data
 * are in.
 */
#include <cstring>
#include <string>
#include <vector>

#include "data/sections/game_data_block.h"
#include "data/sections/game_in_progress.h"
#include "data/sections/save_keys.h"
#include "device/sound/music_player.h"
#include "platform/clock/elapsed_time.h"
#include "save/save_engine.h"
#include "save/save_engine_state.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "save/slot_file_ops.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_hold_state.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/script_stack.h"
#include "script/variable_reset.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/files/resource_names.h"

namespace velkor::save {
namespace {

constexpr int kScriptResourceKind = 6;

// A save's script name and label come from a file: they must stay inside the script folder.
bool SafeScriptName(const char* text) {
  const std::string name = text;
  // An empty name passes because it means "not given": ResumeScript then falls back to the script
  // stack.
  if (name.empty()) return true;
  if (name[0] == '\\' || name[0] == '/') return false;
  // "scene/a" passes, while "C:a" and "scene/../a" are refused.
  if (name.find(':') != std::string::npos || name.find("..") != std::string::npos) return false;
  return true;
}

// The script-variable chunk and the game-data tree of a body, checked before anything changes.
struct CheckedData {
  ScriptVarTable variables;
  size_t game_data_offset = 0;
};

bool CheckData(const SaveBody& body, CheckedData& out) {
  const uint8_t* bytes = body.data.data();
  if (!ParseScriptVarChunk(bytes, body.data.size(), out.variables)) {
    LogPrintfW(L"%ls:%s: error. Script::SetData", L"script", "LoadScriptData");
    LogPrintf("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
    return false;
  }
  // The parse above has to come first: this read and the offset taken from it lean on the chunk
  // having been accepted. The size stored at byte 8 is also where the game-data tree begins.
  uint32_t chunk_size = 0;
  std::memcpy(&chunk_size, bytes + 8, 4);
  out.game_data_offset = chunk_size;
  const uint8_t* cursor = bytes + chunk_size;
  const packed_node_t root = packed_node_t::read(cursor, bytes + body.data.size(), false);
  if (!root.is_object()) {
    LogPrintf("%s:%s: error. game data(%zu bytes) is damaged", "saveload", "LoadGameData",
              body.data.size() - chunk_size);
    return false;
  }
  return true;
}

void ResumeScript(const SaveBody& body) {
  InitScript();
  WheelAccumulator = WheelRestValue();
  const std::string filename = TextField(body.header.filename, sizeof body.header.filename);
  const std::string label = TextField(body.header.label, sizeof body.header.label);
  if (!SafeScriptName(filename.c_str()) || !SafeScriptName(label.c_str())) {
    LogPrintf("%s:%s: error. script \"%s\" [%s] is not a script of the game", "saveload", "LoadGameData",
              filename.c_str(), label.c_str());
    return;
  }
  const char* resolved = filename.empty() ? nullptr : GetResourcePathA(kScriptResourceKind, filename.c_str());
  std::string path = resolved ? resolved : "";
  // A name that is empty or matches no resource falls back to entry 0 of the script stack; without
  // that entry no script is started.
  if (path.empty()) {
    const char* top = GetScriptStackFile(0);
    if (!top) return;
    path = top;
  }
  if (!ExecScript(path.c_str(), label.c_str())) return;
  // Scripts that keep nothing outside the variables define no "load_init"; calling a missing
  // function would count as a script error and stop the scripts.
  if (LuaScript && LuaScript->state) {
    lua_State* state = LuaScript->state;
    // lua_getfield pushes one value whatever it finds, so the pop below keeps the Lua stack level
    // on both ways out.
    lua_getfield(state, LUA_GLOBALSINDEX, "load_init");
    const bool defined = lua_isfunction(state, -1);
    lua_pop(state, 1);
    if (!defined) return;
    ScriptCallRequest request;
    request.name = "load_init";
    CallLuaFunction(request);
  }
}

// The resume area is parsed completely before ChoiceRecord is cleared, so a damaged one leaves the
// record alone. The record, the index 0 and the page counter must be in place before
// ReplayAfterLoad runs.
void ReplayFromResume(const SaveBody& body) {
  ResumeArea resume;
  if (!ParseResumeArea(body.resume, resume)) {
    LogPrintf("%s:%s: error. resume block of %zu bytes is damaged", "saveload", "LoadGameData", body.resume.size());
    return;
  }
  ChoiceRecord.clear();
  for (const ResumeEntry& entry : resume.entries) ChoiceRecord.push_back({entry.result, entry.code});
  ChoiceReplayIndex = 0;
  g_PageWait.page_counter = resume.page_count;
  ReplayAfterLoad();
}

void ConsumeInterruptSave() {
  const std::wstring body = GetSaveFilePath(1, kInterruptSlot, nullptr);
  const std::wstring consumed = GetSaveFilePath(1, InterruptBackupNumber(kInterruptSlot), nullptr);
  // The save is deleted just when its copy succeeded; a failed copy leaves it where it was.
  if (CopyFileWithRetry(consumed, body)) DeleteFileWithRetry(body);
  RefreshSlotInfoCache(true);
}

}  // namespace

int LoadGameData(bool from_import_source, int load_command_id, bool data_only) {
  const int slot = load_slot_for_command(load_command_id);
  if (slot < 0 || slot > kInterruptSlot) return SAVELOAD_BAD_SLOT;
  SaveBody body;
  const std::wstring path = GetSaveFilePath(from_import_source ? 2 : 1, slot, nullptr);
  if (!ReadSaveBody(path.c_str(), body)) return SAVELOAD_LOAD_FAILED;
  // An imported save does not go on at its own script position. The header in memory is rewritten
  // so that ResumeScript runs "start" at the label "imported"; the file stays as it is.
  if (from_import_source) {
    CopyTextField(body.header.caption, sizeof body.header.caption, "引き継ぎデータ");
    CopyTextField(body.header.filename, sizeof body.header.filename, "start");
    CopyTextField(body.header.label, sizeof body.header.label, "imported");
  }
  CheckedData checked;
  // A body without data skips the check and later the decoding, so after the reset there is
  // nothing to put in.
  if (!body.data.empty() && !CheckData(body, checked)) return SAVELOAD_DATA_REJECTED;

  if (data_only) {
    ResetScriptVariables(false, false);
  } else {
    (slot == kInterruptSlot ? InterruptSaveBody() : OrdinarySaveBody()) = body;
    ResetScenarioState();
  }
  if (!body.data.empty()) {
    ScriptVars() = std::move(checked.variables);
    if (!data_only) {
      if (EngineState().links.play_load_sound) EngineState().links.play_load_sound();
      StopMusic();
    }
    data::set_game_in_progress(true);
    g_SavePoint.keep_screen = true;
    const uint8_t* cursor = body.data.data() + checked.game_data_offset;
    // Unlike a refusal by CheckData, one at this point comes after the reset and after the
    // variables were replaced.
    if (!DecodeGameDataBlock(cursor, body.data.data() + body.data.size())) return SAVELOAD_DATA_REJECTED;
  }
  // Has to follow the move into ScriptVars, which replaces the whole table and would discard
  // anything merged earlier.
  MergeGlobalScriptVars();
  if (data_only) return SAVELOAD_DONE;

  ResumeScript(body);
  // An import starts at its own label, so the choices recorded for the old script position are not
  // replayed for it.
  if (!from_import_source && body.header.version >= 2 && !body.resume.empty()) ReplayFromResume(body);
  // Comes after the returns for a failed load, so an interrupt save that was refused keeps its
  // file.
  if (slot == kInterruptSlot) ConsumeInterruptSave();
  EngineState().last_load_time = GetElapsedTime();
  EngineState().last_loaded_slot = slot;
  return SAVELOAD_DONE;
}

// Reads into local objects and leaves the script variables and saved bodies alone. A body without
// data counts as loadable and without a battle.
bool ProbeSaveSlot(bool from_import_source, int load_command_id, bool& holds_battle) {
  holds_battle = false;
  const int slot = load_slot_for_command(load_command_id);
  if (slot < 0 || slot > kInterruptSlot) return false;
  SaveBody body;
  if (!ReadSaveBody(GetSaveFilePath(from_import_source ? 2 : 1, slot, nullptr).c_str(), body)) return false;
  if (body.data.empty()) return true;
  CheckedData checked;
  if (!CheckData(body, checked)) return false;
  const uint8_t* cursor = body.data.data() + checked.game_data_offset;
  const packed_node_t root = packed_node_t::read(cursor, body.data.data() + body.data.size(), false);
  const auto battle = root.find_binary_member(save_key::battle);
  // An equal pair spans no bytes, which counts as no battle.
  holds_battle = battle.first != battle.second;
  return true;
}

}  // namespace velkor::save
