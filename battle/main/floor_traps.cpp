// Traps and exits underfoot: nothing, an animation and effect, the object's own skill, a question
// whether to leave the floor through it, or a fall through it.
#include "battle/main/floor_traps.h"

#include <cstdint>
#include <string>

#include "battle/act/sequence/action_sequence.h"
#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/main/log_batch.h"
#include "battle/main/main.h"
#include "battle/main/message_boxes.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "data/passives/passive_caches.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// With the high bit set these exit values are negative as signed integers: 0x80000008 becomes
// -2147483640. The cast lets them be compared directly with the object number held in
// exit_t::value.
constexpr std::int32_t kDescendExit = static_cast<std::int32_t>(0x80000008u);
constexpr std::int32_t kReturnExit = static_cast<std::int32_t>(0x80000003u);
constexpr std::int32_t kReturnExit2 = static_cast<std::int32_t>(0x80000007u);
// The voice cues and the motion a trap plays on the player.
constexpr std::int32_t kVoiceAvoided = 13;
constexpr std::int32_t kVoiceSaved = 14;
constexpr std::uint32_t kMotionWaiting = 11;

using node_ptr = std::shared_ptr<driver::node_t>;

std::string text_of(std::int32_t group, std::int32_t id) {
  const string_t& text = get_bt_text(group, id);
  return std::string(text.c_str(), text.length());
}

// The first bag item named by the player's passive-70 entries that is not worn cursed
// equipment; -1 when none.
std::int32_t find_saving_item(const unit::unit_t& player) {
  // Passive order outranks bag order: the whole bag is searched for one entry's item id before the
  // next entry is tried. The result is a bag position, so it holds only until the bag changes.
  std::int32_t found = -1;
  player.each_passive(70, [&found](const info::passiveinf_t& record) {
    const std::vector<data::item_t>& items = data::bag().records();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].id == record.value_id && !items[i].is_worn_cursed()) {
        found = static_cast<std::int32_t>(i);
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace

// The record's value is its first float (offset 32).
double kind_13_passive_total(const unit::unit_t& unit) {
  // Counts 2 and 3 with values 0.5 and -0.25 give 1.0 - 0.75 = 0.25. The total can therefore be
  // negative, and the trap roll uses its sign.
  double sum = 0.0;
  for (const auto& [record, count] : unit.collect_passives(13)) {
    const float product = static_cast<float>(static_cast<std::uint32_t>(count)) * record->addend;
    sum += static_cast<double>(product);
  }
  return sum;
}

// The function-local static is one flag for the whole process, returned by reference so that
// callers can write it as well as read it.
bool& result_reported() {
  static bool reported = false;
  return reported;
}

// Expired companions are erased only by the outermost walk. A nested walk finds walk_depth above 0
// and merely steps over them, because erasing there could invalidate the iterator an outer walk
// still holds.
void add_companion_passive_total(system_t& system, double& sum) {
  const bool prune = system.walk_depth == 0;
  ++system.walk_depth;
  for (auto at = system.valet_order.begin(); at != system.valet_order.end();) {
    if (const std::shared_ptr<unit::npc_unit_t> valet = at->second.lock()) {
      sum += kind_13_passive_total(*valet);
      ++at;
    } else if (prune) {
      at = system.valet_order.erase(at);
    } else {
      ++at;
    }
  }
  --system.walk_depth;
}

// An empty chain means no action was scheduled, so the command goes on the view's second queue;
// otherwise it is pushed behind the chain's node. The result refers into the node, so the chain
// must outlive its use.
driver::has_push_t& main_t::after(const node_ptr& chain) {
  return chain ? static_cast<driver::has_push_t&>(*chain) : view->second_driver();
}

// Runs in three stages: decide whether the object takes effect, queue what is shown, then apply
// the skill or the exit. The record's mode is copied to `working`, and an avoided trap sets that
// copy to 0 while the object itself stays as it was. The caller must own the object, since it may
// leave the floor list before its skill runs.
main_t::floor_outcome_t main_t::spring_floor_object(unit::ltrap_t& object, unit::unit_t& player,
                                                    log_batch_t& batch, bool not_by_player) {
  floor_outcome_t outcome;
  const info::unitinf_t* record = object.info;
  const std::int32_t mode = unit::info_int(record, kLowerModeOffset);
  const std::int32_t kind = unit::info_int(record, 12);
  const std::uint8_t flags = unit::info_byte(record, kLowerFlagsOffset);
  if (mode == 5 || mode == 7 || view == nullptr) return outcome;
  // Suppression stops all kinds but 3 with just a sound and a message; the object stays on the
  // floor and no skill or question follows.
  if (system->trap_suppression && kind != 3) {
    view->sound(view->second_driver(), "se001");
    batch.add_message(242,
                      [&](bt_message_t& message) { fill_race_name(message, unit::info_int(record, 0)); });
    return outcome;
  }

  std::int32_t action = unit::info_int(record, kLowerActionOffset);
  std::int32_t effect = unit::info_int(record, kLowerEffectOffset);
  std::int32_t voice = 0;
  double wait = 0.0;
  std::int32_t working = mode;
  if (kind == 4) {
    // For someone other than the player the description already batched is replaced by message
    // 123. The mode, action and effect are cleared, yet the remove and reveal flags below still
    // apply.
    if (not_by_player) {
      working = 0;
      action = effect = 0;
      batch.drop_last_description();
      batch.add_message(123, [&](bt_message_t& message) { unit::fill_lower_name(message, object); });
    } else {
      // The base roll decides first, and the bonus can only overturn it in one direction. A bonus
      // of -0.25 gives a caught player one further roll at 0.25 to escape, but draws nothing for a
      // player who already escaped. A positive bonus does the reverse, and 0 adds no roll, so at
      // most two numbers are drawn.
      bool caught = !system->rng_trap.test_probability(get_config_real(30, 0.0));
      double bonus = 0.0 + kind_13_passive_total(player);
      add_companion_passive_total(*system, bonus);
      if (bonus > 0.0 && !caught) caught = system->rng_trap.test_probability(bonus);
      if (bonus < 0.0 && caught) caught = !system->rng_trap.test_probability(-bonus);
      if (!caught) {
        working = 0;
        action = effect = 0;
        voice = kVoiceAvoided;
        batch.add_message(115, {});
      } else if (player.has_passive(70)) {
        // Holding the passive is not enough: without a matching bag item the trap goes on in full.
        // When an item is spent, only `working` is cleared, so the action and effect still play
        // but the skill does not run.
        const std::int32_t position = find_saving_item(player);
        if (position >= 0) {
          // The id is copied before the erase because the position may no longer name the same
          // record afterwards, and message 114 still needs it.
          const std::int32_t id = data::bag().records()[static_cast<std::size_t>(position)].id;
          if (!data::bag().erase(position, false)) {
            player.reset_caches();
            data::drop_passive_caches();
          }
          working = 0;
          voice = kVoiceSaved;
          batch.add_message(114, [id](bt_message_t& message) { fill_id_name(message, id); });
        }
      }
    }
  }
  // Avoided and saved traps have mode 0 here, so this voice cannot overwrite theirs. The 0.8 is
  // used below as the wait after the effect, so it has no result when the effect is 0.
  if (working >= 2 && working <= 4 && (flags & kLowerSlow) != 0) {
    wait = 0.8;
    voice = kVoiceAvoided;
  }

  // The action sequence stands first; everything later starts a branch after it.
  node_ptr chain;
  if (action != 0) chain = act::schedule_action(view, action, player);
  outcome.chain = chain;
  if (voice != 0) view->speak(after(chain), unit::info_int(player.info, 0), voice, {});
  if (effect != 0) {
    // The token ties the two queues together. The first queue watches it, while the branch on the
    // other side plays the effect, waits and then releases it, so the first queue is held until
    // the effect and its wait are over.
    auto token = std::make_shared<int>(0);
    view->wait_watch(view->first_driver(), token);
    const grid_rect_t area = unit::current_area(player);
    const node_ptr shown = view->play_effect(after(chain), effect, area, player.serial, area);
    const node_ptr waited = view->wait_time(*shown, wait);
    view->release(*waited, std::move(token));
  }
  // Removal outranks revealing when both bits are set. The actor's erasure is queued for the view,
  // but the floor list changes at once.
  if ((flags & kLowerRemove) != 0) {
    view->erase_actor(after(chain), object.serial);
    system->lowers.erase_serial(object.serial);
    // A counter that wraps to 0 is moved on to 1, so 0 is not left as a revision number.
    if (++system->floor_revision == 0) system->floor_revision = 1;
  } else if ((flags & kLowerReveal) != 0) {
    object.ext = false;
    view->fade(after(chain), object.serial, true, false);
  }

  switch (working) {
    case 1:
      // Only a negative skill value asks for a restart. An object without a skill record returns 0
      // and so does not.
      outcome.restart = run_floor_object_skill(object, player, batch) < 0;
      break;
    case 4:
      // Mode 4 runs the skill and then shares the exit path. Its skill value is ignored, so it
      // cannot set restart.
      run_floor_object_skill(object, player, batch);
      [[fallthrough]];
    case 2:
    case 3:
      if (working != 2) {
        view->end_regard(after(chain));
        view->sound(after(chain), "sc183");
        view->drop(after(chain), player.serial, 0.5);
      }
      outcome.watch = ask_exit(chain, object, player, batch);
      break;
    default:
      break;
  }
  return outcome;
}

// When the skill yields orders, the batched lines are placed in front of them, so the description
// is shown before its consequences. Without orders the lines stay in the batch for the caller to
// play.
std::int32_t main_t::run_floor_object_skill(unit::ltrap_t& object, unit::unit_t&, log_batch_t& batch) {
  const info::skillinf_t* skill = info::find_skillinf(unit::info_int(object.info, 0));
  if (skill == nullptr) return 0;
  floor_skill_result_t result = turn_logic().apply_object_skill(*system, object, *skill);
  if (!result.orders.empty()) {
    batch.move_into_orders(result.orders, {});
    act::play_orders(view, result.orders);
  }
  return result.value;
}

// Returns the open box for the caller to watch, or null when none could be opened; in that case
// the exit has already been taken. Modes 3 and 4 make a named exit, where both answers leave,
// while for mode 2 only a yes does.
std::shared_ptr<void> main_t::ask_exit(const node_ptr& chain, unit::ltrap_t& object, unit::unit_t& player,
                                       log_batch_t& batch) {
  const std::int32_t mode = unit::info_int(object.info, kLowerModeOffset);
  data::set_ivalue(22, mode == 4 ? 1 : 0);
  // The answer arrives later, when the floor object may be gone, so the callbacks carry a copy of
  // these values. They hold the node weakly, and an answer after its end does nothing.
  const exit_t exit{object.no, mode == 3 || mode == 4, player.serial};
  const std::weak_ptr<main_t> node = system->controller;
  std::shared_ptr<void> box;
  if (exit.named) {
    // Either answer leaves: the log history the yes opens cannot be shown yet, so the exit
    // follows at once.
    const string_t name = object.get_display_name();
    const string_t question = data::format_data_text(get_bt_text(0, 28), 's', name.c_str(), 0);
    box = open_question_box(std::string(question.c_str(), question.length()), text_of(0, 29),
                            [node, exit](bool) {
                              if (const std::shared_ptr<main_t> self = node.lock())
                                self->take_exit(nullptr, exit);
                            });
    if (box) play_waiting_motion(chain, exit.player_serial, box);
  } else {
    // `first` is the title's text id and the next id is the detail. A descending exit uses texts
    // 24 and 25 with message 166; an empty detail falls back to text 1.
    std::int32_t first = 20;
    std::int32_t message = 134;
    if (exit.value == kDescendExit) {
      first = 24;
      message = 166;
    } else if (exit.value == kReturnExit || exit.value == kReturnExit2) {
      first = 22;
      message = 135;
    }
    std::string detail = text_of(0, first + 1);
    if (detail.empty()) detail = text_of(0, 1);
    box = open_question_box(text_of(0, first), detail, [node, exit](bool yes) {
      const std::shared_ptr<main_t> self = node.lock();
      if (yes && self) self->take_exit(self->view->second_driver().join_all(), exit);
    });
    if (box) batch.add_message(message, {});
  }
  if (!box) {
    take_exit(chain, exit);
    return nullptr;
  }
  // While this entry is listed, scenario_holds() reports true, so the node accepts no commands
  // until the box is gone.
  message_boxes.push_back(box);
  view->sound(view->second_driver(), "se001");
  return box;
}

void main_t::play_waiting_motion(const node_ptr& chain, std::int32_t player_serial,
                                 const std::weak_ptr<void>& box) {
  if (player_serial == 0) return;
  auto token = std::make_shared<int>(0);
  view->anime(after(chain), player_serial, kMotionWaiting, token, true, {});
  const node_ptr running = view->second_driver().join_all();
  // Normally the token is released when the box closes. If the box has already expired there is
  // nothing to watch, so a wait of 0.5 stands in for it.
  if (!box.expired()) {
    view->release(*view->wait_watch(*running, box), std::move(token));
  } else {
    view->release(*view->wait_time(*running, 0.5), std::move(token));
  }
}

// Finishes the battle through an exit. The result is written only while it is still -1, so an
// outcome decided earlier is kept. suicide() comes last, after the motion is queued and the result
// stored.
void main_t::take_exit(const node_ptr& chain, const exit_t& exit) {
  if (exit.named && exit.player_serial != 0) {
    auto token = std::make_shared<int>(0);
    const node_ptr motion = view->anime(after(chain), exit.player_serial, kMotionWaiting, token, false, {});
    if (system->life) system->life->tokens.push_back(token);
    view->release(*motion, std::move(token));
  }
  result_reported() = false;
  if (data::latest_result().result == -1) {
    data::latest_result_t& result = data::latest_result_section().modify();
    result.result = 4;
    result.value = exit.value;
  }
  suicide();
}

}  // namespace velkor::battle
