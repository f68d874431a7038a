/*
 * Starts the camp scene for a chosen facility and connects battles to it. Script and battle
 * requests each build a facility and a data interface, then meet in `start_camp_process`, which
 * owns the decision whether the single process slot may be reused. The slot receives a factory
 * that builds the camp system and publishes it as the current one. `install_camp_opening` must run
 * before a battle can reach the camp through its hooks.
 */
#include "camp/system/camp_opening.h"

#include "battle/command/command_actions.h"
#include "battle/core/camp_hooks.h"
#include "battle/io/battle_io.h"
#include "camp/camp_io.h"
#include "camp/effects/growth_demo.h"
#include "camp/facility/barn.h"
#include "camp/facility/camp_facility.h"
#include "camp/facility/refinery.h"
#include "camp/facility/shop.h"
#include "camp/facility/stores.h"
#include "camp/facility/shortcut_facility.h"
#include "camp/system/camp_process.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"
#include "vlib/log.h"

namespace velkor::camp {

bool camp_mode_flag = false;

namespace {

constexpr int32_t kBattleCampMode = 1;
constexpr int32_t kShortcutMode = 10;

// A body held beyond the slot's own reference is in use (its update is running): dropping the
// slot's reference then would let the holder's release destroy the camp inside its own update.
bool body_in_use(const camp_process_t& slot) { return slot.body != nullptr && slot.body->refCount > 1; }

}  // namespace

int start_camp_process(std::shared_ptr<facilitator_t> facility, std::shared_ptr<data::io_t> io) {
  camp_process_t& slot = camp_process();
  // This test has to come before the release below, which would otherwise drop a body whose update
  // is still running.
  if (body_in_use(slot)) {
    LogPrintf("camp: start refused, a body still exists\n");
    return -1;
  }
  slot.release_body();
  // The lambda keeps its own references to the facility and interface, so both last as long as the
  // factory does.
  const int answer = slot.start([facility, io] {
    return std::static_pointer_cast<system_t>(make_camp_system(facility, io));
  });
  if (answer < 0) LogPrintf("camp: start refused, a body still exists\n");
  return answer;
}

std::shared_ptr<core::core_t> make_camp_system(std::shared_ptr<facilitator_t> facility,
                                               std::shared_ptr<data::io_t> io) {
  std::shared_ptr<system_t> system = pre_shared::make<system_t>(std::move(facility), std::move(io));
  // Published only once construction is complete, so code running inside the constructor does not
  // find the new system here.
  current_system = system;
  return system;
}

bool open_facility(std::shared_ptr<facilitator_t> facility) {
  // The battle's interface is preferred; the camp's own is made only when `create` yields none.
  std::shared_ptr<data::io_t> io = battle::io_t::create();
  if (!io) io = std::make_shared<camp_io_t>();
  return start_camp_process(std::move(facility), std::move(io)) > 0;
}

bool open_barn(const basic_string_t<char>& bg_name) {
  if (!open_facility(std::make_shared<barn_t>(bg_name))) return false;
  // Comes after the successful start because it needs the system that is now running.
  schedule_requested_growth_demo(running_camp_system());
  return true;
}

std::weak_ptr<core::core_t> open_from_battle(std::shared_ptr<data::io_t> io, int32_t mode, int32_t argument) {
  if (!io) io = std::make_shared<camp_io_t>();
  if (mode == kBattleCampMode) {
    start_camp_process(make_camp(kBattleCampMode), std::move(io));
  } else if (mode == kShortcutMode) {
    start_camp_process(std::make_shared<shortcut_t>(uint16_t{0}, argument), std::move(io));
  } else {
    // An unknown mode leaves the process slot untouched; the sound is the only effect.
    play_sound("se003");
    return {};
  }
  camp_process_t& slot = camp_process();
  // The body or its system may be absent, and the caller then gets an empty handle.
  if (slot.body == nullptr || slot.body->system == nullptr) return {};
  return slot.body->system;
}

bool open_script_facility(int64_t kind, const std::vector<int32_t>& ids, const basic_string_t<char>& name) {
  // Kinds 2 and 6 open the same shop type over `ids` and differ only in its first argument, 0 or
  // 2. `ids` matters to these two alone, and `name` only to kind 7.
  switch (kind) {
    case 1:
      return open_facility(make_camp(0));
    case 2:
      return open_facility(std::make_shared<shop_t>(0, ids));
    case 3:
      return open_facility(std::make_shared<refinery_t>());
    case 4:
      return open_facility(std::make_shared<storage_t>());
    case 5:
      return open_facility(std::make_shared<delivery_t>());
    case 6:
      return open_facility(std::make_shared<shop_t>(2, ids));
    case 7:
      return open_barn(name);
    default:
      return false;
  }
}

std::shared_ptr<camp_t> make_camp(int32_t mode) {
  std::shared_ptr<camp_t> camp = std::make_shared<camp_t>(mode);
  // Set when the camp is made, before any start is tried, so a refused start leaves it set too.
  camp_mode_flag = true;
  return camp;
}

void install_camp_opening() {
  // The hooks look up the running system at each call instead of keeping a pointer, so they follow
  // a replaced camp. A player switch without a running camp is ignored.
  battle::install_camp_hooks(battle::camp_hooks_t{
      [] { return running_camp_system() != nullptr; },
      [](int32_t id) {
        if (system_t* system = running_camp_system()) system->notify_switch_player(id);
      },
  });
  battle::install_camp_menu_maker(
      [](const std::shared_ptr<data::io_t>& io, int32_t kind, int32_t argument) -> std::shared_ptr<void> {
        // Locking turns the weak handle into an owning one, which is null when no camp was opened.
        return open_from_battle(io, kind, argument).lock();
      });
}

}  // namespace velkor::camp
