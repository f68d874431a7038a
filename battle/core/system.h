#pragma once
// The root object of one battle: a stepping game mode that is its own 3D holder and advance
// holder, and owns the floor, the units and floor objects, the view, the seeds and generators,
// the battle-wide conditions, the turn counters and the caches the placement and turn code
// keeps between calls. At most one lives, inside the process "Battle".
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle_records/battle_links.h"
#include "battle_records/battle_presence.h"
#include "battle/core/battle_seeds.h"
#include "battle/core/cell_index.h"
#include "battle/core/combined_flags.h"
#include "battle/core/follow_ups.h"
#include "battle/core/unit_map.h"
#include "battle/core/distributer.h"
#include "battle/core/floor_info.h"
#include "battle/core/placement/placement.h"
#include "battle/core/view.h"
#include "battle/stratum/floor_holder.h"
#include "battle/unit/object.h"
#include "device/graphics/drawing/graphic_camera.h"
#include "scene3d/has_3d.h"
#include "scene/core/has_adv.h"
#include "scene/core/stepping_core.h"
#include "scene/mode/game_process.h"
#include "vlib/kept_pool.h"

struct _FLDPERS;

namespace velkor::battle::unit {
class enemy_unit_t;
class valet_unit_t;
class player_unit_t;
class litem_t;
}

namespace velkor::info {
struct devil_skills_t;
struct skillinf_t;
}

namespace velkor::battle::act {
class suborder_t;
}

namespace velkor::battle {

class main_t;
class system_t;
struct turn_memory_t;

// The floor holder: the structure of the current floor, rebuilt by every floor load.
using stratum_t = stratum::stratum_t;

// How the current floor was built; filled by the floor load.
struct stratum_desc_t {
  bool built = false;
  std::int32_t type = 0;  // 1 hand-made, 2 generated
  std::int32_t ver = 0;
  std::int32_t rank = 0;  // hand-made: the raw floor number
  std::int16_t x = 0;     // generated: the size
  std::int16_t z = 0;
  std::string name;
};

struct floor_state_t {
  std::uint32_t mode_word = 0;
  std::uint32_t floor_key = 0;
  std::uint32_t floor_level = 0;
  std::int32_t start_kind = 0;
  const info::floorinf_t* floor = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The floor event word of a floor: byte 0 the event kind, bit 8 its first time in the game,
// bit 9 event 1 (or the terrain's flag 0x08), bit 10 event 2.
std::uint32_t compute_floor_event(const floor_state_t& state);

struct valet_order_key {
  std::uint32_t order;
  bool late;
  friend bool operator<(const valet_order_key& a, const valet_order_key& b) {
    if (a.late != b.late) return !a.late;
    return a.order < b.order;
  }
  friend bool operator==(const valet_order_key& a, const valet_order_key& b) {
    return a.order == b.order && a.late == b.late;
  }
};

// The controller's alert-pause test; the controller, built above the core, installs it.
void install_alert_pause_test(std::function<bool(main_t&)> test);
// The throw test of the battle's game-data interface; the controller installs it.
void install_throw_test(std::function<bool(system_t&, std::int32_t bag_index)> test);
// What the player sees of every unit and floor object, queued on a driver as hide, show, discard
// and marker commands; the sight code, built above the core, installs it.
void install_visibility_marks(std::function<void(system_t&, driver::has_push_t&)> marks);

class system_t : public core::stepping::core_t, public core::has_3d_t, public core::has_adv_t {
 public:
  class race_distributer_t : public hitcheck_distributer_t<gameid::RACE_ID> {
   public:
    using hitcheck_distributer_t<gameid::RACE_ID>::hitcheck_distributer_t;
  };

  // `refresh_player` false makes the first placed player get the floor-start presentation;
  // `mp_gained` says the player's MP rose by one when the battle was initialised.
  system_t(std::weak_ptr<core::core_t> self, bool refresh_player, bool mp_gained);
  ~system_t() override;

  void on_boost(bool boosted) override;
  double boost_factor() override;
  void on_skip_changed(bool skipping) { on_boost(skipping); }
  double skip_speed() { return boost_factor(); }
  void on_stepped() override {}
  // The presentation that starts a run: ends the set-up, shows the floor's caption and the radar
  // and has the controller made for the player once the caption has been shown.
  void begin_run();

  // Whether a unit of `size` may stand at `point`: floor under the whole area, then by the
  // movement mode other units and lying objects (those `filter` accepts, or any). The doorway
  // rule (the placement's lower-object flag) keeps the point off room doorways.
  bool can_enter(grid_point_t point, std::int32_t kind_id, std::int32_t size, std::int32_t move_mode,
                 bool doorway_rule, const std::function<bool(const unit::lower_t&)>& filter = {});
  // Every cell of the area is floor of the current floor; an empty area is.
  bool rect_is_floor(const grid_rect_t& area) const;
  // Sets, in a grid of the floor's cells row by row, the cells under a unit that keeps out a unit
  // of `kind_id` moving by `move_mode`: can_enter fails for every area that holds one of them.
  void mark_unit_blocked_cells(std::int32_t kind_id, std::int32_t move_mode, std::vector<std::uint8_t>& blocked) const;

  // A floor's stage field record; reads no battle state.
  static terrain_t get_terrain(const info::floorinf_t& record) { return battle::get_terrain(record); }

  // Floor loading. The scripts' integers name the floor; the floor itself is never saved,
  // only its description, so a restore rebuilds it through the same builders.
  bool load_stratum(bool stage_flag);
  bool load_raw_stratum(std::int32_t raw_kind, std::int32_t number, const std::string& name, std::int32_t ver,
                        bool stage_flag);
  bool create_random_stratum(std::int32_t x, std::int32_t z, const std::string& name, std::int32_t ver,
                             bool stage_flag);
  bool attach_floor_field(const std::string& name, std::int32_t ver, bool stage_flag);
  void clear_floor_record_caches();
  // The floor state from the scripts' integers, the floor record caches emptied; the floor's
  // kind word (the mode word's upper half) returned.
  std::uint32_t read_floor_state();
  // Decides the next floor in the scripts' integers; needs no battle.
  static bool next_floor(bool stay, bool advance, bool force);

  // The scenario's rank of this stage, asked once per battle; at least 1.
  std::int32_t get_stage_rank();

  // Companion order: keys stay strictly increasing in `valet_order`. Walkers raise
  // `walk_depth` and erase expired entries only when no other walk is in progress.
  void register_valet(const std::shared_ptr<unit::valet_unit_t>& valet);
  void add_valet(const std::shared_ptr<unit::valet_unit_t>& valet);
  void add_valets(std::vector<std::shared_ptr<unit::valet_unit_t>>& valets);
  void normalize_valet_order();

  // Companion walks over `valet_order`.
  bool has_companion();
  bool has_living_companion();
  // Every companion without passive 131 (and living, when asked) goes to the collector.
  void collect_counted_companions(bool living, const std::function<void(std::shared_ptr<unit::unit_t>)>& collector);
  // Hands each living companion unit, in order, to the per-companion refresh.
  void refresh_companions(const std::function<void(unit::valet_unit_t&)>& refresh);
  // Companion queries. A companion exists while its pointer locks and lives at 1.0 raw HP or
  // more; the walks that count or collect erase gone entries as the other walks do.
  bool is_unit_alive(std::int32_t valet_id, bool need_living) const;
  std::shared_ptr<unit::npc_unit_t> find_valet_by_id(std::int32_t valet_id, bool need_living) const;
  bool any_companion(bool need_living);
  std::vector<std::shared_ptr<unit::unit_t>> collect_global_sources(bool need_living);
  std::int32_t count_living_companions();
  std::shared_ptr<unit::unit_t> last_living_companion_or_player();
  std::shared_ptr<unit::unit_t> first_companion(bool need_living);
  std::shared_ptr<unit::unit_t> next_companion(const unit::valet_unit_t& valet, bool need_living);
  // Before the first companion comes the player.
  std::shared_ptr<unit::unit_t> prev_companion(const unit::valet_unit_t& valet, bool need_living);
  // The order builders' sort key: the player {0xFFFFFFFF}, a companion its own key, any other
  // unit {0x7FFFFFFF}.
  valet_order_key order_key_of(const unit::unit_t& unit) const;
  // The player's effect sources for an action kind, made without a unit at hand.
  std::vector<unit::object_t::effect_source_t> collect_player_effect_sources(std::int32_t kind);

  // Placement cells and points. Each successful collection steps `rng_locate` once; choosing
  // draws a missing direction on it and tests room balancing on `rng_reloc` (3+ rooms).
  place_cells_t collect_place_cells(std::int32_t radius, bool exclude_player_room, bool corridors_only,
                                    bool rooms_only, const std::optional<grid_rect_t>& excluded = std::nullopt);
  bool choose_place(const info::unitinf_t& record, grid_point_t& point, std::int32_t& dir,
                    const place_cells_t& cells, double chance);
  bool choose_place_in_rooms(const info::unitinf_t& record, grid_point_t& point, std::int32_t& dir,
                             std::int32_t radius, bool exclude_player_room, double chance);

  // The player unit: the cached one while it lives, else the first unit of type bit 0.
  std::shared_ptr<unit::player_unit_t> get_player();
  std::int32_t get_player_serial();
  // Whether the bag item may be thrown now; false until the throw test is installed.
  bool can_throw(std::int32_t bag_index);

  // Player placement. `set_player` places the player (mode 5) and its active companions;
  // `place_player_unit` modes 0 and 1 swap the actor under a hold, 0 and 2 count as appearing.
  set_player_result_t set_player(std::int32_t player_id, grid_point_t point, std::int32_t dir, bool keep_hp);
  // The cell `set_player` places at: a missing coordinate comes from the centre of a room drawn
  // without advancing the generator; without a room it stays missing.
  grid_point_t player_point(grid_point_t point) const;
  placed_unit_t place_player_unit(std::int32_t player_id, grid_point_t point, std::int32_t dir, std::int32_t mode);
  // Refreshes the player and the companions after a placement and clears the lasting
  // conditions of party companions that are not on the floor.
  void settle_party(const std::shared_ptr<driver::node_t>& handle,
                    const std::map<unit::valet_unit_t*, std::shared_ptr<driver::node_t>>& valets);
  void refresh_unit(unit::unit_t& unit, const std::shared_ptr<driver::node_t>& handle, bool transform);

  // Companions called onto the floor next to the player.
  callable_valet_t find_callable_valet(std::int32_t valet_id);
  bool can_call_valet(std::int32_t valet_id);
  placed_unit_t add_valet_unit(std::int32_t valet_id, std::int32_t stored_value, bool same_direction,
                               const std::shared_ptr<void>& show_handle = {},
                               const std::optional<grid_rect_t>& around = std::nullopt,
                               const std::shared_ptr<void>& cockpit_handle = {},
                               const std::optional<grid_point_t>& fixed_point = std::nullopt, std::int32_t unused = 0,
                               bool late = false, bool keep_hp = false);

  // The add-actor command of a unit with its status after it, not yet queued.
  std::shared_ptr<driver::node_t> make_unit_appear_command(unit::unit_t& unit);
  // For presentation orders: hands the unit's rebuilt add-actor command to `callback` when
  // `core` is a battle system; returns a copy of the callback.
  using actor_command_sink_t = std::function<void(const std::shared_ptr<driver::node_t>&)>;
  static actor_command_sink_t rebuild_actor_callback(core::core_t* core, unit::unit_t& unit,
                                                     const actor_command_sink_t& callback);
  // Pushes an enemy's status actor command into the sink.
  void post_enemy_status(const std::shared_ptr<unit::enemy_unit_t>& enemy, driver::has_push_t* sink);

  // Actor parameters of units and floor objects, and the longest appear motion seen.
  std::shared_ptr<Interface::unit_actor_init_t> make_unit_actor_init(const unit::unit_t& unit) const;
  std::shared_ptr<Interface::unit_actor_init_t> make_lower_actor_init(const unit::lower_t& object) const;
  void track_appear_time(const unit::unit_t& unit);

  // Drops empty entries and every other player unit, queueing each one's actor removal.
  void remove_other_players(const std::shared_ptr<unit::unit_t>& player, driver::has_push_t& sequence);
  // The player unit of the floor, null when none stands there.
  std::shared_ptr<unit::unit_t> find_player_unit() const;

  // Appearance of a new object on the view: on the first driver during set-up, else on the
  // second when the caller holds a command handle, else after everything running.
  std::shared_ptr<driver::node_t> queue_unit_appearance(unit::unit_t& unit);
  std::shared_ptr<driver::node_t> queue_npc_appearance(unit::unit_t& unit, bool handle_given);
  std::shared_ptr<driver::node_t> queue_lower_appearance(unit::lower_t& object, bool handle_given);
  std::shared_ptr<driver::node_t> queue_item_appearance(unit::litem_t& object);
  // A restored object's actor, in actor mode 1 on the first driver.
  void queue_restored_actor(unit::unit_t& unit);
  void queue_restored_actor(unit::lower_t& object);

  // Floor objects and items (floor_objects.cpp). A creation takes a serial even when it fails.
  // With a command handle the new actor is hidden and shown again under it, and the handle
  // takes the object's appearance sequence.
  using command_handle_t = std::shared_ptr<driver::node_t>;
  struct added_lower_t {
    std::shared_ptr<unit::lower_t> object;
    command_handle_t handle;
  };
  struct added_item_t {
    std::shared_ptr<unit::litem_t> item;
    command_handle_t handle;
  };
  // Kinds 6 to 11 are no floor objects; 3, 4, 5 and 12 make traps. `count` 0 takes the record's.
  added_lower_t add_lower(const info::unitinf_t& record, grid_point_t point, std::int32_t count, std::int32_t reveal,
                          command_handle_t* handle = nullptr);
  // Mode 1 and modes above 5 keep the item's identification; the others identify a kind the
  // dungeon knows.
  added_item_t add_item(const info::unitinf_t& record, grid_point_t point, std::int32_t mode, const data::item_t& item,
                        command_handle_t* handle = nullptr);
  // Whether a cell of the rectangle holds a stop marker (information ids 1015 and 1016).
  bool touches_stop(const grid_rect_t& rect);
  // The sorted corner cells of the units whose current record has bit 1 of flag byte A.
  const std::vector<stratum::grid_no>& get_flagged_cells();
  struct exit_trap_start_t {
    std::int32_t dir = -1;
    std::int32_t code = 0;
    std::int32_t extra = 0;
    std::uint8_t flag = 0;
  };
  struct exit_trap_t {
    std::shared_ptr<unit::ltrap_t> trap;
    std::int32_t dir;
    std::int32_t code;
    std::int32_t extra;
    std::uint8_t flag;
  };
  // The trap that ends the floor: 0x80000003, 0x80000005 or 0x80000007 at once, else the held
  // 0x80000002 over 0x80000001.
  exit_trap_t find_exit_trap(const exit_trap_start_t& start);
  exit_trap_t find_exit_trap_default();
  void show_lower_actor(unit::lower_t& object, const command_handle_t& handle);
  // With a caller's handle: the new actor is hidden and shown again under it, and the handle
  // takes the appearance sequence.
  void hand_over_appearance(const command_handle_t& sequence, std::int32_t serial, command_handle_t* handle);

  // Computer-controlled units (npc_creation.cpp).
  // `level` 0x80000000 is the floor level; mode 1 adds the difficulty's level offset. A special
  // unit whose record names a kind-49 variant is made from the variant.
  placed_unit_t add_npc_unit(const info::unitinf_t& record, grid_point_t point, std::int32_t dir, std::int32_t mode,
                           std::int32_t level, bool second_table, bool special, bool no_actor,
                           command_handle_t* handle, std::uint8_t option, std::int32_t extra);
  // The floor's enemy race pool, filled from the current floor record on demand.
  race_distributer_t& get_race_distributer();
  // `count` reinforcements around `point` (or anywhere when unset), each special with
  // probability `p`; the population cap is decided once per call unless forced.
  std::vector<std::shared_ptr<unit::unit_t>> spawn_units(grid_point_t point, std::int32_t placement_mode,
                                                          std::int32_t count, std::int32_t unused, bool force, float p);
  // A race of the pool while the living enemies are below the cap (decided once into
  // `decision`: 1 spawn, -1 refuse); 0 when refused.
  std::int32_t spawn_race_if_below_cap(std::int32_t& decision, bool force, race_distributer_t& races);
  // The chance test on the dungeon state's generator.
  static bool spawn_chance(float p);

  // Random enemies of the set-up and the reinforcements (random_enemies.cpp). The candidate
  // list belongs to the caller: made on first need and shrunk as cells are used.
  using candidate_list_t = std::optional<std::vector<stratum::grid_no>>;
  using special_filter_t = std::function<bool(const info::unitinf_t&)>;
  using population_gate_t = std::function<std::int32_t(race_distributer_t&)>;
  placed_unit_t add_random_enemy(grid_point_t point, candidate_list_t& candidates, const special_filter_t& special,
                               double balance_chance);
  placed_unit_t add_reinforcement_enemy(grid_point_t point, std::int32_t placement_mode, const population_gate_t& gate,
                                      float special_chance, candidate_list_t& candidates, double balance_chance);

  // Initial population of a floor (initial_enemies.cpp, initial_stops.cpp, initial_traps.cpp).
  // The floor record at `offset` within the current floor's thousand, else the current one.
  const info::floorinf_t* shifted_floor_record(std::int32_t offset);
  // The records whose counts apply to items, stops and traps, rewards and the rules; cached
  // until the next floor load.
  const info::floorinf_t* get_item_floor_record();
  const info::floorinf_t* get_trap_floor_record();
  const info::floorinf_t* get_reward_floor_record();
  const info::floorinf_t* get_aux_floor_record();
  // `count` 0x80000000 takes the floor record's range.
  bool add_initial_enemies(std::int32_t mode, std::int32_t count);
  void add_initial_stops(const std::int8_t range[2], bool corridors_only, bool rooms_only, bool forced, bool& placed);
  bool add_initial_traps_for_floor(bool use_maximum, bool exclude_kind4);
  std::int32_t add_initial_traps(const info::floorinf_t* record, std::int32_t count, bool exclude_kind4,
                                 std::int32_t unused, bool forced, bool gated, command_handle_t* handle);

  // A script's own stops (weighted_stops.cpp): `share` percent of the free room cells filled
  // from the ids by their summed weights, each id as many times in a row as its weight allows.
  void add_weighted_stops(double share, const std::map<std::int32_t, double>& weights);

  // Camera framing (camera_framing.cpp): commands on the view's first queue. NaN is a value not
  // given.
  bool look_player(float lag);
  bool look_boss(std::int32_t target, float x, float y, float z, float yaw, float pitch, float distance, float fov,
                 float light, float lag);

  // Items of the floor (initial_items.cpp, reward_items.cpp, spirit_drops.cpp). `all` places
  // the greatest count of every category without the budget.
  bool add_initial_item(bool all);
  // Shows a placed item raised, and lowers it once the placement's object and `watched` expire
  // and `delay` has passed.
  void add_item_actor(const command_handle_t& handle, unit::litem_t& item, std::weak_ptr<void> watched, double delay);
  // The boss's reward: the tier's slots filled from the drop tables, the bonus by `value` and
  // the spirit result (a kotodama grade, minus a youkon amount, or 0). Leaves `rng_item` and the
  // acquisition generators as it found them.
  std::int32_t add_reward_item(grid_point_t point, std::int32_t dir, float value, std::int32_t race, bool second);
  std::int32_t kotodama_drop(std::int32_t race, bool boss);
  std::int32_t youkon_drop(bool boss, bool second);
  std::int32_t youkon_amount(std::int32_t kind);
  std::int32_t youriki_drop(std::int32_t race, const unit::unit_t& unit, bool second);
  // A boss kill counts once per race group while no ordinary unit of the group lives.
  bool claim_unique_kill(std::set<std::int32_t>& groups, const unit::unit_t& unit);

  // Turn-limit stages (floor_warnings.cpp): the due stage fires once per new player turn; a
  // silent check re-establishes the reached stage without presentation.
  void check_floor_warnings(bool silent);
  void fire_floor_warning(std::int32_t stage, bool silent, std::uint32_t elapsed, std::int32_t stages);

  // Services during play (play_services.cpp).
  // What the player knows of a new floor and the passives that act when it starts.
  void on_initialized_floor();
  bool apply_floor_start_passives();
  void reveal_known_objects();
  void show_mp();
  const info::devil_skills_t& get_devil_skills();
  void announce_new_devil_skills();
  void popup_kotodama(std::int32_t id, bool with_log, const grid_rect_t& area);
  void popup_youkon(std::int32_t count, bool with_log, const grid_rect_t& area);
  // Whether a second-table unit still lives; dead ones are dropped from the end of the list.
  bool next_living_in_queue();
  std::int32_t scale_amount(std::int32_t amount, bool living_bonus);
  std::int32_t config_amount(std::int32_t config_id);
  std::int32_t base_amount();

  // Saving and restoring (battle_save.cpp, battle_restore.cpp). The floor is never saved, only
  // its description, so a restore rebuilds it through the same builders; objects get new
  // serials and their links follow the serial map.
  struct restore_context_t {
    std::map<std::int32_t, std::int32_t> serial_map;
    std::map<std::int32_t, std::int32_t> reverse_serial_map;
    std::vector<std::shared_ptr<unit::valet_unit_t>> restored_valets;
  };
  bool save_data(tree_object_writer_t& document);
  // False, with its log line, for a battle that cannot run (no floor, no player, more units than
  // the floor has cells); nothing outside the battle has changed then.
  bool restore_data(const packed_node_t& document);
  // The saved seed block, and the floor rebuilt from its description: false, with its log line,
  // when no floor stands.
  void read_seeds(const packed_node_t& document);
  bool restore_floor(const packed_node_t& document, std::uint32_t kind_word);
  void restore_unit(restore_context_t& context, const packed_node_t& properties);
  void restore_lower(restore_context_t& context, const packed_node_t& properties);
  void queue_restored_time_stop();
  // Gathers the view's shared resources into the scripts' "btl_backuped_resource".
  void backup_resources();

  // Status presentation: the floor start, the DP gauge, a unit's and a floor object's status
  // and the visibility of units seen by the player.
  void show_floor_start_status(const std::shared_ptr<unit::player_unit_t>& player);
  void show_dp_gauge(driver::has_push_t& driver);
  void queue_valet_status(driver::has_push_t& driver, unit::unit_t& unit, std::int32_t mode);
  void queue_lower_status(driver::has_push_t& driver, unit::lower_t& object, std::int32_t mode);
  void queue_visibility_marks(driver::has_push_t& driver, std::int32_t mode);

  // 1.
  const info::difficultyinf_t* difficulty = nullptr;
  // Serials of the units subdued in this battle, made on first use.
  std::unique_ptr<std::deque<std::int32_t>> subdued_units;
  // 2-4.
  seed_block_t seeds{};
  combined_flags_t conditions;
  std::unique_ptr<stratum_t> stratum;
  // 5-10.
  std::unique_ptr<std::int32_t> next_serial;
  std::unique_ptr<Interface::interface_t> view;
  std::unique_ptr<stratum_desc_t> stratum_desc;
  std::unique_ptr<std::set<std::int32_t>> restored_serials;
  std::weak_ptr<unit::unit_t> player_cache;
  bool races_pending = false;
  // 11. Companion order.
  std::map<valet_order_key, std::weak_ptr<unit::npc_unit_t>> valet_order;
  std::int32_t walk_depth = 0;
  std::map<std::int32_t, valet_order_key> valet_key_by_serial;
  std::map<std::int32_t, std::weak_ptr<unit::npc_unit_t>> valets_by_id;
  std::map<std::int32_t, std::weak_ptr<unit::npc_unit_t>> valets_by_serial;
  // 12-14.
  std::unique_ptr<floor_state_t> floor_state;
  std::unique_ptr<std::uint32_t> floor_event;
  std::weak_ptr<main_t> controller;
  // 15-16.
  Xorshift::xorshift_t<64> rng_locate;
  Xorshift::xorshift_t<64> rng_trap;
  Xorshift::xorshift_t<64> rng_reloc;
  std::unique_ptr<race_distributer_t> enemy_races;
  // 17-20.
  std::shared_ptr<int> setup_hold;
  std::shared_ptr<int> start_hold;
  bool refresh_player_pending = false;
  bool mp_gained = false;
  std::shared_ptr<void> skip_hold;
  // 21. Cell caches.
  std::unique_ptr<std::vector<stratum::grid_no>> flagged_cells;
  std::unique_ptr<std::vector<stratum::grid_no>> stop_cells;
  // 22. Floor turn-limit state.
  std::int32_t warned_turns = 0;
  std::int32_t next_warning_turns = 0;
  std::int32_t next_warning_stage = 0;
  std::int32_t warning_stage = -1;
  bool warning_final = false;
  // 23-24.
  std::set<std::int32_t> lyki;
  std::set<std::int32_t> lyriki;
  // Set once an enemy that is not a boss has been defeated.
  std::uint8_t enemy_fell = 0;
  bool run_begun = false;
  bool setup_ended = false;
  // 25. Floor record caches.
  std::optional<const info::floorinf_t*> item_floor_record;
  std::optional<const info::floorinf_t*> trap_floor_record;
  std::optional<const info::floorinf_t*> reward_floor_record;
  std::optional<const info::floorinf_t*> aux_floor_record;
  // 26.
  struct make_context_t {
    seed_block_t* seeds;
    stratum_t* stratum;
    std::int32_t* next_serial;
  } make_context{};
  // 27-29.
  unit_map_t units;
  // The entries of `units` for the walks that add and remove none (battle/core/unit_map.h).
  std::span<const unit_entry_t* const> unit_walk() const { return unit_entries_.of(units); }
  cell_index_t lowers;
  Interface::interface_t* lower_view = nullptr;
  // 30.
  Xorshift::xorshift_t<64> rng_item;
  std::array<Xorshift::xorshift_t<64>, 4> rng_acq;
  Xorshift::xorshift_t<64> rng_bomb;
  Xorshift::xorshift_t<64>* trap_rng = nullptr;
  // 31. The turn record.
  struct turn_t {
    std::uint32_t words[2] = {0, 0};
    std::uint32_t step_count = 1;
    std::uint32_t player_turns = 0;
    std::uint32_t turn_count = 1;
    std::uint32_t turn_base = 0;
    bool first = true;
    bool stepped = true;
    // Not saved: the turn record's stored words keep their layout.
    // The player's condition advances, apart from `player_turns`, which the turn step counts.
    std::uint32_t condition_turns = 0;
    std::uint32_t extra_turns = 0;
    // The turns the computer-controlled side was given, counted where the turn step closes.
    std::uint32_t enemy_turns = 0;
  } turn;
  // 32. The general record.
  struct general_t {
    stratum::grid_no player_cell = stratum::outside_grid;
    floor_state_t* floor_state = nullptr;
    std::int32_t win_event_state = 0;
    std::int32_t resolution_value = 0;
    bool zako_reserved = false;
    std::int32_t mutant_reserved = 0;
    bool rules_flag = false;
    combined_flags_t* conditions = nullptr;
    bool flag = true;
    bool initialise_flag = false;
    std::unique_ptr<std::deque<std::int32_t>> history;
    std::int32_t ints[2] = {0, 0};
  } general;
  // 33. Working queues of the turn resolution and the controller (their element types come
  // with those subsystems).
  std::deque<std::weak_ptr<unit::unit_t>> work_queues[4];
  std::vector<std::weak_ptr<unit::unit_t>> work_list;
  bool work_flag = false;
  // 34. Devil-skill cache.
  std::uint64_t devil_skill_generation = 0;
  std::shared_ptr<void> devil_skills;
  // 35. Drop switches.
  bool zako_kotodama = true;
  bool boss_kotodama = true;
  bool zako_youkon = true;
  bool boss_youkon = true;
  bool zako_youriki = true;
  bool boss_youriki = true;
  bool finish_soon = false;
  bool save_disabled = false;
  // 36. Controller state.
  struct controller_state_t {
    std::set<std::int32_t> sets[2];
    std::weak_ptr<unit::unit_t> watched;
    std::shared_ptr<void> held;
    std::int32_t ints[3] = {0, 0, 0};
    double waited = 0.0;
    bool fresh = true;
    std::unordered_map<std::int32_t, std::int32_t> table;
    // The player turn the controller last saw, to notice a new one.
    std::uint32_t seen_player_turns = 0;
  } controller_state;
  // Tokens the battle keeps alive for whoever watches them, such as the one a retreat leaves.
  std::vector<std::shared_ptr<void>> held_tokens;
  // The object views' enemy notices, kept while the "BtlExclamation" setting is on: the enemies
  // hidden from the player, those noticed, and the guard of the exclamation they wait for. The
  // orders that show the noticed enemies hold the guard; once they have played it expires and
  // the controller pops the exclamation. They go with the battle. Enemies come and go from view
  // every turn, so the sets' nodes come from a kept pool.
  struct enemy_notices_tag;
  std::pmr::set<std::int32_t> hidden_enemies{kept_pool<enemy_notices_tag>()};
  std::pmr::set<std::int32_t> noticed_enemies{kept_pool<enemy_notices_tag>()};
  std::weak_ptr<void> exclamation;
  // 37-38.
  std::vector<std::weak_ptr<unit::unit_t>> second_table_units;
  std::shared_ptr<int> framing_light;
  bool orbit_moved = false;
  double stop_weight_scale;
  double longest_appear_time;

  // The 3D holder's camera and field persistence records.
  std::shared_ptr<graphic::raw_camera_t> raw_camera;
  std::shared_ptr<_FLDPERS> field_persistence;
  // 0 until the scenario has been asked.
  std::int32_t stage_rank = 0;
  // The scenario's last save label when the battle was made; the battle's labelled saves use it.
  std::string save_label;
  // Traps of kinds other than 3 do nothing while it is set.
  bool trap_suppression = false;
  // Raised whenever a floor object leaves the floor; 0 is skipped.
  std::uint32_t floor_revision = 0;
  // Follow-up uses, handed-over skills and the hunger counter.
  follow_ups_t follow_ups;
  // The display flags: the radar layers the debug console reveals, and whether the short level
  // words work without the Applications key.
  struct display_flags_t {
    std::uint32_t radar_reveal = 0;
    bool level_keys = false;
  } display_flags;
  // Whether the Escape shortcut may leave the battle, and whether the console's saving switch
  // is refused.
  bool leave_allowed = false;
  bool saving_forbidden = false;
  // The pop-ups opened over the battle, watched until they close.
  std::deque<std::weak_ptr<void>> modal_watch;
  // A unit's immediate answer to a use (a counter, a reaction skill, an assist), queued while
  // the use resolves and carried out by the turn step. A null skill is the reacting unit's
  // standard attack.
  struct reaction_t {
    std::weak_ptr<unit::unit_t> reactor;
    std::weak_ptr<unit::unit_t> target;
    std::int32_t forced = 0;
    const info::skillinf_t* skill = nullptr;
    std::int32_t extra = 0;
  };
  std::deque<reaction_t> reactions;
  // Serials of the units that must act at once, before the next schedule entry; null when none.
  std::unique_ptr<std::deque<std::int32_t>> interrupts;
  // The start of the companions' and of the enemies' side is still to be done in this turn. Not
  // saved: a restored battle reads them back as true, as an absent value does.
  bool companions_pending = true;
  bool enemies_pending = true;
  // Reinforcements arrive by the floor record's interval while this is set.
  bool spawn_enabled = true;
  // The last use that called for assists: its turn stamp and its user's serial.
  struct assist_call_t {
    std::uint32_t stamp = 0;
    std::int32_t serial = 0;
  } last_assist_call;
  // A presentation piece waiting for the next use that has targets; that use carries it.
  std::shared_ptr<act::suborder_t> pending_piece;
  // The player's turn end: the TP consumption steps gathered toward the next TP point, the
  // option that lets configuration 109 scale the step, and the two flags every player turn end
  // sets for the controller.
  std::int32_t tp_step_accumulator = 0;
  bool tp_step_option = false;
  std::array<std::uint8_t, 2> turn_end_flags{0, 0};
  // The current floor's weather: byte 0 the sky (1 rain, 2 snow), byte 1 bit 2 hunger growing
  // faster. Clear until something sets it.
  std::array<std::uint8_t, 2> weather{0, 0};
  // The time the battle has left; not finite while no limit is set.
  double dead_time = std::numeric_limits<double>::quiet_NaN();
  // The turns' working memory (battle/core/turn_memory.h), made on first use.
  std::unique_ptr<turn_memory_t> turn_memory;

 private:
  battle_presence_t presence_;
  mutable unit_entries_t unit_entries_;
};

// Made as the scene's pre-shared object, so the core has its weak self from the start.
std::shared_ptr<system_t> make_system(bool refresh_player, bool mp_gained);
inline std::shared_ptr<system_t> make_battle_system(bool refresh_player, bool mp_gained) {
  return make_system(refresh_player, mp_gained);
}

// The first entry of a map of weak pointers that leads to the object, else the end.
template <class Map, class Object>
typename Map::iterator find_entry_of(Map& map, const Object* object) {
  for (auto at = map.begin(); at != map.end(); ++at) {
    const auto locked = at->second.lock();
    if (locked && static_cast<const void*>(locked.get()) == static_cast<const void*>(object)) return at;
  }
  return map.end();
}
// The process-wide holder of the "Battle" process, whose body keeps the current system.
process::stepping::process_t<system_t>& battle_process();
// The current battle system, null when none lives.
system_t* current_system();

// The id of the player unit's current record; 0 without a battle or a player.
std::int32_t player_info_id();
// The MP gain of a script: stored in the player status even without a battle.
void on_change_mp(double gain);
// The kotodama id of a race group and a grade; 0 when either is 0.
std::int32_t kotodama_id(std::int32_t base, std::int32_t grade);

// The process-wide companion generation counter the devil-skill cache follows.
std::uint64_t& companion_generation();

// One process-wide default camera record, shared without ownership.
std::shared_ptr<graphic::raw_camera_t> default_raw_camera();
void set_raw_camera(std::shared_ptr<graphic::raw_camera_t>& camera, const float look[4], const float orbit[2]);
void set_field_persistence(std::shared_ptr<_FLDPERS>& persistence, const float values[4]);

// What framing reads of the battle camera: its base orbit, default distance lag, eye distance,
// present record and the reference and present aspect ratios. The camera installs its own; by
// default the system's raw camera record stands for all of it.
struct camera_facts_t {
  float base_yaw = 0.0f;
  float base_pitch = 0.0f;
  float base_distance = 0.0f;
  float default_distance_lag = 1.0f;
  float eye_distance = 0.0f;
  graphic::raw_camera_t raw;
  double reference_aspect = 16.0 / 9.0;
  double current_aspect = 16.0 / 9.0;
};
void install_camera_facts(std::function<camera_facts_t(system_t&)> source);
// The field of view widened for a screen narrower than the reference: the factor 1 at the
// reference ratio, 1.5 at 256/81 times it, rounded to float.
float narrow_screen_fov(float fov, double reference_aspect, double current_aspect);

// The view the system makes; the view widgets install theirs, the recording view by default.
using view_maker_t = std::function<std::unique_ptr<Interface::interface_t>(system_t&)>;
void install_view_maker(view_maker_t maker);

}  // namespace velkor::battle
