/*
 * Copies, swaps and deletes slots on disk and keeps the slot table in line with the files. A copy
 * or swap is a list of steps: the first ones fill work files with backups and renumbered pictures,
 * and the last ones overwrite the slots, each with its own undo. RunSteps carries the list out and
 * rolls back on failure, after which the table records are set and the work files dropped. These
 * operations read the table to learn which slots exist, so it must be loaded before they are
 * called.
 */
#include "save/slot_maintenance.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "save/save_files.h"
#include "save/format/save_slot_info.h"
#include "save/slot_cache.h"
#include "save/slot_file_ops.h"
#include "save/snapshot_file.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/safe_save.h"

namespace velkor::save {
namespace {

std::wstring Body(int slot) { return GetSaveFilePath(1, slot, nullptr); }
std::wstring Picture(int slot) { return GetSaveFilePath(1, slot, L".bmp"); }
std::wstring Work(const wchar_t* extension) { return GetSaveFilePath(1, kWorkFileNumber, extension); }

bool Exists(int slot) { return save_slot_info_table()[slot].exists != 0; }

// A rollback's copies cannot be undone in turn; a failure is logged and the next one tried.
void RestoreFrom(const std::wstring& destination, const std::wstring& backup, const char* operation) {
  if (!CopyFileWithRetry(destination, backup)) {
    LogPrintf("%s:%s: error. rollback of \"%ls\" failed", "saveload", operation, destination.c_str());
  }
}

// One step of a copy or a swap, and how to undo it once it has touched a slot file.
struct Step {
  // A step without an undo touches work files only, so there is nothing in a slot to put back.
  std::function<bool()> run;
  std::function<void()> undo = nullptr;
};

// Runs the steps until one fails; then undoes, in order, every step that was tried. Steps that
// never ran are not undone: their backups may not exist, and restoring from a missing backup
// would delete the slot's file.
bool RunSteps(const std::vector<Step>& steps) {
  size_t tried = 0;
  bool done = true;
  for (const Step& step : steps) {
    ++tried;
    if (!step.run()) {
      done = false;
      break;
    }
  }
  if (done) return true;
  // The failed step is undone too, since it may have changed its file before failing. If the fifth
  // of six steps fails, `tried` is 5 and the sixth step's undo is left out.
  for (size_t i = 0; i < tried; ++i) {
    if (steps[i].undo) steps[i].undo();
  }
  return false;
}

void DropWorkFiles(std::initializer_list<const wchar_t*> extensions) {
  for (const wchar_t* extension : extensions) DeleteFileWithRetry(Work(extension));
}

}  // namespace

// The picture carries its slot number inside, and loading checks it against the slot asked for, so
// a copied picture needs the new number. Callers here pass a work file, which means a damaged
// picture costs the work copy and not the source slot's own file. A missing picture is fine and
// answers true.
bool RenumberSnapshot(const std::wstring& path, int new_slot, int expected_slot) {
  if (path.empty()) return false;
  if (!SlotFileSystem().exists(path)) return true;
  uint32_t size = 0;
  // One byte over the limit is asked for, so that an oversized file shows itself by its size
  // rather than looking like one that just fits.
  void* file = LoadWholeFile(path.c_str(), &size, kMaxSnapshotFile + 1);
  if (!file) return false;
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(file), static_cast<uint8_t*>(file) + size);
  std::free(file);
  if (bytes.size() <= 54 || bytes.size() > kMaxSnapshotFile) return false;
  size_t at = 0;
  bool kept = LocateSnapshotBlock(bytes.data(), bytes.size(), at) && CheckSnapshotBlock(bytes.data() + at, expected_slot);
  if (kept) {
    const auto slot = static_cast<uint32_t>(new_slot);
    // The number is stored low byte first: slot 5 becomes 05 00 00 00. The block is sealed again
    // only after this change.
    for (int i = 0; i < 4; ++i) bytes[at + 12 + i] = static_cast<uint8_t>(slot >> (8 * i));
    SealSnapshotBlock(bytes.data() + at);
    kept = SaveFile(path.c_str(), StandardWriter(bytes.data(), static_cast<uint32_t>(bytes.size())), true);
  }
  if (!kept) DeleteFileWithRetry(path);
  return true;
}

bool CopySaveSlot(int destination, int source) {
  if (source < 0 || source > kLastAutoSlot || destination < 0 || destination >= kFirstAutoSlot) return false;
  SaveSlotInfoTable& table = save_slot_info_table();
  if (!Exists(source)) return false;
  if (source == destination) return true;
  const SaveSlotInfo kept = table[destination];
  // An empty destination is handled by the copy rule for absent sources: its backup is then absent
  // as well, and a rollback empties the slot again. In the same way a source without a picture
  // removes the destination's old one.
  const std::vector<Step> steps = {
      {[&] { return CopyFileWithRetry(Work(L".body.bak"), Body(destination)); }},
      {[&] { return CopyFileWithRetry(Work(L".snap.bak"), Picture(destination)); }},
      {[&] { return CopyFileWithRetry(Work(L".snap.wrk"), Picture(source)); }},
      {[&] { return RenumberSnapshot(Work(L".snap.wrk"), destination, source); }},
      {[&] { return CopyFileWithRetry(Body(destination), Body(source)); },
       [&] { RestoreFrom(Body(destination), Work(L".body.bak"), "CopySaveSlot"); }},
      {[&] { return CopyFileWithRetry(Picture(destination), Work(L".snap.wrk")); },
       [&] { RestoreFrom(Picture(destination), Work(L".snap.bak"), "CopySaveSlot"); }},
  };
  const bool done = RunSteps(steps);
  table[destination] = done ? table[source] : kept;
  DropWorkFiles({L".body.bak", L".snap.bak", L".snap.wrk"});
  return done;
}

// Swapping with an empty slot works as a move: the empty side has no backup file, so copying it
// over the other slot deletes that slot's files.
bool SwapSaveSlots(int x, int y) {
  if (x < 0 || y < 0 || x >= kFirstAutoSlot || y >= kFirstAutoSlot) return false;
  SaveSlotInfoTable& table = save_slot_info_table();
  if (!Exists(x) && !Exists(y)) return false;
  if (x == y) return true;
  const SaveSlotInfo kept_x = table[x];
  const SaveSlotInfo kept_y = table[y];
  // The ".b." files hold what belonged to `x` and the ".a." files what belonged to `y`.
  // Renumbering is done on separate ".wrk" copies, because the ".bak" pictures must keep their
  // original numbers for a rollback. The first eight steps leave both slots untouched; if the
  // tenth fails, both bodies are restored and the pictures were never changed.
  const std::vector<Step> steps = {
      {[&] { return CopyFileWithRetry(Work(L".b.body.bak"), Body(x)); }},
      {[&] { return CopyFileWithRetry(Work(L".a.body.bak"), Body(y)); }},
      {[&] { return CopyFileWithRetry(Work(L".b.snap.bak"), Picture(x)); }},
      {[&] { return CopyFileWithRetry(Work(L".a.snap.bak"), Picture(y)); }},
      {[&] { return CopyFileWithRetry(Work(L".a.snap.wrk"), Work(L".a.snap.bak")); }},
      {[&] { return CopyFileWithRetry(Work(L".b.snap.wrk"), Work(L".b.snap.bak")); }},
      {[&] { return RenumberSnapshot(Work(L".a.snap.wrk"), x, y); }},
      {[&] { return RenumberSnapshot(Work(L".b.snap.wrk"), y, x); }},
      {[&] { return CopyFileWithRetry(Body(x), Work(L".a.body.bak")); },
       [&] { RestoreFrom(Body(x), Work(L".b.body.bak"), "SwapSaveSlots"); }},
      {[&] { return CopyFileWithRetry(Body(y), Work(L".b.body.bak")); },
       [&] { RestoreFrom(Body(y), Work(L".a.body.bak"), "SwapSaveSlots"); }},
      {[&] { return CopyFileWithRetry(Picture(x), Work(L".a.snap.wrk")); },
       [&] { RestoreFrom(Picture(x), Work(L".b.snap.bak"), "SwapSaveSlots"); }},
      {[&] { return CopyFileWithRetry(Picture(y), Work(L".b.snap.wrk")); },
       [&] { RestoreFrom(Picture(y), Work(L".a.snap.bak"), "SwapSaveSlots"); }},
  };
  const bool done = RunSteps(steps);
  table[x] = done ? kept_y : kept_x;
  table[y] = done ? kept_x : kept_y;
  DropWorkFiles({L".b.body.bak", L".a.body.bak", L".b.snap.bak", L".a.snap.bak", L".a.snap.wrk", L".b.snap.wrk"});
  return done;
}

bool DeleteSaveSlot(int slot) {
  if (slot < 0 || slot >= kFirstAutoSlot) return false;
  // The body goes first: if it cannot be removed, the picture and the record stay as they were. A
  // picture left behind does not make the deletion fail.
  if (DeleteFileWithRetry(Body(slot)) != 0) return false;
  DeleteFileWithRetry(Picture(slot));
  save_slot_info_table()[slot].exists = 0;
  return true;
}

bool RestoreInterruptSave() {
  const std::wstring body = Body(kInterruptSlot);
  const std::wstring consumed = GetSaveFilePath(1, InterruptBackupNumber(kInterruptSlot), nullptr);
  if (!SlotFileSystem().exists(body) && SlotFileSystem().exists(consumed)) {
    // The consumed file is deleted only once its copy is in place, so a failed copy does not lose
    // the save.
    if (CopyFileWithRetry(body, consumed)) DeleteFileWithRetry(consumed);
    DeleteSnapshot(kInterruptSlot);
    // The restored body bypassed the table, so the table is read again from disk.
    RefreshSlotInfoCache(true);
  }
  return true;
}

}  // namespace velkor::save
