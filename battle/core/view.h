#pragma once
// The battle view as the battle core sees it: two command drivers and a root container through
// which all presentation runs, the actors of units, the head-up display and the floor markers. The view widgets implement it; until then the recording view does.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "battle/core/actor_init.h"
#include "battle/core/hud_records.h"
#include "battle/stratum/grid.h"
#include "battle_records/grid_point.h"
#include "device/sound/sound_voice.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/driver/driver.h"
#include "vlib/text/basic_string.h"

class packed_node_t;
namespace velkor {
class tree_writer_t;
}

namespace velkor::Interface {

class warp_t;
class step_holder_t;

// How a hide or show request moves the figure's opacity: a flag (true: at once; false: at the
// default pace) or the seconds a full change takes.
using fade_spec_t = std::variant<bool, double>;
// A voice kind's answer: the speaker and kind of the cue spoken right after it.
using follow_ups_t = std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>>;

class interface_t {
 public:
  virtual ~interface_t() = default;

  virtual driver::container_t& first_driver() = 0;
  virtual driver::container_t& second_driver() = 0;
  virtual driver::container_t& root() = 0;

  // Hands the unit's actor a record to keep; nothing when the unit has no actor.
  virtual void attach(std::int32_t serial, std::shared_ptr<void> record) = 0;
  // The unit's actor exists and is hidden.
  virtual bool is_hidden(std::int32_t serial) = 0;
  // The length of a motion of the unit's figure; 0 when absent.
  virtual double anime_time(std::int32_t serial, const char* motion) = 0;

  // Commands: each is pushed onto `where` (a driver or a command's handle) and its handle is
  // returned, so that later commands can wait for it.
  using command_t = std::shared_ptr<driver::node_t>;
  using where_t = driver::has_push_t;
  // The add-actor command of a unit or floor object; null when the view makes none.
  virtual command_t add_actor(where_t& where, std::int32_t serial) = 0;
  virtual command_t erase_actor(where_t& where, std::int32_t serial) = 0;
  virtual command_t wait_time(where_t& where, double seconds) = 0;
  virtual command_t conditions(where_t& where, std::int32_t serial, const std::vector<std::int32_t>& ids,
                               const std::vector<std::int32_t>& passive_ids) = 0;
  virtual command_t npc_status_command(where_t& where, std::int32_t serial, bool aura, double hp, double max_hp) = 0;
  virtual command_t sign(where_t& where, std::int32_t serial, std::int32_t value, std::int32_t sign_id) = 0;
  virtual command_t footer_text(where_t& where, std::int32_t serial) = 0;
  virtual command_t hide(where_t& where, std::int32_t serial, bool hidden) = 0;
  // Drops every handle when reached.
  virtual command_t discard_objects(where_t& where, std::vector<std::shared_ptr<void>> objects) = 0;
  virtual command_t marker(where_t& where, const std::vector<std::int32_t>& serials) = 0;
  virtual command_t battle_conditions(where_t& where, std::uint32_t marks) = 0;
  virtual command_t radar_reveal(where_t& where, bool revealed) = 0;
  virtual command_t sound(where_t& where, const char* cue) = 0;
  virtual command_t gauge_follow_up(where_t& where) = 0;
  // A step that runs `step` once when its driver reaches it (an empty one runs nothing).
  virtual command_t wait_drive(where_t& where, std::function<void()> step) = 0;
  // The head-up display. The cockpit is built when the player is placed: the player's unit id and
  // level, the current and maximum gauges and the floor number.
  virtual void build_cockpit(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                             const status_record_t& record_b, std::uint16_t floor) = 0;
  // The radar in a mode (0 means 2), made on first use; its mode, 1 while there is none.
  virtual void show_radar(std::int32_t mode) = 0;
  virtual std::int32_t radar_mode() = 0;
  // The running log stays narrow while a copy of the token lives.
  virtual std::shared_ptr<const void> squeeze_log() = 0;
  // The log history window; empty when there is no line yet.
  virtual std::weak_ptr<void> open_log_history(std::int32_t initial, std::function<void()> on_closed) = 0;
  // Every line of the history in key order as "key: text" with CR LF, the mark-up removed.
  virtual void write_log_history(std::ostream& stream) = 0;

  // HUD commands: each does its whole work when its driver reaches it, and does nothing where
  // its widget is missing then. A log line's key is the 64-bit log key, low half first.
  virtual command_t log(where_t& where, std::int32_t key_low, std::int32_t key_high,
                        const basic_string_t<char>& text) = 0;
  // Writes nothing when `cancelled` is set by the time the line is reached.
  virtual command_t log_unless(where_t& where, std::int32_t key_low, std::int32_t key_high,
                               const basic_string_t<char>& text, std::weak_ptr<const void> pin,
                               std::shared_ptr<bool> cancelled) = 0;
  virtual command_t show_pc_hp(where_t& where, double hp, double max_hp, bool immediate) = 0;
  virtual command_t show_pc_level(where_t& where, std::int32_t level) = 0;
  virtual command_t show_pc_face(where_t& where, std::int32_t unit) = 0;
  virtual command_t show_mp(where_t& where, std::int32_t mp, std::int32_t max_mp) = 0;
  virtual command_t flash_mp(where_t& where, std::int32_t pip) = 0;
  // The TP drawer and the unit's hunger mark; `restart` restarts the mark's motion.
  virtual command_t show_tp(where_t& where, std::int32_t unit, std::int32_t tp, std::int32_t max_tp,
                            bool restart) = 0;
  virtual command_t show_dp(where_t& where, std::int32_t dp, bool immediate) = 0;
  // A companion's panel made or updated, then given its turn.
  virtual command_t add_valet_cockpit(where_t& where, std::int32_t serial, std::int32_t valet, std::int32_t level,
                                      double hp, double max_hp, valet_turn_t turn) = 0;
  virtual command_t show_valet_hp(where_t& where, std::int32_t serial, double hp, double max_hp) = 0;
  virtual command_t show_valet_level(where_t& where, std::int32_t serial, std::int32_t level) = 0;
  virtual command_t show_valet_level_by_key(where_t& where, std::int32_t valet, std::int32_t level) = 0;
  // The companion column laid out at once.
  virtual command_t relocate_valets(where_t& where) = 0;
  // A caption shown while `holder` lives: the narrow band, or the wide one with a second line.
  virtual command_t show_caption(where_t& where, const basic_string_t<char>& text, std::shared_ptr<const void> holder,
                                 bool wide) = 0;
  virtual command_t show_caption(where_t& where, const basic_string_t<char>& text,
                                 const basic_string_t<char>& sub_text, std::shared_ptr<const void> holder) = 0;
  // The darkened scope around the player: the holder joins the scope of that size, or a new scope
  // replaces the current one.
  virtual command_t show_scope(where_t& where, std::int32_t size, std::weak_ptr<void> holder, bool mode) = 0;
  // The battle-wide loss and darkness displays; a darkness request replaces the earlier one of
  // its key.
  virtual command_t show_loss(where_t& where, bool hide, bool immediate) = 0;
  virtual command_t show_dark(where_t& where, float level, std::int32_t key) = 0;
  virtual command_t show_alert(where_t& where, bool on) = 0;
  virtual command_t show_anacoustic(where_t& where, bool on) = 0;
  virtual command_t set_miasma(where_t& where, std::int32_t level, bool immediate) = 0;
  // The stopped time: `on_held` is handed the stop's holder, and the stop lasts while a copy of
  // it lives. The music of a floor: 0 fades it out and remembers it, 1 stops it, 2 plays the
  // remembered one again.
  virtual command_t the_world(where_t& where, std::function<void(std::shared_ptr<const void>)> on_held) = 0;
  virtual command_t control_music(where_t& where, std::int32_t kind) = 0;
  // Pop-ups over a floor cell.
  virtual command_t pop_exclamation(where_t& where, horizontal_t<int> cell) = 0;
  virtual command_t pop_item(where_t& where, std::int32_t item, horizontal_t<int> cell, std::int32_t kind) = 0;
  virtual command_t pop_mark(where_t& where, horizontal_t<int> position) = 0;
  virtual command_t pop_kind_mark(where_t& where, std::int32_t id, horizontal_t<int> position) = 0;
  // radar: when reached, the kind's radar pings start again (nothing while there is no radar).
  virtual command_t reset_radar_pings(where_t& where, std::int32_t kind) {
    return callback(where, "reset_ping", 0, {static_cast<double>(kind)}, {});
  }
  virtual command_t pop_shape(where_t& where, std::int32_t race, horizontal_t<int> position) = 0;
  // Pop-ups over a unit's area at its actor's height: the HP number (705 for a loss, or for 0
  // with `negative`; else 704) and the level mark (701, with "se076" when `sound`); and an effect
  // of the singly table over a unit.
  virtual command_t pop_hp_number(where_t& where, const battle::grid_rect_t& area, std::int32_t serial, double value,
                                  bool negative) = 0;
  virtual command_t pop_level_up(where_t& where, const battle::grid_rect_t& area, std::int32_t serial,
                                 bool sound) = 0;
  virtual command_t set_marker_mode(where_t& where, std::int32_t mode) = 0;
  // Cell indices x + width * z of the floor grid overlay.
  virtual command_t touch_radar(where_t& where, std::vector<std::uint32_t> cells) = 0;
  // The unit's actor keeps `held` while it takes part in held effects.
  virtual command_t take_along(where_t& where, std::int32_t unit, std::shared_ptr<const void> held) = 0;
  // The effects run thirty steps of a thirtieth of a second at once.
  virtual command_t settle_effects(where_t& where) = 0;

  // A notice box that stays until the player closes it; null when the view makes none.
  virtual std::shared_ptr<void> notice_box(const std::string& /*text*/, std::int32_t /*options*/) {
    return nullptr;
  }
  // The battle manual pop-up; null when the view makes none.
  virtual std::shared_ptr<void> manual_popup() { return nullptr; }
  // The aiming arrow of a shot's preview between two world points; null when the view makes none.
  virtual std::shared_ptr<void> make_arrow(const battle::world_point_t& /*start*/,
                                           const battle::world_point_t& /*end*/, float /*value*/) {
    return nullptr;
  }

  // Starts loading a figure before a unit needs it: a puppet id, or a race's figure.
  virtual void preload_puppet(std::int32_t /*puppet_id*/) {}
  virtual void preload_race(std::int32_t /*race_id*/) {}

  // A handle over `queue` that finishes when every actor command of the units pending there now
  // has finished; at once when none is pending.
  virtual command_t select_actor_commands(driver::container_t& queue, const std::vector<std::int32_t>& units) = 0;

  // The handle holds up fast-forwarding while it lives, unless the battle always skips.
  virtual command_t observe(where_t& where, std::weak_ptr<void> handle) = 0;

  // Holds and callbacks of a placement sequence.
  virtual command_t wait_watch(where_t& where, std::weak_ptr<void> watched) = 0;
  virtual command_t release(where_t& where, std::shared_ptr<void> held) = 0;
  // A moment command that runs `run` when reached; `name` and `numbers` say what it does.
  virtual command_t callback(where_t& where, const char* name, std::int32_t serial, std::vector<double> numbers,
                             std::function<void()> run) = 0;
  virtual command_t unit_callback(where_t& where, std::int32_t serial) = 0;
  virtual command_t info_callback(where_t& where, std::int32_t info_id) = 0;
  // Variant 0 binds the new player's hug partner, variant 1 the previous player's.
  virtual command_t hug_partner_callback(where_t& where, std::int32_t partner_serial, std::int32_t variant) = 0;
  // An enemy's status actor command: name, danger flag, status value and maximum HP.
  virtual command_t enemy_status(where_t& where, std::int32_t serial, const std::string& name, bool danger,
                                 double value, double max_hp) = 0;

  // A turn-limit stage's presentation.
  virtual command_t show_floor_warning(where_t& where, std::int32_t stage, bool silent) = 0;

  // An effect by name.
  virtual command_t effect(where_t& where, const char* name, double value) = 0;

  // Camera commands: NaN leaves a value (or returns an overridden one to its base); a NaN lag
  // is the camera's default lag.
  virtual command_t end_regard(where_t& where) = 0;
  // The camera starts following the unit's actor.
  virtual command_t regard(where_t& where, std::int32_t serial) = 0;
  virtual command_t look_at(where_t& where, float x, float y, float z, float lag) = 0;
  virtual command_t set_orbit(where_t& where, float yaw, float pitch, float distance, float lag) = 0;
  virtual command_t move_orbit(where_t& where, float yaw, float pitch, float distance, float lag) = 0;
  virtual command_t set_lens(where_t& where, float fov, float aspect, float lag) = 0;
  virtual command_t set_fov(where_t& where, float fov, float lag) = 0;
  // A light that stays on while `holder` lives, fading in and out over the two times.
  virtual command_t held_light(where_t& where, std::shared_ptr<int> holder, const D3DLIGHT9& light, double fade_in,
                               double fade_out) = 0;


  // Actor state commands. Each acts when its queue reaches it; a unit without an actor then is
  // passed over. Unset cell coordinates are 0x80000000, unset heights and angles NaN.
  virtual command_t add_actor(where_t& where, std::shared_ptr<actor_init_t> init) = 0;
  // The cue {speaker, 0, kind} and the cues that answer given kinds.
  virtual command_t speak(where_t& where, std::int32_t speaker, std::int32_t kind, follow_ups_t follow_ups) = 0;
  virtual command_t se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>> cues,
                             follow_ups_t follow_ups) = 0;
  command_t se_speak(where_t& where, std::vector<sound::voice_t> cues, follow_ups_t follow_ups) {
    using cue_list_t = std::vector<sound::voice_t>;
    return se_speak(where,
                    std::allocate_shared<cue_list_t>(std::pmr::polymorphic_allocator<cue_list_t>(driver::node_pool()),
                                                     std::move(cues)),
                    std::move(follow_ups));
  }
  // The object lives as long as the unit's actor.
  virtual command_t attach(where_t& where, std::int32_t serial, std::shared_ptr<const void> object) = 0;
  virtual command_t footer_text(where_t& where, std::int32_t serial, const std::string& text) = 0;
  virtual command_t footer_hp(where_t& where, std::int32_t serial, std::int32_t mode, double max_hp, double hp) = 0;
  virtual command_t footer(where_t& where, std::int32_t serial, const std::string& text, std::int32_t mode,
                           double max_hp, double hp) = 0;
  // Dims the unit to `target` and back over `total` seconds, ramping in and out.
  virtual command_t alpha(where_t& where, std::int32_t serial, double target, double total, double ramp_in,
                          double ramp_out) = 0;
  virtual command_t set_passive(where_t& where, std::int32_t serial, std::uint32_t kind, bool on, bool restart) = 0;
  // The figure circles out of (inward false) or into its cell `point` once `wait` is gone.
  virtual command_t swap(where_t& where, std::int32_t serial, bool inward, battle::float_point_t point,
                         std::weak_ptr<const void> wait, double seconds) = 0;
  virtual command_t reset_marker(where_t& where, const std::set<std::int32_t>& serials) = 0;
  virtual command_t end_hug(where_t& where, std::int32_t serial) = 0;
  // Requests on the unit's fader that last while their owner lives; the highest order wins.
  virtual command_t show(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                         fade_spec_t release, std::int32_t order) = 0;
  virtual command_t hide(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                         fade_spec_t release, std::int32_t order, double target) = 0;
  // Direction 0 to 7; 8 or more only leans.
  virtual command_t turn(where_t& where, std::int32_t serial, std::int32_t direction, bool lean, bool refresh) = 0;
  // An empty warp gives a command that does nothing.
  virtual command_t warp(where_t& where, std::int32_t serial, std::shared_ptr<warp_t> warp,
                         std::shared_ptr<const void> watch) = 0;
  // A motion of the actor motion table, kept while `watch` lives; the actor keeps `keep` until
  // its next motion.
  virtual command_t anime(where_t& where, std::int32_t serial, std::uint32_t kind, std::weak_ptr<const void> watch,
                          bool loop, std::shared_ptr<const void> keep) = 0;
  virtual command_t anime(where_t& where, std::int32_t serial, const std::string& name, bool flag,
                          std::shared_ptr<const void> keep, std::int32_t first, std::int32_t second,
                          double length) = 0;
  virtual command_t change_face(where_t& where, std::int32_t serial, std::int32_t face) = 0;

  // Appearance and placement.
  virtual command_t locate(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z) = 0;
  virtual command_t locate_at_height(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                                     float height) = 0;
  virtual command_t place_at(where_t& where, std::int32_t serial, float x, float z, float height) = 0;
  virtual command_t set_height(where_t& where, std::int32_t serial, float height) = 0;
  virtual command_t change_aura(where_t& where, std::int32_t serial, aura_param_t aura, bool on) = 0;
  virtual command_t fade(where_t& where, std::int32_t serial, bool appear, bool immediate) = 0;
  virtual command_t modify_actor(where_t& where, std::int32_t serial, std::int32_t race, float scale, float opacity,
                                 std::uint8_t unused, std::int32_t kind) = 0;
  virtual command_t scale(where_t& where, std::int32_t serial, float target, double seconds) = 0;
  virtual command_t vanish_puff(where_t& where, std::int32_t serial, std::int32_t size) = 0;
  virtual command_t hide_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) = 0;
  virtual command_t watch_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) = 0;
  // At once, the hug starts without its approach.
  virtual command_t begin_hug(where_t& where, std::int32_t serial, std::int32_t partner, bool at_once) = 0;
  virtual command_t begin_hug_at_once(where_t& where, std::int32_t serial, std::int32_t partner) = 0;
  virtual command_t stop_motion(where_t& where, std::int32_t serial) = 0;
  virtual command_t hold_footers(where_t& where, std::weak_ptr<const void> handle) = 0;
  virtual command_t preload_puppets(where_t& where, std::vector<std::int32_t> races) = 0;
  virtual command_t set_accessory(where_t& where, std::int32_t serial, std::int32_t slot, std::int32_t record) = 0;
  virtual command_t marker_blind(where_t& where, bool blind) = 0;
  virtual command_t update_markers(where_t& where, bool reveal) = 0;

  // Commands that last: moves, vertical moves, figure effects, waits and death.
  virtual command_t run(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                        double seconds_per_cell) = 0;
  // A negative duration counts as 0.
  virtual command_t fly(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, double seconds) = 0;
  virtual command_t blur(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) = 0;
  virtual command_t toss(where_t& where, std::int32_t serial, float height, double span, double seconds) = 0;
  virtual command_t hiscale(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched, float height,
                            float end_scale) = 0;
  virtual command_t launch(where_t& where, std::int32_t serial, double time_scale) = 0;
  virtual command_t subside(where_t& where, std::int32_t serial, double time_scale) = 0;
  virtual command_t drop(where_t& where, std::int32_t serial, double time_scale) = 0;
  virtual command_t stepback(where_t& where, std::int32_t serial, battle::float_point_t point, std::int32_t direction,
                             float height, double seconds) = 0;
  virtual command_t move2(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t direction,
                          double seconds, bool dust, float hop) = 0;
  virtual command_t recipro(where_t& where, std::int32_t serial, std::int32_t home_x, std::int32_t home_z,
                            battle::float_point_t turn_point, double t1, double d2, double d3) = 0;
  // The lunge of an attack: out to a point in grid units, a stay, and back to the unit's cell or
  // to an end cell {cell, direction (-1: keep facing)}; the holder hands the unit a token meanwhile.
  virtual command_t step(where_t& where, std::int32_t serial, battle::float_point_t cell, std::int32_t direction,
                         std::optional<std::pair<battle::grid_point_t, std::int32_t>> end, float h1, float h2,
                         double t1, double t2, float distance, std::shared_ptr<step_holder_t> holder, double t3,
                         std::optional<battle::float_point_t> target) = 0;
  // A jump onto another unit's attach point; the first three values are passed through unused.
  virtual command_t dynamic(where_t& where, std::int32_t serial, std::int32_t first, std::int32_t second,
                            std::int32_t third, std::int32_t target, std::uint32_t locator, float height,
                            double seconds) = 0;
  // Holds the unit's later commands until `watched` is gone.
  virtual command_t unit_wait(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) = 0;
  virtual command_t dead(where_t& where, std::int32_t serial, bool at_once) = 0;

  // What an action's presentation asks of a unit's figure: the five key times of a named motion
  // (of the race's figure for a unit without actor; zeros when absent) and the figure's width and
  // height plus `extra` (zeros without actor).
  virtual std::array<double, 5> motion_times(std::int32_t /*serial*/, const std::string& /*motion*/) { return {}; }
  virtual std::array<double, 5> race_motion_times(std::int32_t /*race*/, const std::string& /*motion*/) {
    return {};
  }
  virtual bool has_actor(std::int32_t /*serial*/) { return false; }
  virtual std::array<float, 2> actor_size(std::int32_t /*serial*/, float /*extra*/) { return {}; }
  // The motion parts' commands. Until the view plays them, each is a moment command named after
  // what it does.
  using unit_areas_t = std::vector<std::pair<std::int32_t, battle::grid_rect_t>>;
  // The effect's travel time and its three timing points towards `area` from `origin`; zeros for
  // an effect without a record.
  virtual std::array<double, 4> effect_timing(std::int32_t /*effect*/, const battle::grid_rect_t& /*area*/,
                                              battle::float_point_t /*origin*/) {
    return {};
  }
  // An effect from the user's area towards target points with hit points; `follow` makes it
  // follow the user's figure.
  virtual command_t directed_effect(where_t& where, std::int32_t effect, const battle::grid_rect_t& /*origin*/,
                                    std::int32_t user, std::int32_t direction,
                                    std::vector<battle::float_point_t> targets,
                                    std::vector<battle::float_point_t> hits, bool follow) {
    return callback(where, "directed_effect", user,
                    {double(effect), double(direction), double(targets.size()), double(hits.size()),
                     follow ? 1.0 : 0.0},
                    {});
  }
  // An effect over each listed unit, and over one unit.
  virtual command_t effect_over_units(where_t& where, std::int32_t effect, const battle::grid_rect_t& /*origin*/,
                                      unit_areas_t units) {
    std::vector<double> numbers{double(effect)};
    for (const auto& [unit, area] : units) numbers.insert(numbers.end(), {double(unit), double(area.x0), double(area.z0)});
    return callback(where, "effect_over_units", 0, std::move(numbers), {});
  }
  virtual command_t play_effect(where_t& where, std::int32_t effect, const battle::grid_rect_t& /*origin*/,
                                std::int32_t unit, const battle::grid_rect_t& area) {
    return callback(where, "play_effect", unit, {double(effect), double(area.x0), double(area.z0)}, {});
  }
  // The motion of that kind with no watch; the hurt motion's end; a motion by name.
  virtual command_t anime_plain(where_t& where, std::int32_t serial, std::uint32_t kind) {
    return callback(where, "anime_plain", serial, {double(kind)}, {});
  }
  virtual command_t hurt_end(where_t& where, std::int32_t serial, double seconds) {
    return callback(where, "hurt_end", serial, {seconds}, {});
  }
  virtual command_t play_motion(where_t& where, std::int32_t serial, const std::string& /*name*/, std::int32_t kind,
                                bool loop, double until, std::weak_ptr<const void> /*watch*/) {
    return callback(where, "play_motion", serial, {double(kind), loop ? 1.0 : 0.0, until}, {});
  }
  // A sound by name; a unit kind's voice; the listed effects loaded ahead.
  virtual command_t play_sound(where_t& where, const std::string& /*name*/, float volume) {
    return callback(where, "play_sound", 0, {volume}, {});
  }
  virtual command_t voice(where_t& where, std::int32_t voice, std::int32_t speaker) {
    return callback(where, "voice", speaker, {double(voice)}, {});
  }
  virtual command_t preload_effects(where_t& where, std::vector<std::int32_t> effects) {
    return callback(where, "preload_effects", 0, std::vector<double>(effects.begin(), effects.end()), {});
  }
  // The camera frames a sphere around a world point; a NaN radius keeps its distance.
  virtual command_t look_at_sphere(where_t& where, std::int32_t serial, float x, float y, float z, float radius) {
    return callback(where, "look_at_sphere", serial, {x, y, z, radius}, {});
  }
  // A camera shake entry of that strength, fading out evenly over `length` seconds.
  virtual command_t shake(where_t& where, float strength, double length) {
    return callback(where, "shake", 0, {strength, length}, {});
  }
  // The floor's detection marks follow the marker mode when it changed (as a whole word) since
  // they last did, or when forced: all marked again when the mode is set or forced, else none.
  virtual command_t refresh_floor_marks(where_t& where, bool force) {
    return callback(where, "refresh_floor_marks", 0, {force ? 1.0 : 0.0}, {});
  }
  // A directed effect whose targets also name the grid cells they stand on; recorded as the
  // effect, the direction, then each target's x and z and each cell's x and z.
  virtual command_t directed_effect_to_cells(where_t& where, std::int32_t effect,
                                             const battle::grid_rect_t& /*origin*/, std::int32_t unit,
                                             std::int32_t direction, std::vector<battle::float_point_t> targets,
                                             std::vector<battle::float_point_t> /*hits*/,
                                             std::vector<battle::grid_point_t> cells) {
    std::vector<double> numbers{double(effect), double(direction)};
    for (const battle::float_point_t& point : targets) numbers.insert(numbers.end(), {point.x, point.z});
    for (const battle::grid_point_t& cell : cells) numbers.insert(numbers.end(), {double(cell.x), double(cell.z)});
    return callback(where, "directed_effect_to_cells", unit, std::move(numbers), {});
  }
  // The length of the unit's motion of a motion kind; 0 when the unit or the motion is missing.
  virtual double anime_kind_time(std::int32_t /*serial*/, std::uint32_t /*kind*/) { return 0.0; }
  // The motion of a kind played over `seconds`.
  virtual command_t anime_timed(where_t& where, std::int32_t serial, std::uint32_t kind, double seconds) {
    return callback(where, "anime_timed", serial, {double(kind), seconds}, {});
  }
  // Effect 700 over the centre of a unit's area, raised by `height` above its actor.
  virtual command_t pop_miss(where_t& where, const battle::grid_rect_t& area, std::int32_t unit, float height) {
    return callback(where, "pop_miss", unit, {double(area.x0), double(area.z0), height}, {});
  }
  // Effect 11 on a valet's actor.
  virtual command_t valet_flash(where_t& where, std::int32_t valet) {
    return callback(where, "valet_flash", valet, {}, {});
  }

  // Battle script events and single-shot effects. `raise_event` queues the named event when
  // reached, `before` setting its script variables just before the event's script runs;
  // `wait_event` holds its chain until no event is queued or running. `singly` plays the
  // single-shot record over the unit's actor.
  virtual command_t raise_event(where_t& where, const std::string& name, std::function<void()> before) = 0;
  virtual command_t wait_event(where_t& where) = 0;
  virtual command_t singly(where_t& where, std::int32_t serial, std::int32_t record) {
    return callback(where, "singly", serial, {double(record)}, {});
  }

  // The marker set of unit serials, saved under "marker".
  virtual void save_markers(tree_writer_t& document);
  virtual std::set<std::int32_t> restore_markers(const packed_node_t& document);
  std::set<std::int32_t> markers;
};

}  // namespace velkor::Interface
