#pragma once
// The act record of one skill use: where the rules write its results, played as one order.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/snapshots/collision_damage.h"
#include "battle/act/order.h"
#include "battle/act/order_pool.h"
#include "battle/act/snapshots/pre_unit.h"
#include "battle/stratum/grid.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::logic {
class warping_t;
}
namespace velkor::info {
struct unitinf_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

struct called_list_t;
// A subject's own cue record that replaces its hit cues; made by the voice-cue rules.
struct cue_source_t;
struct fling_t;

// Two units of a knock-on: the one pushed and the one it pushed in turn, from `start` seconds.
struct pileup_link_t : crash_timing_t {
  std::shared_ptr<pileup_t> first;
  std::shared_ptr<pileup_t> second;
  double start = 0.0;
};

// One unit knocked through the air to another cell, where it lands (outcome 0), crashes (3) or
// vanishes (any other outcome).
struct move_record_t {
  std::int32_t unit = 0;
  float count = 0.0f;
  grid_point_t from_cell{0, 0};
  grid_point_t to_cell{0, 0};
  grid_point_t landing_cell{0, 0};
  // Keeps something of the unit alive until the flight starts.
  std::shared_ptr<void> handle;
  float arc = 0.0f;  // no flight at 0.01 or below
  float step_time = 0.0f;
  double bounce = 1.0;  // below 0.99 the unit sinks after landing
  std::int32_t outcome = 0;
  std::uint8_t thrown = 0;
  basic_string_t<char> text;  // the battle-log line; empty when none
};

// Three groups (MP, TP, DP) of first value, new value, maximum and delta sum.
struct gauge_change_t {
  static constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);
  struct group_t {
    std::int32_t first = kUnset;
    std::int32_t value = kUnset;
    std::int32_t maximum = kUnset;
    std::int32_t sum = 0;
  };
  group_t groups[3];
};

struct hp_change_t {
  bool set = false;
  double hp = 0.0;
  bool danger = false;
  double max_hp = 0.0;
  // A hit's change and the HP before it; subdued when the hit left the unit subdued.
  double change = 0.0;
  double before = 0.0;
  bool subdued = false;
};

// Whether a unit shows as hidden in the action; the first sequence that decides it holds.
struct hide_mark_t {
  bool hidden = false;
  bool decided = false;
};

// What the presentation needs of one unit after the use; the user snapshot records the same.
// `serial` is the unit, `side_word` its traits, `area` where the use reached it (its from area).
struct subject_t {
  std::int32_t serial = 0;
  // The unit's side flag word when the use reached it; it stays readable after the unit left.
  // Bit 0: the HUD shows the unit's gauges.
  std::int32_t side_word = 0;
  grid_rect_t area{0, 0, 0, 0};
  // Where the presentation leaves the unit; `area` unless the use moved it.
  grid_rect_t to_area{0, 0, 0, 0};
  std::int32_t kind = 0;  // the race id, first word of the unit's record
  std::uint8_t held = 0;  // the unit carries the condition that keeps it from acting
  std::uint8_t ai_inactive = 0;
  std::uint8_t inactive_flag = 0;
  std::int32_t hit_level = 0;  // 0 not affected, 1 blocked, 2 hit, 3 hit with an extra effect
  // The direction the hit came from, seen from the unit; -1 when unknown.
  std::int32_t hit_dir = -1;
  std::uint8_t heavy = 0;
  std::uint8_t missed = 0;
  std::uint8_t silent = 0;  // no miss effect and no miss voice
  std::uint8_t no_react = 0;
  std::uint8_t effect_hit = 0;
  // When the hit lands, in seconds after moment 8; NaN when the use gives no time. Reacted: the
  // unit has played a hurt motion in this action.
  double hit_time = std::numeric_limits<double>::quiet_NaN();
  std::uint8_t reacted = 0;
  // Non-zero when the unit leaves play with the use: 1 it went down; kTakenOff no log line.
  std::int32_t gone = 0;
  // The defeat's reason as its log line tells it: 2 the use itself defeated the unit (the line
  // credits the user), above 2 it fell otherwise, else it was simply beaten.
  std::int32_t gone_kind = 0;
  // The death sequence's mode: 0 or less a kill, 1 to 5 a seizure.
  std::int32_t fate = 0;
  const cue_source_t* cue_source = nullptr;
  // The pile-up this unit caused and the knock-on links that followed it.
  std::shared_ptr<pileup_t> pileup;
  std::vector<pileup_link_t> links;
  // Units moved together with this one: first and second cell.
  std::map<std::int32_t, std::pair<grid_point_t, grid_point_t>> relocations;
  std::set<std::int32_t> voice_set;
  // Made by the presentation when it first needs to show an inactive unit.
  std::shared_ptr<int> owner;
  bool critical = false;
  bool reflected = false;
  bool dead = false;
  bool down = false;
  bool disarmed_trap = false;
  hide_mark_t hide_mark;
  hp_change_t hp;
  // A value popped on its own 0.4 s after the HP change, and taken out of its number.
  double hp_value = 0.0;
  gauge_change_t gauges;
  std::int32_t facing = -1;  // -1: not turned
  // The use left the unit untouched and the presentation passes it over.
  bool inactive = false;
  bool moved = false;
  bool pending = false;
  std::vector<std::int32_t> cues;
  // Candidate cues of which one is spoken.
  std::vector<std::int32_t> cue_choices;
  std::vector<std::int32_t> codes;
  const info::unitinf_t* info = nullptr;
  // kTakenOff when the unit left the floor with the use (removed, split or changed).
  std::int32_t result_value = 0;
  // Why a defeated unit fell (0, 2, 5 or 6); the rules copy it into `gone_kind`.
  std::int32_t dead_reason = 0;
  // The damage amount; a capture writes its kind here (1 new companion, 2 known companion,
  // 3 a companion taken back, 4 a defeated unit joined).
  std::int32_t amount = 0;
  // The unit's id, noted when a theft or money taking reached it.
  std::int32_t indirect_value = 0;
  // The unit's in-danger test as the motion parts show it.
  std::uint8_t in_danger = 0;
  static constexpr std::int32_t kTakenOff = static_cast<std::int32_t>(0x80000000u);
  // The units a knockback of this unit pushed along, nearest first, with their motion kind.
  struct pushed_t {
    std::int32_t serial = 0;
    std::int32_t motion = 0;
  };
  std::vector<pushed_t> pushed_along;
};

struct user_t : subject_t {
  // The user was turned to a random direction before the use; the caller's option flag.
  bool redirected = false;
  bool option = false;
  std::int32_t direction = 4;  // 0..7
  std::int32_t target_unit = 0;
  std::uint8_t turn_pause = 0;
  // Set with the two lists when the use changed the user's conditions; the builder clears it.
  std::uint8_t conditions_changed = 0;
  std::vector<std::int32_t> conditions_shown;
  std::vector<std::int32_t> conditions_removed;
};

// Copies what the presentation needs of `unit` into a snapshot.
void take_snapshot(subject_t& snapshot, const unit::unit_t& unit);
void take_snapshot(user_t& snapshot, const unit::unit_t& unit);

// One unit whose presentation may end with it leaving play.
struct fate_t {
  const subject_t* snapshot = nullptr;  // null for a follow-up's record
  std::int32_t unit = 0;
  std::int32_t kind = 0;
  const info::unitinf_t* info = nullptr;
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t traits = 0;
  std::int32_t gone = 0;
  std::int32_t gone_kind = 0;
  std::int32_t fate = 0;
  // Written at moment 8 instead of 6: a follow-up, or a unit that has follow-ups.
  bool late = false;
  std::shared_ptr<int> owner;
};

// The item slot a use spent, noted once when the use is paid for.
struct item_use_t {
  std::int32_t item_id = 0;
  std::int32_t bag_index = -1;
};

using subjects_t = std::pmr::vector<subject_t>;

// What the rules record of one use for its presentation.
struct action_record_t {
  system_t* world = nullptr;
  std::uint8_t flags = 0;  // bit 0 cue 12, bit 1 moment 2 not held to moment 3, bit 2 scaled chance
  grid_rect_t aim_area{0, 0, 0, 0};
  user_t user;
  // A turn's uses fill these: their storage comes from the orders' pool, as the action's own does.
  subjects_t subjects{order_pool()};
  std::int32_t outcome = 0;  // 0 none, 1 attempted, 2 effective, 3 strong
  std::int32_t user_facing = -1;
  bool user_facing_changed = false;
  suborders_t log_suborders{order_pool()};
  suborders_t extra_suborders{order_pool()};
  // Orders of their own that the use attaches, played after it: the deferred announcement line.
  std::vector<std::shared_ptr<order_t>> attached_orders;
  std::map<std::int32_t, grid_rect_t> moved_areas;
  bool evaded = false;
  std::set<std::pair<std::int32_t, std::int32_t>> reflection_lines;  // unit id, cell
  // Counters the presentation holds while enemies it moved refresh their awareness.
  std::vector<std::shared_ptr<int>> awareness_counters;
  // Serials of the units alive when the action was made.
  std::vector<std::int32_t> living_units;
  // The action's own subject shows as hidden or not.
  hide_mark_t subject_hide_mark;
  // The primary target's area, or the user's own at the start of a use without one.
  grid_rect_t primary_area{0, 0, 0, 0};
  // Death entries (16 the user's own side, 17 the other) of units that die with a death speech.
  std::vector<std::int32_t> death_entries;
  std::vector<std::shared_ptr<collision_damage_t>> collision_damages;
  std::shared_ptr<const item_use_t> item_use;
  // The unit that answers the use's own result: the first target's serial once the user record
  // carries a result value; 0 while none.
  std::int32_t counterpart = 0;

  // Filled when the order is made for a use (`make_action_order`). The player unit and its area
  // are the camera's default focus; `sequence` keys the use's battle-log lines.
  std::int32_t player_serial = 0;
  grid_rect_t player_area{kNoCoordinate, kNoCoordinate, kNoCoordinate, kNoCoordinate};
  std::uint64_t sequence = 0;
  info::skillinf_t skill{};
  std::int32_t value = 0;
  std::uint8_t options = 0;
  std::shared_ptr<logic::warping_t> warp;
  grid_rect_t user_area{0, 0, 0, 0};
  // The use is a floor trap's effect.
  bool preset = false;
  bool wait = false;
  bool show = true;
  std::int32_t motion_key = 0;
  // The targets were handed to the use rather than computed.
  bool given_targets = false;
  std::pmr::vector<grid_point_t> focus_cells{order_pool()};
  // The serials the use's context lists for the presentation.
  std::vector<std::int32_t> listed_serials;
  // The races of the units the use called onto the floor, in the order they came.
  std::vector<std::int32_t> called_races;
  // The units the use placed, made on first use.
  std::shared_ptr<called_list_t> called_units;

  // What the presentation reads besides the records above.
  // Further units the use shows, by unit.
  std::map<std::int32_t, subject_t> others;
  // Filled by the builder: the hit subjects, the other subjects with a cue record, the units
  // that may leave play. Every action fills them, so they take their room from the orders' pool.
  std::pmr::vector<subject_t*> hit_subjects{order_pool()};
  std::pmr::vector<subject_t*> marked_subjects{order_pool()};
  std::pmr::vector<fate_t> fates{order_pool()};
  // The number of the warping action in a row; written by the builder.
  std::int32_t warp_serial = 0;
  // The skill camera's aim: the user's area when the order was made.
  grid_rect_t look_area{0, 0, 0, 0};
  std::shared_ptr<const move_record_t> move;
  std::shared_ptr<const fling_t> fling;
  // The execution stage the use reached (0 to 3); from 2 the user's motion loops.
  std::int32_t stage = 0;
  // Seconds the action lasts beyond its end.
  double extra_time = 0.0;
  // Per unit, the skill's area-effect data.
  std::map<std::int32_t, std::array<std::int32_t, 4>> effect_units;
  // Cleared when the camera is not to frame the use (see make_action_order).
  std::uint8_t frame_camera = 1;
  std::uint8_t cue_flag = 0;
  std::uint8_t area_source = 0;
  // Item ids whose icons pop up over the user.
  std::shared_ptr<const std::vector<std::int32_t>> pop_values;
  std::int32_t motion_serial = 0;
  // The units that walk along with the user, to their cells.
  std::map<std::int32_t, grid_point_t> walkers;
  std::vector<std::int32_t> valets;
  // Effect ids to load before the motion needs them.
  std::shared_ptr<const std::vector<std::int32_t>> preloads;
  // Handed unchanged to the effect command of the effect part.
  std::shared_ptr<const void> effect_options;

  static constexpr std::int32_t kNoCoordinate = static_cast<std::int32_t>(0x80000000u);
};

// The order that presents one use; the record can be refilled, the order is never copied.
class action_t : public busiable_t, public action_record_t {
 public:
  std::string kind() const override { return "action"; }
  std::vector<std::int32_t> serials() const override;
  // Builds the whole presentation of the use, then plays its attached orders.
  void play(runner_t& runner) override;

  // Empties the record for another use of the same order.
  void clear() { static_cast<action_record_t&>(*this) = {}; }
};

}  // namespace velkor::battle::act
