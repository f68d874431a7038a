/*
 * Lets the player pick the save to import and hands the slot to a script through a variable
 * writer. build attaches the writer to the caller, and on_slot_chosen fills in its value before
 * closing the menu. The prompt and the slot test depend on the current import source.
 */
#include "save/menus/import_menu.h"

#include <cstdio>

#include "save/import_buffer.h"
#include "save/import_source.h"
#include "save/slot_cache.h"

namespace velkor::save {

void import_menu_t::build(const menu2::GridT<int, int>* cursor) {
  save_load_menu_t::build(cursor);
  result = std::make_shared<variable_writer_t>("Result", -1);
  // Without a caller of its own the menu uses the live top-level one.
  if (std::shared_ptr<caller_t> live = caller ? caller : LockToplevelCaller()) live->writers.push_back(result);
}

void import_menu_t::on_slot_chosen(int slot) {
  if (result) result->value = slot < 0 ? -1 : slot;
  close(false);
}

std::string import_menu_t::default_prompt() const {
  // Without the earlier title's saves the prompt says so instead.
  std::string missing;
  if (!CheckImportSource(&missing)) return missing;
  const std::string name = CurrentImportSource().name.value_or("");
  char text[1024];
  std::snprintf(text, sizeof text, "『%s』から引き継ぐデータを選んでください", name.c_str());
  return text;
}

bool import_menu_t::is_slot_selectable(int slot, const SaveSlotInfo&) const { return ProbeImportSlot(slot); }

bool fellow_menu_t::read_slot_info(int slot, SaveSlotInfo& info) const {
  return ReadCurrentSlotInfo(2, slot, info);
}

}  // namespace velkor::save
