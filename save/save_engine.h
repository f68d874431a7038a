#pragma once
// Saving and loading the game: the bodies rebuilt at every save point, the slots they are
// written to (the automatic ring 100-109 and its copy in save980.dat, which also keeps the memory
// variables), and the load that restores them and resumes the scenario.
#include <cstdint>
#include <functional>

#include "save/format/save_body.h"

namespace velkor::save {

enum SAVELOAD_RESULT : int {
  SAVELOAD_DONE = 0,
  SAVELOAD_LOAD_FAILED = 1,    // slot file missing or unreadable
  SAVELOAD_SAVE_FAILED = 2,    // a slot file could not be written
  SAVELOAD_DATA_REJECTED = 3,  // the game data did not encode, or a load's variables or data were refused
  SAVELOAD_BAD_SLOT = 4,       // unknown command id or slot above 110
  SAVELOAD_OCCUPIED = 5,       // ordinary slot in use and overwriting not allowed
};

// What the save engine needs of the shell: the executable's version words (false without a
// version record) and the load's "se001" at the sound-effect volume. Unset members do nothing.
struct save_engine_links_t {
  std::function<bool(uint32_t& version_ms, uint32_t& version_ls)> exe_file_version;
  std::function<void()> play_load_sound;
};
void SetSaveEngineLinks(save_engine_links_t links);

// Version a.b.c.d as (a & 0xff) << 24 | (b & 0xff) << 16 | c.
uint32_t PackProductVersion(uint32_t version_ms, uint32_t version_ls);

SaveBody& OrdinarySaveBody();
SaveBody& InterruptSaveBody();

// Mode 0 rebuilds the ordinary body (and with `commit` writes the next automatic slot); mode 1
// the interrupt body (and with `commit` slot 110). A null caption refreshes the game data only.
int SaveGame(const char* caption, const char* label, bool commit, bool overwrite, int mode);
int SaveGameData(int save_command_id, bool overwrite);
int LoadGameData(bool from_import_source, int load_command_id, bool data_only);
// What LoadGameData would find, without changing anything: whether the slot would load, and
// whether its game data holds a battle.
bool ProbeSaveSlot(bool from_import_source, int load_command_id, bool& holds_battle);

// Sets every memory variable from save980.dat (0 where it lacks one).
bool MergeGlobalScriptVars();
// Writes the current value of `name` (every memory variable for null) into save980.dat.
bool UpdateGlobalData(const char* name);

// The automatic-save cursor: -1 until picked; the slot of the newest automatic save.
int AutoSaveCursor();
void PickAutoSaveCursor();
// Writes the slot's picture from the scenario's last captured screen; SaveSnapshot's result.
int WriteSlotSnapshotNow(int slot);

// Back to the start of a run: empty bodies, no cursor, no load remembered.
void ResetSaveEngine();

}  // namespace velkor::save
