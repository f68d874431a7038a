#pragma once
// Battle objects: everything that stands or lies on a battle floor. The battle system owns
// them through shared pointers keyed by serial; everything else observes them weakly.
#include <array>
#include <map>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle/unit/controllers.h"
#include "battle/unit/skills.h"
#include "data/items/item_record.h"
#include "data/passives/condition_map.h"
#include "data/passives/passive_caches.h"
#include "vlib/text/basic_string.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/game_records_level.h"
#include "vlib/noncopyable.h"
#include "vlib/random/xorshift.h"

namespace velkor {
class tree_writer_t;
}

namespace velkor::battle {
class system_t;
namespace act {
class order_t;
}
}  // namespace velkor::battle

namespace velkor::battle::unit {

class unit_t;
struct hug_t;

// Conditions the unit classes read: the changed form, and the inactive mark that goes with it.
inline constexpr std::int32_t kFormCondition = 0x24000012;
inline constexpr std::int32_t kInactiveCondition = 0x24000035;

// Grid sums that a damaged record cannot make overflow: they wrap as 32-bit integers.
inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Serials are (counter AND 0x00FFFFFF) OR 0x20000000; the counter advances past each.
std::int32_t take_serial(std::int32_t& counter);

// A byte of an information record by its offset, as the flags are addressed. Inline: the turn
// reads a few flags of every unit many times over.
inline std::uint8_t info_byte(const info::unitinf_t* info, std::size_t offset) {
  if (info == nullptr || offset >= sizeof(info::unitinf_t)) return 0;
  return reinterpret_cast<const std::uint8_t*>(info)[offset];
}
// The signed 32-bit field at an offset of an information record.
inline std::int32_t info_int(const info::unitinf_t* info, std::size_t offset) {
  if (info == nullptr || offset + 4 > sizeof(info::unitinf_t)) return 0;
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(info) + offset, sizeof value);
  return value;
}
// The float at an offset of an information record, widened.
double info_float(const info::unitinf_t* info, std::size_t offset);

struct object_args_t {
  system_t* owner = nullptr;
  std::int32_t serial = 0;
  const info::unitinf_t* info = nullptr;
  std::shared_ptr<void> attachment;
  grid_point_t cell{0, 0};
  std::int32_t dir = 4;
  std::uint32_t seed0 = 0;
  std::uint32_t seed1 = 0;
  std::int32_t type = 0;
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
  std::int32_t general = 0;
  std::shared_ptr<hug_t> hug;
};

class object_t : public velkor::noncopyable, public std::enable_shared_from_this<object_t> {
 public:
  explicit object_t(const object_args_t& args);
  virtual ~object_t();

  // "unit" = serial, "race" = the base record's id.
  virtual void write_properties(tree_writer_t& properties) const;
  virtual bool resolve_links(const std::map<std::int32_t, std::int32_t>& serials,
                             const std::map<std::int32_t, std::int32_t>& reverse);
  virtual void update_actor();
  virtual basic_string_t<char> get_name() const;
  virtual basic_string_t<char> get_display_name() const;
  virtual basic_string_t<char> get_label() const;
  struct effect_source_t {
    std::int32_t source_id;
    std::int32_t zero;
    std::int32_t kind;
  };
  virtual std::vector<effect_source_t> collect_effect_sources(std::int32_t kind) const;
  virtual void append_effect_sources(std::vector<effect_source_t>& sources, std::int32_t kind) const;
  virtual bool can_act(std::int32_t kind) const;
  virtual grid_rect_t get_area() const = 0;
  virtual bool is_active() const;

  // Appends the record to the object's actor's attachments when both exist.
  void add_actor_entry(const std::shared_ptr<void>& record) const;

  system_t* owner;
  std::int32_t serial;
  std::shared_ptr<void> attachment;
  const info::unitinf_t* base_info;
  const info::unitinf_t* info;
};

// The unit's own generator; reseeding advances it by a clock-dependent count.
class has_seeds_t {
 public:
  // Bit 1 of `seed_flags`: the unit's streams are desynchronised when it is made.
  static constexpr std::uint8_t kReseedFlag = 0x02;

  has_seeds_t(std::uint32_t seed0, std::uint32_t seed1) : seed0(seed0), seed1(seed1) {}
  virtual ~has_seeds_t() = default;
  virtual void reseed();

  Xorshift::xorshift_t<64> generator() const;
  void set_generator(const Xorshift::xorshift_t<64>& generator);

  std::uint32_t seed0;
  std::uint32_t seed1;
  std::uint8_t seed_flags = 0;
};

// The draw count of one clock-based reseed: (the process-wide counter, which then moves on by
// one, + the millisecond clock / 55) mod 13, in unsigned 32-bit arithmetic.
std::uint32_t next_reseed_count();
// The counter itself, for tests that need a known count.
std::uint32_t& reseed_counter();

struct has_area_t {
  std::int32_t size = 1;
  grid_rect_t area{0, 0, 1, 1};
};

struct has_dir_t {
  std::int32_t dir = 4;
};

struct hug_t {
  std::int32_t holder_serial = 0;
  std::weak_ptr<unit_t> holder;
  std::int32_t partner_serial = 0;
  std::weak_ptr<unit_t> partner;
  grid_point_t holder_cell{0, 0};
  grid_point_t holder_cell_2{0, 0};
  grid_point_t partner_cell{0, 0};
  std::int32_t dir = 0;
};

// A record that carries a grid point: where a unit stands for the hug code while it lives.
struct position_override_t {
  grid_point_t point;
};

// What the turn step of a unit's conditions reports; the rules fill it.
struct advance_conditions_result_t {
  virtual ~advance_conditions_result_t() = default;
  bool changed = false;
  // The condition ids, sorted without duplicates, just before the first removal.
  std::vector<std::int32_t> changed_ids;
  // The player's expired shared conditions, sorted without duplicates.
  std::vector<std::int32_t> extra_ids;
};

struct vision_t {
  std::int32_t range = 0;
  bool see_all = false;
};

using status_t = std::array<double, 4>;

class unit_t : public object_t, public has_seeds_t, public has_area_t, public has_dir_t {
 public:
  explicit unit_t(const object_args_t& args);
  ~unit_t() override;

  void write_properties(tree_writer_t& properties) const override;
  bool resolve_links(const std::map<std::int32_t, std::int32_t>& serials,
                     const std::map<std::int32_t, std::int32_t>& reverse) override;
  bool can_act(std::int32_t kind) const override;
  grid_rect_t get_area() const override { return area; }
  void reseed() override {}

  virtual std::int32_t get_level() const = 0;
  virtual std::int32_t get_stored_level() const = 0;
  virtual std::int32_t get_peak_level() const = 0;
  virtual std::int32_t get_level_cap() const = 0;
  virtual info::level_result_t set_level(std::int32_t level) = 0;
  virtual info::level_result_t add_exp(std::int32_t amount) = 0;
  virtual void normalize_exp(std::int32_t mode) = 0;
  virtual std::int32_t get_race() const;
  virtual std::int32_t get_display_race() const;
  virtual double cap_by_hp(double limit) const;
  virtual double get_hp() const;
  virtual double get_raw_hp() const = 0;
  virtual double get_max_hp() const;
  virtual double get_gauge_max_hp() const;
  virtual bool set_hp(double value, bool clamp, double max) = 0;
  virtual bool add_hp(double value, bool clamp) = 0;
  virtual bool is_in_danger() const;
  virtual void get_attack_profile(attack_profile_t& profile, std::int32_t& command) const;
  virtual attack_profile_t query_attack_profile() const;
  virtual bool has_custom_attack() const;
  virtual vision_t get_vision() const = 0;
  virtual status_t get_passive_status_bonus(const status_t& base) const;
  virtual status_t get_equipment_bonus() const;
  virtual status_t compute_equipment_bonus(const status_t& status) const = 0;
  virtual void apply_equipment_bonus(status_t& status, const status_t& base) const = 0;
  virtual std::vector<std::weak_ptr<unit_t>> get_ai_targets() const;
  virtual bool set_info(const info::unitinf_t* info, std::int32_t form, bool inactive, std::int32_t reserved);
  virtual bool is_flagged() const;
  virtual bool has_condition_19() const;
  virtual bool is_flagged_b() const;
  virtual bool is_flagged_active() const;
  virtual bool ai_inactive() const;
  virtual bool has_condition_19_b() const;
  virtual std::int32_t get_controller_mark();
  virtual data::shared_passive_table_t get_passive_table() const = 0;
  // The table the unit itself holds, made if need be, when it keeps one; null otherwise. It stays
  // until the unit's caches are reset.
  virtual const data::passive_table_t* held_passive_table() const { return nullptr; }
  virtual data::condition_map_t* get_conditions_mut() = 0;
  virtual void collect_passive32(std::vector<std::int32_t>& out) const;
  virtual const data::condition_map_t* get_conditions() const = 0;
  virtual void reset_caches();
  virtual std::int32_t get_peak_level_b() const;
  virtual std::int32_t get_bond() const;

  // Status, passives and conditions (unit_status.cpp).
  const status_t& compute_status() const;
  status_t get_status() const;
  // A rate record: a step count n, then lo, hi, the rate at full HP and at the threshold.
  struct rate_record_t {
    std::int32_t steps;
    float lo;
    float hi;
    float hp_hi;
    float hp_lo;
  };
  static double hp_scaled_rate(std::int32_t subject_id, const rate_record_t& rate, std::int32_t level, double hp,
                               double max_hp);
  static std::int32_t take_whole_units(std::int32_t& accumulator);
  bool has_passive(std::int32_t kind) const;
  data::passive_counts_t collect_passives(std::int32_t kind) const;
  // The records `collect_passives` counts, in its order; `records` is refilled.
  void collect_passive_records(std::int32_t kind, std::vector<const info::passiveinf_t*>& records) const;
  bool each_passive(std::int32_t kind, const data::passive_predicate_t& predicate) const;
  std::shared_ptr<const data::condition_map_t> get_append_conditions() const;
  static void reset_append_cache();
  std::int32_t test_passive_27() const;
  std::int32_t test_passive_28() const;
  std::vector<std::int32_t> get_passive32_ids() const;
  std::pair<float, float> get_passive119_pair() const;
  bool has_condition(std::int32_t condition_id) const;
  std::vector<std::int32_t> get_condition_ids() const;
  data::condition_change_t add_condition(const info::conditioninf_t& condition, double strength);
  data::condition_change_t copy_conditions(const unit_t& source, bool with_flag_20, bool with_flag_40);
  data::condition_change_t clear_conditions();
  data::condition_change_t erase_expiring_conditions();
  data::condition_change_t remove_condition(std::int32_t condition_id);
  data::condition_change_t count_down_condition_15();
  void assign_conditions(const unit_t& source);

  // Skills (skills.cpp).
  const normal_attack_t& get_normal_attack() const;
  passive86_set_t take_passive86_set() const;
  std::shared_ptr<const skill_list_t> get_skill_list() const;
  void add_stage_rank_skill(std::int32_t skill_id, std::vector<info::skill_ref_t>& skills) const;
  std::vector<extra_skill_t> get_passive95_skills() const;

  // The controller, made on first use: pc for the player, ai for NPC units, else log.
  logic::log_t& get_controller();
  // The player's controller of this unit, made on first use.
  logic::pc_t* get_pc();
  // The player's alternate-turn flag, cleared when read without passive 27.
  bool alternate_turn_query();
  std::shared_ptr<unit_t> shared_unit();

  std::int32_t type;
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
  std::shared_ptr<hug_t> hug;
  std::weak_ptr<hug_t> hugged_by;
  mutable std::vector<std::weak_ptr<position_override_t>> position_overrides;
  std::int32_t general;
  // Read on the player: while non-zero its companions choose no skill that attacks.
  std::int32_t attack_lock = 0;
  bool inactive = false;
  // Set while the unit is in its devil form: the player's devil points drain each turn.
  std::uint8_t devil_bound = 0;

 protected:
  // NPC units (and only they) get an ai_t as their controller.
  bool is_npc_ = false;
  // Set by the unit kinds whose passives change only through calls that forget the answers
  // has_passive keeps (a write to the unit's own status that may change its conditions, a reset
  // of its caches).
  bool keeps_passive_answers_ = false;
  void forget_passive_answers() const { passive_answers_.known = {}; }
  // Whether the kept answers were taken while the unit had no conditions.
  bool passive_answers_without_conditions() const { return passive_answers_.condition_count == 0; }

 private:
  struct status_cache_t {
    bool valid = false;
    std::int32_t level = 0;
    std::int32_t type = 0;
    status_t values{};
  };
  mutable status_cache_t status_cache_;
  mutable std::shared_ptr<const data::condition_map_t> append_conditions_;

  // What a count of passives of one kind reads: the table (an empty one for a unit without), the
  // conditions and the appended conditions; `shared` holds a table made for the count.
  struct passive_sources_t {
    data::shared_passive_table_t shared;
    const data::passive_table_t* table = nullptr;
    const data::condition_map_t* conditions = nullptr;
    const data::condition_map_t* appended = nullptr;
    bool lacks_kind = false;
  };
  passive_sources_t passive_sources(std::int32_t kind) const;

  struct skill_cache_t {
    info::masterinf_t::entry_t substitute{};
    std::shared_ptr<const skill_list_t> list;
  };
  std::shared_ptr<skill_list_t> build_skill_list(skill_cache_t& cache, bool with_attack) const;
  void reset_skill_caches();

  mutable std::unique_ptr<normal_attack_t> normal_attack_;
  mutable bool normal_attack_passive94_ = false;
  mutable std::array<skill_cache_t, 2> skill_caches_;
  mutable std::int32_t skill_depth_ = 0;
  mutable std::unique_ptr<info::masterinf_t::entry_t> stage_rank_entry_;

  bool look_up_passive(std::int32_t kind) const;
  // has_passive's answers by kind, asked thousands of times a turn by the AI. The condition count
  // they were taken with also forgets them after a write through a map pointer taken earlier.
  static constexpr std::int32_t kKeptPassiveKinds = 256;
  struct passive_answers_t {
    std::array<std::uint64_t, kKeptPassiveKinds / 64> known{};
    std::array<std::uint64_t, kKeptPassiveKinds / 64> held{};
    std::size_t condition_count = 0;
  };
  mutable passive_answers_t passive_answers_;
};

// The unit's controller when it has one already (none is made): pc, else ai, else log.
inline logic::log_t* existing_controller(const unit_t& unit) {
  if (unit.pc) return unit.pc.get();
  if (unit.ai) return unit.ai.get();
  return unit.log.get();
}

class npc_unit_t : public unit_t {
 public:
  explicit npc_unit_t(const object_args_t& args) : unit_t(args) { is_npc_ = true; }

  bool is_active() const override { return !ai_inactive(); }
  // Hidden by the hiding check: only a unit that takes part in hiding counts.
  bool ai_inactive() const override { return aware_enabled && ai && ai->engaged; }
  // The NPC's controller, made from the unit on first use. Inline: the turn asks for it at
  // every unit of every walk.
  logic::ai_t* get_ai() {
    if (!ai) make_ai();
    return ai.get();
  }
  // The controller's waypoints, front first.
  virtual std::vector<logic::cell_t> get_waypoints();
  // Makes the controller from the unit (get_ai's first use).
  void make_ai();
  // The hiding check: 0 nothing, 1 the unit hides, 2 it shows itself again.
  virtual std::int32_t check_awareness(bool force) = 0;
  // The opacity the unit hides with.
  virtual double get_hide_value() const { return 0.0; }

  // The last step of an enemy's or companion's construction: awareness with passive 91.
  void setup_awareness();
  // Enters the unit into the aware list on its first awareness update.
  void register_awareness();
  // With awareness: registers the unit, runs its check and appends the orders of its result
  // (hide or show again) through the rules; answers the result. The trigger is the unit that
  // set the update off, or null.
  std::int32_t update_awareness(std::vector<std::shared_ptr<act::order_t>>& orders, bool force,
                                unit_t* trigger);
  // The units that have had an awareness update, in that order, for the rest of the process.
  static std::vector<std::shared_ptr<unit_t>>& aware_npcs();

  // The hide value of the last hide; 1.0 while shown.
  double awareness_value = 0.0;
  // Makes the next check look even on the first turn; the check clears it.
  bool look_requested = false;
  std::int32_t aware_state = 1;
  // The unit takes part in hiding (it has passive 91).
  bool aware_enabled = false;
  // Identifies the current hide; empty while the unit is shown.
  std::shared_ptr<int> hide_token;

 protected:
  // The battle the unit stands in: its owner, else the running one.
  system_t* battle_of() const;
  // The steps both kinds of check share. Whether the unit looks for units now: not on the first
  // turn before the controller is ready, unless a look was requested (it is then postponed).
  bool looks_now();
  // A living unit within the hiding distance: the last-near turn becomes this turn.
  bool notices(const unit_t& other);
  // The result when nothing was noticed: 2 with force or once nobody was near for more than a
  // turn, else 0.
  std::int32_t unnoticed_result(bool force);

 public:

  // The complete resistances of the unit's family, null outside races 110-199 and 310-399.
  const complete_resist_passives_t::sets_t* get_complete_resist_passives();

 private:
  std::shared_ptr<complete_resist_passives_t> complete_resist_;
};

// The point where a lying object lies.
struct has_lt_t {
  grid_point_t point{0, 0};
};

class lower_t : public object_t, public has_lt_t {
 public:
  explicit lower_t(const object_args_t& args);
  void write_properties(tree_writer_t& properties) const override;
  grid_rect_t get_area() const override { return {point.x, point.z, point.x + 1, point.z + 1}; }
};

// 2147483647 in `rem`: no remaining count to show.
inline constexpr std::int32_t kNoRemainingCount = 2147483647;

struct trap_args_t : object_args_t {
  std::int32_t no = 0;
  bool ext = false;
  std::int32_t rem = kNoRemainingCount;
};

class ltrap_t : public lower_t {
 public:
  explicit ltrap_t(const trap_args_t& args) : lower_t(args), ext(args.ext), rem(args.rem), no(args.no) {}
  void write_properties(tree_writer_t& properties) const override;
  basic_string_t<char> get_display_name() const override;

  bool ext;
  std::int32_t rem;
  std::int32_t no;
};

struct litem_args_t : object_args_t {
  data::item_t item;
};

class litem_t : public lower_t {
 public:
  explicit litem_t(const litem_args_t& args) : lower_t(args), item(args.item) {}
  void write_properties(tree_writer_t& properties) const override;
  basic_string_t<char> get_name() const override;
  basic_string_t<char> get_display_name() const override;
  basic_string_t<char> get_label() const override;

  data::item_t item;
};

// The unit's area, moved to the newest live position override.
grid_rect_t current_area(const unit_t& unit);
float_point_t area_center(const object_t& object);

std::shared_ptr<unit_t> get_hug_partner(const hug_t& hug);
std::shared_ptr<unit_t> get_hug_holder(const hug_t& hug);

// A target of the rules engine: an id, and the unit while it lives.
struct target_t {
  std::int32_t id = 0;
  std::weak_ptr<unit_t> unit;
};
// The id is set or the unit lives.
bool target_is_set(const target_t& target);
// 1 while the unit lives, else -1 with an id, else 0.
std::int32_t target_state(const target_t& target);
std::shared_ptr<unit_t> lock_target_unit(const target_t& target);
std::shared_ptr<unit_t> lock_ref_unit(const std::weak_ptr<unit_t>& reference);
// The unit behind a hug link: the holder of the hug this unit is held by, else its own partner.
std::shared_ptr<unit_t> lock_hug_unit(const unit_t& unit);

// Drops both units' old hug links and binds them with a new record held by `holder`.
std::shared_ptr<hug_t> begin_hug(unit_t& holder, unit_t& partner);
// The same, with the partner's facing: opposite the hug's direction, -1 when it has none.
std::pair<std::shared_ptr<hug_t>, std::int32_t> begin_hug_facing(unit_t& holder, unit_t& partner);
grid_point_t hug_release_cell(const hug_t& hug);
grid_rect_t hug_release_area(const hug_t& hug);
struct hug_end_t {
  grid_point_t release_cell;
  std::shared_ptr<unit_t> holder;
  std::shared_ptr<unit_t> partner;
};
hug_end_t end_hug(const std::shared_ptr<hug_t>& hug);

// What a placement test needs of a mover: its size, movement mode and information id.
struct mover_t {
  std::int32_t size = 1;
  std::int32_t move_mode = 1;
  std::int32_t kind_id = 0;
  bool doorway_rule = false;
};
struct free_cell_t {
  grid_point_t point;
  bool found;
};
// The point when the mover may stand there, else the nearest accepted cell of the eight rings
// around the unit's area (nearest to a point just past `point`, turned one degree), else the
// unit's first cell, not found.
free_cell_t find_free_cell(const mover_t& mover, const unit_t& unit, grid_point_t point);

}  // namespace velkor::battle::unit
