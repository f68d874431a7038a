/*
 * Keeps one borrowed pointer to the live battle's record and a separate override; the override
 * changes only the running answer, so a forced battle without a record still has no state to
 * write.
 */
#include "battle_records/battle_presence.h"

namespace velkor::battle {

namespace {
bool forced_running = false;
const battle_presence_t* installed = nullptr;
}  // namespace

void install_battle_presence(const battle_presence_t* presence) { installed = presence; }

const battle_presence_t* battle_presence() { return installed; }

bool is_battle_running() { return forced_running || installed != nullptr; }

void force_battle_running(bool running) { forced_running = running; }

bool write_battle_state(tree_object_writer_t& document) {
  return installed != nullptr && installed->save_data && installed->save_data(document);
}

}  // namespace velkor::battle
