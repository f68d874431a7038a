/*
 * Builds a save in one of two in-memory bodies, ordinary or interrupt, and writes it to a numbered
 * slot. SaveGame fills the header, lays down the script variables as the first chunk and appends
 * the game data section; when asked to commit, it picks a slot and passes it on as a command
 * number. SaveGameData turns that number back into a slot, adds the resume area, writes the file,
 * sees to the picture and then updates the slot table. Both bodies, the auto-save cursor and the
 * installed links sit in one static state object.
 */
#include <algorithm>
#include <cstring>

#include "data/sections/save_body_section.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "save/save_engine.h"
#include "save/save_engine_state.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "save/slot_file_ops.h"
#include "save/snapshot_file.h"
#include "script/choices/choice_replay.h"
#include "lua/script_variables.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/script_stack.h"
#include "vlib/links_record.h"
#include "vlib/log.h"

namespace velkor::save {
namespace {

constexpr size_t kDataReserve = 2048;
constexpr double kSameSlotAfterLoad = 1.0;

const char* KindWord(int slot) {
  if (slot >= kFirstAutoSlot && slot <= kLastAutoSlot) return "Auto";
  return slot == kInterruptSlot ? "Interrupt" : "Normal";
}

// The script variables must stay the first chunk, starting at offset 0: SaveGame with a null
// caption keeps just that chunk and drops what follows it.
void RebuildScriptChunk(SaveBody& body) {
  body.data.clear();
  body.data.reserve(kDataReserve);
  body.chunks.clear();
  AppendScriptVarChunk(ScriptVars(), body.data);
  body.chunks.push_back({0, static_cast<uint32_t>(body.data.size())});
}

// The resume area as the scenario stands now: the pages since the save point only when that
// save point named no label and no snapshot is held back, and the answers given since.
std::vector<uint8_t> CurrentResumeArea() {
  ResumeArea area;
  if (g_FastForward.save_point_has_no_label && g_SavePoint.suppression == 0) area.page_count = g_PageWait.page_counter;
  area.entries.reserve(ChoiceRecord.size());
  for (const ChoiceAnswer& answer : ChoiceRecord) area.entries.push_back({answer.result, answer.code});
  return BuildResumeArea(area);
}

// Auto saves walk a ring of slots 100 to 109: a cursor at 109 steps to 110, is out of range and
// wraps to 100. A cursor of -1 means none is chosen yet, and PickAutoSaveCursor places it first.
int NextAutoSlot() {
  save_engine_state_t& state = EngineState();
  if (state.auto_cursor == -1) PickAutoSaveCursor();
  // A save made less than a second after loading the cursor's own slot goes back into that slot,
  // so the ring does not move on.
  if (state.last_loaded_slot == state.auto_cursor && GetElapsedTime() - state.last_load_time < kSameSlotAfterLoad) {
    return state.auto_cursor;
  }
  state.last_loaded_slot = -1;
  ++state.auto_cursor;
  if (state.auto_cursor < kFirstAutoSlot || state.auto_cursor > kLastAutoSlot) state.auto_cursor = kFirstAutoSlot;
  return state.auto_cursor;
}

// Copying the finished slot file is tried first; the body is written out again only when that
// fails. A second failure is just logged, since the slot's own save already stands.
void CopyToGlobalData(int slot, const SaveBody& body) {
  const std::wstring global = GetSaveFilePath(1, kGlobalDataNumber, nullptr);
  if (SlotFileSystem().copy(GetSaveFilePath(1, slot, nullptr), global) == 0) return;
  if (WriteSaveBody(global.c_str(), body, true)) return;
  LogPrintf("%s:%s: error. Global game data(%d) save error.", "saveload", "SaveGameData", kGlobalDataNumber);
}

}  // namespace

save_engine_state_t& EngineState() {
  static save_engine_state_t state;
  return state;
}

void SetSaveEngineLinks(save_engine_links_t links) {
  save_engine_links_t& target = EngineState().links;
  links_record::Installer install("save_engine_links_t");
  install("exe_file_version", target.exe_file_version, links.exe_file_version,
          std::function<bool(uint32_t&, uint32_t&)>([](uint32_t&, uint32_t&) { return false; }));
  install("play_load_sound", target.play_load_sound, links.play_load_sound, std::function<void()>([] {}));
}
static_assert(sizeof(save_engine_links_t) == 2 * sizeof(std::function<void()>), "every member is installed above");

// Keeps the low byte of each half of the first word and the whole upper half of the second:
// 0x00010002 and 0x00030004 give 0x01020003.
uint32_t PackProductVersion(uint32_t version_ms, uint32_t version_ls) {
  return ((version_ms >> 16) & 0xFF) << 24 | (version_ms & 0xFF) << 16 | (version_ls >> 16);
}

SaveBody& OrdinarySaveBody() { return EngineState().ordinary; }
SaveBody& InterruptSaveBody() { return EngineState().interrupt; }
int AutoSaveCursor() { return EngineState().auto_cursor; }

// The links are moved out and back because assigning a fresh state would drop them. The static
// object is assigned in place, so references to its bodies stay valid.
void ResetSaveEngine() {
  save_engine_links_t links = std::move(EngineState().links);
  EngineState() = save_engine_state_t{};
  EngineState().links = std::move(links);
}

int SaveGame(const char* caption, const char* label, bool commit, bool overwrite, int mode) {
  SaveBody& body = mode != 0 ? InterruptSaveBody() : OrdinarySaveBody();
  if (caption == nullptr) {
    // With a null caption the header and first chunk stay as the last full call left them. Cutting
    // off the later chunks keeps the game data section from being appended twice.
    if (body.data.size() >= 4 && !body.chunks.empty()) {
      body.data.resize(std::min<size_t>(body.data.size(), body.chunks[0].offset + body.chunks[0].size));
      body.chunks.resize(1);
    } else {
      RebuildScriptChunk(body);
    }
  } else {
    SaveHeader& header = body.header;
    header.size = kSaveHeaderSize;
    header.version = kSaveBodyVersion;
    header.filled = 1;
    uint32_t ms = 0, ls = 0;
    const save_engine_links_t& links = EngineState().links;
    header.ProductVer = links.exe_file_version && links.exe_file_version(ms, ls) ? PackProductVersion(ms, ls) : 0;
    CopyTextField(header.ProductName, sizeof header.ProductName, "marrowen_1");
    // An empty caption, or one that starts with '*', leaves the caption already in the body.
    if (caption[0] != '\0' && caption[0] != '*') CopyTextField(header.caption, sizeof header.caption, caption);
    const char* file = GetScriptStackFile(0);
    CopyTextField(header.filename, sizeof header.filename, file ? file : "");
    const char* frame_label = GetScriptStackLabel(0);
    const char* chosen = label && label[0] ? label : frame_label ? frame_label : "";
    CopyTextField(header.label, sizeof header.label, chosen);
    RebuildScriptChunk(body);
  }
  // By now the body has been changed, even if the section is refused. Without `commit` it simply
  // stays in memory, where a later SaveGameData can write it.
  if (!AppendGameDataSection(body.data, body.chunks)) return SAVELOAD_DATA_REJECTED;
  if (!commit) return SAVELOAD_DONE;
  const int slot = mode != 0 ? kInterruptSlot : NextAutoSlot();
  return SaveGameData(kFirstSaveCommand + slot, overwrite);
}

int SaveGameData(int save_command_id, bool overwrite) {
  const int slot = save_slot_for_command(save_command_id);
  if (slot < 0 || slot > kInterruptSlot) return SAVELOAD_BAD_SLOT;
  SaveBody& body = slot == kInterruptSlot ? InterruptSaveBody() : OrdinarySaveBody();
  SaveSlotInfo& info = save_slot_info_table()[slot];
  // Only slots 0 to 99 are protected; auto and interrupt slots are overwritten regardless of the
  // flag. The answer comes from the table in memory, not from the disk.
  if (slot < kFirstAutoSlot && !overwrite && info.exists) return SAVELOAD_OCCUPIED;
  body.resume = CurrentResumeArea();
  const std::wstring path = GetSaveFilePath(1, slot, nullptr);
  if (!WriteSaveBody(path.c_str(), body, true)) {
    LogPrintf("%s:%s: error. %s game data(%zu) save error.", "saveload", "SaveGameData", KindWord(slot),
              static_cast<size_t>(slot + kSlotNumberBase));
    return SAVELOAD_SAVE_FAILED;
  }
  if (slot >= kFirstAutoSlot && slot <= kLastAutoSlot) {
    CopyToGlobalData(slot, body);
    // The old picture goes at once, so it cannot stand beside the new body. The slot number is
    // queued instead of a picture being written here, and not even that while a scenario is being
    // restored.
    DeleteSnapshot(slot);
    if (!g_ScenarioModes.restoring) g_SaveSnapshot.queued_slots.push_back(slot);
  } else {
    WriteSlotSnapshotNow(slot);
  }
  // The record changes only after the body is written, so a failed write leaves the old entry. Its
  // time is the clock's; a reload of the table takes the file's own last-write time instead.
  info.header = body.header;
  info.time = SlotTimeFromFileTime(platform::clock::FileTimeUtc());
  info.exists = 1;
  return SAVELOAD_DONE;
}

int WriteSlotSnapshotNow(int slot) {
  return SaveSnapshot(slot, g_SaveSnapshot.thumbnail.get(), g_SaveSnapshot.thumbnail_mosaic,
                      g_SaveSnapshot.label.c_str());
}

void PickAutoSaveCursor() {
  save_engine_state_t& state = EngineState();
  // With no auto save on disk the cursor stays at 109, so the next step wraps to slot 100.
  state.auto_cursor = kLastAutoSlot;
  RefreshSlotInfoCache(false);
  const SaveSlotInfoTable& table = save_slot_info_table();
  int newest = -1;
  uint64_t latest = 0;
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    if (!table[slot].exists) continue;
    const uint64_t time = FileTimeFromSlotTime(table[slot].time);
    if (newest < 0 || latest <= time) {
      latest = time;
      newest = slot;
    }
  }
  if (newest < 0) return;
  // The ring goes on after the newest save; of a run of equally new saves from slot 100 on
  // (files copied together), after the last of the run.
  state.auto_cursor = newest;
  // If slots 100 to 102 and 107 share the newest time, the loop above ends on 107 and this one
  // moves the cursor to 102, so the next save takes 103. If the first existing slot is older, the
  // loop stops at once.
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    if (!table[slot].exists) continue;
    if (FileTimeFromSlotTime(table[slot].time) != latest) break;
    state.auto_cursor = slot;
  }
}

}  // namespace velkor::save
