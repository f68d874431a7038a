/*
 * Flattens typed battle commands into comparable records made of a queue, an operation name, a
 * serial, a list of doubles and a text. The inline overrides do the flattening at the moment they
 * are called and hand the result to push; the record is logged later, when its driver gets there,
 * so play_log shows the order of playing and not the order of calls. Timing queries answer from
 * public maps, which have to be filled before commands are composed from their answers. The
 * remaining public fields hold what the view remembers between calls: strong pointers for what it
 * keeps alive itself, weak ones for what must end when somebody else lets go.
 */
#pragma once
// The battle view until the view widgets exist: every command is a driver node that, when its
// driver reaches it, appends what it was asked to the play log and runs its callback. Actors
// that add-actor commands make are kept; motions last 0 seconds.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/view.h"

namespace velkor::advancer {
// A forward declaration is enough because this header only takes a reference to it. It is a
// different type from driver::container_t, which the view owns three of.
class container_t;
}

namespace velkor::Interface {

// A unit's actor as the recording view keeps it: the records its unit hands it.
struct recorded_actor_t {
  std::int32_t serial = 0;
  // shared_ptr<void> remembers how to destroy the object it was made from, so records of unrelated
  // types can share one list and still be destroyed correctly. Each entry keeps its record alive
  // for at least as long as the actor has it.
  std::vector<std::shared_ptr<void>> attachments;
  // The newest live request on the actor's show/hide stack is a hide.
  bool hidden = false;
};

// The layout of a record depends on its operation: the numbers carry no labels, so their order in
// each push call is the format that readers of the log rely on. Adding or reordering a number
// changes every expected record for that operation.
struct played_command_t {
  std::string queue;  // "A", "B" or "root"
  std::string operation;
  // Commands that concern no unit put 0 here. A few put a related unit or valet in the numbers
  // instead, so this field alone does not find everything that concerns a unit.
  std::int32_t serial = 0;
  // Flags are stored as 1.0 or 0.0 and integers as exact doubles. Floats are widened without
  // rounding, so 0.1f is kept as about 0.100000001490116 and not as 0.1.
  std::vector<double> numbers;
  std::string text;

  // Compares all five members exactly, with no tolerance for the numbers. An expected value for a
  // float argument must therefore be written as a float too: 0.1f matches a recorded 0.1f, while
  // 0.1 does not. A NaN among the numbers makes a record unequal even to its own copy.
  friend bool operator==(const played_command_t&, const played_command_t&) = default;
};

class recording_view_t : public interface_t {
 public:
  explicit recording_view_t(advancer::container_t& advancers);
  ~recording_view_t() override;

  // The three accessors dereference owned pointers without a check, so the constructor has to have
  // filled them, and the references they return are good only while this view exists.
  driver::container_t& first_driver() override { return *first_; }
  driver::container_t& second_driver() override { return *second_; }
  driver::container_t& root() override { return *root_; }

  std::shared_ptr<recorded_actor_t> find_actor(std::int32_t serial);
  void attach(std::int32_t serial, std::shared_ptr<void> record) override;
  bool is_hidden(std::int32_t serial) override;

  command_t add_actor(where_t& where, std::int32_t serial) override;
  command_t erase_actor(where_t& where, std::int32_t serial) override { return push(where, "erase_actor", serial); }
  // The braces build a list holding this one number. Writing std::vector<double>(seconds) instead
  // would take the number as a length, so 3.0 would become three zeros.
  command_t wait_time(where_t& where, double seconds) override { return push(where, "wait_time", 0, {seconds}); }
  command_t conditions(where_t& where, std::int32_t serial, const std::vector<std::int32_t>& ids,
                       const std::vector<std::int32_t>& passive_ids) override;
  // The recorded operation is "npc_status", shorter than the method's name; search the log for
  // that string. The aura flag comes first, so hp is the second number and max_hp the third.
  command_t npc_status_command(where_t& where, std::int32_t serial, bool aura, double hp, double max_hp) override {
    return push(where, "npc_status", serial, {aura ? 1.0 : 0.0, hp, max_hp});
  }
  command_t sign(where_t& where, std::int32_t serial, std::int32_t value, std::int32_t sign_id) override {
    // The casts are required: inside braces the language rejects an int32 variable turning into a
    // double as a narrowing conversion, although every int32 value fits a double exactly. Floats
    // need no cast, since float to double is not narrowing.
    return push(where, "sign", serial, {static_cast<double>(value), static_cast<double>(sign_id)});
  }
  command_t footer_text(where_t& where, std::int32_t serial) override { return push(where, "footer_text", serial); }
  // Both directions are logged as "hide", so a request to show again appears as "hide" with 0.0
  // and has to be told apart by its number.
  command_t hide(where_t& where, std::int32_t serial, bool hidden) override {
    return push(where, "hide", serial, {hidden ? 1.0 : 0.0});
  }
  command_t discard_objects(where_t& where, std::vector<std::shared_ptr<void>> objects) override;
  command_t marker(where_t& where, const std::vector<std::int32_t>& serials) override;
  command_t battle_conditions(where_t& where, std::uint32_t marks) override {
    // Every 32-bit unsigned value fits a double exactly, so casting the number back gives the same
    // marks: 0xFFFFFFFF is recorded as 4294967295.0.
    return push(where, "battle_conditions", 0, {static_cast<double>(marks)});
  }
  command_t radar_reveal(where_t& where, bool revealed) override {
    return push(where, "radar_reveal", 0, {revealed ? 1.0 : 0.0});
  }
  // The cue is copied into a std::string during this call, so the caller's buffer may go away
  // before the command plays. It must not be null, because a std::string cannot be built from a
  // null pointer.
  command_t sound(where_t& where, const char* cue) override { return push(where, "sound", 0, {}, cue); }
  command_t gauge_follow_up(where_t& where) override { return push(where, "gauge_follow_up", 0); }
  // The step travels as the command's callback and leaves no trace in the record, which has no
  // numbers and no text. Two waits with different steps on the same queue therefore compare equal.
  command_t wait_drive(where_t& where, std::function<void()> step) override {
    return push(where, "wait_drive", 0, {}, {}, std::move(step));
  }
  // The head-up display, recorded: the cockpit's own operations at once, its commands when
  // reached.
  void build_cockpit(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                     const status_record_t& record_b, std::uint16_t floor) override;
  void show_radar(std::int32_t mode) override;
  // Reports 1 while the stored mode is still 0, so a caller cannot tell a radar that was not shown
  // yet from one in mode 1. Read radar_display_mode directly where that difference matters.
  std::int32_t radar_mode() override { return radar_display_mode == 0 ? 1 : radar_display_mode; }
  // The view's own reference, squeeze, is weak, so the caller must hold on to the returned pointer
  // for as long as the squeeze should last.
  std::shared_ptr<const void> squeeze_log() override;
  // The caller gets a weak handle: it can be used to see whether the history still exists, but
  // holding it does not keep the history open.
  std::weak_ptr<void> open_log_history(std::int32_t initial, std::function<void()> on_closed) override;
  // The log lines played so far, in the order they played.
  void write_log_history(std::ostream& stream) override;
  command_t log(where_t& where, std::int32_t key_low, std::int32_t key_high,
                const basic_string_t<char>& text) override;
  // The cancel flag is shared through its pointer, so the caller can still change it after asking
  // for the command. The pin is weak, and passing it does not keep its target alive.
  command_t log_unless(where_t& where, std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
                       std::weak_ptr<const void> pin, std::shared_ptr<bool> cancelled) override;
  command_t show_pc_hp(where_t& where, double hp, double max_hp, bool immediate) override {
    return push(where, "show_pc_hp", 0, {hp, max_hp, immediate ? 1.0 : 0.0});
  }
  command_t show_pc_level(where_t& where, std::int32_t level) override {
    return push(where, "show_pc_level", 0, {static_cast<double>(level)});
  }
  // The unit goes into the serial field here, as it does for show_tp, while the show_pc_hp,
  // show_mp and show_dp records carry serial 0.
  command_t show_pc_face(where_t& where, std::int32_t unit) override { return push(where, "show_pc_face", unit); }
  command_t show_mp(where_t& where, std::int32_t mp, std::int32_t max_mp) override {
    return push(where, "show_mp", 0, {static_cast<double>(mp), static_cast<double>(max_mp)});
  }
  command_t flash_mp(where_t& where, std::int32_t pip) override {
    return push(where, "flash_mp", 0, {static_cast<double>(pip)});
  }
  command_t show_tp(where_t& where, std::int32_t unit, std::int32_t tp, std::int32_t max_tp, bool restart) override {
    return push(where, "show_tp", unit, {static_cast<double>(tp), static_cast<double>(max_tp), restart ? 1.0 : 0.0});
  }
  command_t show_dp(where_t& where, std::int32_t dp, bool immediate) override {
    return push(where, "show_dp", 0, {static_cast<double>(dp), immediate ? 1.0 : 0.0});
  }
  command_t add_valet_cockpit(where_t& where, std::int32_t serial, std::int32_t valet, std::int32_t level, double hp,
                              double max_hp, valet_turn_t turn) override {
    // The turn is flattened into its key and flag, giving six numbers: valet, level, hp, max_hp,
    // key, flag. For valet 3 at level 20 with 50 of 80 hp, key 2 and the flag set, the record
    // holds {3, 20, 50, 80, 2, 1}.
    return push(where, "add_valet_cockpit", serial,
                {static_cast<double>(valet), static_cast<double>(level), hp, max_hp, static_cast<double>(turn.key),
                 turn.flag ? 1.0 : 0.0});
  }
  command_t show_valet_hp(where_t& where, std::int32_t serial, double hp, double max_hp) override {
    return push(where, "show_valet_hp", serial, {hp, max_hp});
  }
  command_t show_valet_level(where_t& where, std::int32_t serial, std::int32_t level) override {
    return push(where, "show_valet_level", serial, {static_cast<double>(level)});
  }
  // The valet is identified by the first number and the serial stays 0, unlike show_valet_level,
  // so a search by serial does not find these records.
  command_t show_valet_level_by_key(where_t& where, std::int32_t valet, std::int32_t level) override {
    return push(where, "show_valet_level_by_key", 0, {static_cast<double>(valet), static_cast<double>(level)});
  }
  command_t relocate_valets(where_t& where) override { return push(where, "relocate_valets", 0); }
  // The caption stays while its holder lives: the view keeps a weak reference to the last one.
  command_t show_caption(where_t& where, const basic_string_t<char>& text, std::shared_ptr<const void> holder,
                         bool wide) override;
  command_t show_caption(where_t& where, const basic_string_t<char>& text, const basic_string_t<char>& sub_text,
                         std::shared_ptr<const void> holder) override;
  command_t show_scope(where_t& where, std::int32_t size, std::weak_ptr<void> holder, bool mode) override {
    // The holder is tested while the command is being made, not when it plays, so a holder that
    // dies in between is still recorded as 1.0. An empty weak pointer counts as expired and gives
    // 0.0. The other commands in this class that record a weak pointer inline follow the same
    // rule.
    return push(where, "show_scope", 0, {static_cast<double>(size), holder.expired() ? 0.0 : 1.0, mode ? 1.0 : 0.0});
  }
  command_t show_loss(where_t& where, bool hide, bool immediate) override {
    return push(where, "show_loss", 0, {hide ? 1.0 : 0.0, immediate ? 1.0 : 0.0});
  }
  command_t show_dark(where_t& where, float level, std::int32_t key) override {
    return push(where, "show_dark", 0, {level, static_cast<double>(key)});
  }
  command_t show_alert(where_t& where, bool on) override { return push(where, "show_alert", 0, {on ? 1.0 : 0.0}); }
  command_t show_anacoustic(where_t& where, bool on) override {
    return push(where, "show_anacoustic", 0, {on ? 1.0 : 0.0});
  }
  command_t set_miasma(where_t& where, std::int32_t level, bool immediate) override {
    return push(where, "set_miasma", 0, {static_cast<double>(level), immediate ? 1.0 : 0.0});
  }
  // Hands a new holder to `on_held` when reached; the view keeps only a weak reference to it.
  command_t the_world(where_t& where, std::function<void(std::shared_ptr<const void>)> on_held) override;
  command_t control_music(where_t& where, std::int32_t kind) override {
    return push(where, "control_music", 0, {static_cast<double>(kind)});
  }
  command_t pop_exclamation(where_t& where, horizontal_t<int> cell) override {
    return push(where, "pop_exclamation", 0, {static_cast<double>(cell.x), static_cast<double>(cell.z)});
  }
  command_t pop_item(where_t& where, std::int32_t item, horizontal_t<int> cell, std::int32_t kind) override {
    return push(where, "pop_item", 0,
                {static_cast<double>(item), static_cast<double>(cell.x), static_cast<double>(cell.z),
                 static_cast<double>(kind)});
  }
  command_t pop_mark(where_t& where, horizontal_t<int> position) override {
    return push(where, "pop_mark", 0, {static_cast<double>(position.x), static_cast<double>(position.z)});
  }
  command_t pop_kind_mark(where_t& where, std::int32_t id, horizontal_t<int> position) override {
    return push(where, "pop_kind_mark", 0,
                {static_cast<double>(id), static_cast<double>(position.x), static_cast<double>(position.z)});
  }
  command_t pop_shape(where_t& where, std::int32_t race, horizontal_t<int> position) override {
    return push(where, "pop_shape", 0,
                {static_cast<double>(race), static_cast<double>(position.x), static_cast<double>(position.z)});
  }
  // The areas are recorded as x0, z0, x1, z1.
  command_t pop_hp_number(where_t& where, const battle::grid_rect_t& area, std::int32_t serial, double value,
                          bool negative) override {
    // The flag is recorded next to the value and does not change its sign. An area from (2, 3) to
    // (4, 5) with value 12 and negative set gives {2, 3, 4, 5, 12, 1}.
    return push(where, "pop_hp_number", serial,
                {double(area.x0), double(area.z0), double(area.x1), double(area.z1), value, negative ? 1.0 : 0.0});
  }
  command_t pop_level_up(where_t& where, const battle::grid_rect_t& area, std::int32_t serial, bool sound) override {
    return push(where, "pop_level_up", serial,
                {double(area.x0), double(area.z0), double(area.x1), double(area.z1), sound ? 1.0 : 0.0});
  }
  command_t set_marker_mode(where_t& where, std::int32_t mode) override {
    return push(where, "set_marker_mode", 0, {static_cast<double>(mode)});
  }
  // The cells keep the caller's order and any duplicates, so the same cells in another order make
  // a different record. An empty list gives a record without numbers.
  command_t touch_radar(where_t& where, std::vector<std::uint32_t> cells) override {
    return push(where, "touch_radar", 0, std::vector<double>(cells.begin(), cells.end()));
  }
  command_t take_along(where_t& where, std::int32_t unit, std::shared_ptr<const void> held) override {
    // What is held is recorded as present or absent, and the pointer itself is not passed to push.
    // This call's reference ends with the call, so the command does not keep the object alive.
    return push(where, "take_along", unit, {held ? 1.0 : 0.0});
  }
  command_t settle_effects(where_t& where) override { return push(where, "settle_effects", 0); }

  std::shared_ptr<void> notice_box(const std::string& text, std::int32_t options) override;
  std::shared_ptr<void> manual_popup() override;
  std::shared_ptr<void> make_arrow(const battle::world_point_t& start, const battle::world_point_t& end,
                                   float value) override;

  // The two preload calls take effect at once: they append to their lists without going through a
  // queue, and so make no command. Repeated ids are kept, which lets the lists show how often each
  // was asked for.
  void preload_puppet(std::int32_t puppet_id) override { preloaded_puppets.push_back(puppet_id); }
  void preload_race(std::int32_t race_id) override { preloaded_races.push_back(race_id); }
  // Matches the unfinished commands whose serial is one of the units.
  command_t select_actor_commands(driver::container_t& queue, const std::vector<std::int32_t>& units) override;
  command_t observe(where_t& where, std::weak_ptr<void> handle) override {
    return push(where, "observe", 0, {handle.expired() ? 0.0 : 1.0});
  }
  command_t wait_watch(where_t& where, std::weak_ptr<void> watched) override;
  // Takes its reference by value, so a caller that wants the command to end the object's life must
  // move its own pointer in or drop it; any copy left elsewhere keeps the object alive.
  command_t release(where_t& where, std::shared_ptr<void> held) override;
  // The name becomes the recorded operation, so it shares one set of names with the built-in
  // commands; a callback named "hide" would be logged under the same operation as a real hide. The
  // name must not be null, and it is copied during the call.
  command_t callback(where_t& where, const char* name, std::int32_t serial, std::vector<double> numbers,
                     std::function<void()> run) override {
    return push(where, name, serial, std::move(numbers), {}, std::move(run));
  }
  command_t unit_callback(where_t& where, std::int32_t serial) override { return push(where, "unit_callback", serial); }
  command_t info_callback(where_t& where, std::int32_t info_id) override {
    return push(where, "info_callback", 0, {static_cast<double>(info_id)});
  }
  // The partner is the record's serial here, whereas begin_hug and begin_hug_at_once file the
  // record under the first unit and put the partner in the numbers.
  command_t hug_partner_callback(where_t& where, std::int32_t partner_serial, std::int32_t variant) override {
    return push(where, "hug_partner_callback", partner_serial, {static_cast<double>(variant)});
  }
  command_t enemy_status(where_t& where, std::int32_t serial, const std::string& name, bool danger, double value,
                         double max_hp) override {
    return push(where, "enemy_status", serial, {danger ? 1.0 : 0.0, value, max_hp}, name);
  }
  command_t show_floor_warning(where_t& where, std::int32_t stage, bool silent) override {
    return push(where, "show_floor_warning", 0, {static_cast<double>(stage), silent ? 1.0 : 0.0});
  }

  // All effects share the operation "effect" and are told apart by the text, which holds the name.
  // The name must not be null.
  command_t effect(where_t& where, const char* name, double value) override {
    return push(where, "effect", 0, {value}, name);
  }

  command_t end_regard(where_t& where) override { return push(where, "end_regard", 0); }
  command_t regard(where_t& where, std::int32_t serial) override { return push(where, "regard", serial); }
  command_t look_at(where_t& where, float x, float y, float z, float lag) override {
    return push(where, "look_at", 0, {x, y, z, lag});
  }
  command_t set_orbit(where_t& where, float yaw, float pitch, float distance, float lag) override {
    return push(where, "set_orbit", 0, {yaw, pitch, distance, lag});
  }
  // Records the same four numbers in the same order as set_orbit, so the operation name is all
  // that separates a set from a move.
  command_t move_orbit(where_t& where, float yaw, float pitch, float distance, float lag) override {
    return push(where, "move_orbit", 0, {yaw, pitch, distance, lag});
  }
  command_t set_lens(where_t& where, float fov, float aspect, float lag) override {
    return push(where, "set_lens", 0, {fov, aspect, lag});
  }
  command_t set_fov(where_t& where, float fov, float lag) override { return push(where, "set_fov", 0, {fov, lag}); }
  command_t held_light(where_t& where, std::shared_ptr<int> holder, const D3DLIGHT9& light, double fade_in,
                       double fade_out) override {
    // Of the light, only the red part of its diffuse colour and its range are recorded. Lights
    // that differ in other fields give equal records, so a test of those fields cannot rely on the
    // log. The holder is noted as present or absent and is not kept.
    return push(where, "held_light", 0,
                {holder ? 1.0 : 0.0, light.Diffuse.r, light.Range, fade_in, fade_out});
  }


  command_t add_actor(where_t& where, std::shared_ptr<actor_init_t> init) override;
  // The speaker is the first number and the serial is 0, so looking for a unit's speech by serial
  // does not find it.
  command_t speak(where_t& where, std::int32_t speaker, std::int32_t kind, follow_ups_t follow_ups) override {
    // The answers follow the kind: speaker and kind of each.
    std::vector<double> numbers{static_cast<double>(speaker), static_cast<double>(kind)};
    // Each answer adds three numbers, so the list has 2 + 3n entries for n answers. Speaker 5 with
    // kind 2, answered by 7 with the cue (3, 4), gives {5, 2, 7, 3, 4}; without answers it is just
    // {5, 2}.
    for (const auto& [answered, cue] : follow_ups) {
      numbers.insert(numbers.end(), {double(answered), double(cue.first), double(cue.second)});
    }
    return push(where, "speak", 0, std::move(numbers));
  }
  using interface_t::se_speak;
  // The using declaration before this one matters: declaring se_speak here would otherwise hide
  // any other overloads of that name in the base from calls made through recording_view_t. The
  // same holds for attach, footer_text and hide.
  command_t se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>> cues,
                     follow_ups_t follow_ups) override;
  using interface_t::attach;
  // Unlike the attach that returns nothing, this overload takes a place in a queue and returns a
  // command, so it belongs to the sequence of played commands.
  command_t attach(where_t& where, std::int32_t serial, std::shared_ptr<const void> object) override;
  using interface_t::footer_text;
  // Shares its operation with the overload that takes no text. An empty text therefore gives the
  // same record as that overload would.
  command_t footer_text(where_t& where, std::int32_t serial, const std::string& text) override {
    return push(where, "footer_text", serial, {}, text);
  }
  command_t footer_hp(where_t& where, std::int32_t serial, std::int32_t mode, double max_hp, double hp) override {
    return push(where, "footer_hp", serial, {static_cast<double>(mode), max_hp, hp});
  }
  command_t footer(where_t& where, std::int32_t serial, const std::string& text, std::int32_t mode, double max_hp,
                   double hp) override {
    return push(where, "footer", serial, {static_cast<double>(mode), max_hp, hp}, text);
  }
  command_t alpha(where_t& where, std::int32_t serial, double target, double total, double ramp_in,
                  double ramp_out) override {
    return push(where, "alpha", serial, {target, total, ramp_in, ramp_out});
  }
  command_t set_passive(where_t& where, std::int32_t serial, std::uint32_t kind, bool on, bool restart) override {
    return push(where, "set_passive", serial, {static_cast<double>(kind), on ? 1.0 : 0.0, restart ? 1.0 : 0.0});
  }
  command_t swap(where_t& where, std::int32_t serial, bool inward, battle::float_point_t point,
                 std::weak_ptr<const void> wait, double seconds) override {
    // The wait is reduced to whether its target was alive when the swap was asked for, and sits
    // fourth, between the point and the seconds.
    return push(where, "swap", serial, {inward ? 1.0 : 0.0, point.x, point.z, wait.expired() ? 0.0 : 1.0, seconds});
  }
  command_t reset_marker(where_t& where, const std::set<std::int32_t>& serials) override {
    // A std::set is sorted and has no duplicates, so the record does not depend on the order of
    // insertion: serials added as 9, 3, 3 are recorded as {3, 9}.
    return push(where, "reset_marker", 0, std::vector<double>(serials.begin(), serials.end()));
  }
  command_t end_hug(where_t& where, std::int32_t serial) override { return push(where, "end_hug", serial); }
  command_t show(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                 fade_spec_t release, std::int32_t order) override;
  using interface_t::hide;
  command_t hide(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                 fade_spec_t release, std::int32_t order, double target) override;
  command_t turn(where_t& where, std::int32_t serial, std::int32_t direction, bool lean, bool refresh) override {
    return push(where, "turn", serial, {static_cast<double>(direction), lean ? 1.0 : 0.0, refresh ? 1.0 : 0.0});
  }
  command_t warp(where_t& where, std::int32_t serial, std::shared_ptr<warp_t> warp,
                 std::shared_ptr<const void> watch) override {
    // Both pointers are recorded only as present or absent. The contents of the warp do not reach
    // the log, so two different warps of one unit look the same.
    return push(where, "warp", serial, {warp ? 1.0 : 0.0, watch ? 1.0 : 0.0});
  }
  command_t anime(where_t& where, std::int32_t serial, std::uint32_t kind, std::weak_ptr<const void> watch, bool loop,
                  std::shared_ptr<const void> keep) override {
    // Both anime overloads use the operation "anime". This one records four numbers and no text;
    // the named one records five numbers and the name, with its flag first where this one has the
    // kind.
    return push(where, "anime", serial,
                {static_cast<double>(kind), watch.expired() ? 0.0 : 1.0, loop ? 1.0 : 0.0, keep ? 1.0 : 0.0});
  }
  command_t anime(where_t& where, std::int32_t serial, const std::string& name, bool flag,
                  std::shared_ptr<const void> keep, std::int32_t first, std::int32_t second, double length) override {
    return push(where, "anime", serial,
                {flag ? 1.0 : 0.0, keep ? 1.0 : 0.0, static_cast<double>(first), static_cast<double>(second), length},
                name);
  }
  command_t change_face(where_t& where, std::int32_t serial, std::int32_t face) override {
    return push(where, "change_face", serial, {static_cast<double>(face)});
  }

  command_t locate(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z) override {
    return push(where, "locate", serial, {static_cast<double>(x), static_cast<double>(z)});
  }
  command_t locate_at_height(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                             float height) override {
    return push(where, "locate_at_height", serial, {static_cast<double>(x), static_cast<double>(z), height});
  }
  command_t place_at(where_t& where, std::int32_t serial, float x, float z, float height) override {
    return push(where, "place_at", serial, {x, z, height});
  }
  command_t set_height(where_t& where, std::int32_t serial, float height) override {
    return push(where, "set_height", serial, {height});
  }
  command_t change_aura(where_t& where, std::int32_t serial, aura_param_t aura, bool on) override {
    // Kind, scale and particle size are the parts of the aura that are recorded, followed by the
    // flag; the serial tells whose aura it is.
    return push(where, "change_aura", serial,
                {static_cast<double>(aura.kind), aura.scale, aura.particle_size, on ? 1.0 : 0.0});
  }
  command_t fade(where_t& where, std::int32_t serial, bool appear, bool immediate) override {
    return push(where, "fade", serial, {appear ? 1.0 : 0.0, immediate ? 1.0 : 0.0});
  }
  command_t modify_actor(where_t& where, std::int32_t serial, std::int32_t race, float scale, float opacity,
                         std::uint8_t /*unused*/, std::int32_t kind) override {
    // The unnamed byte parameter is left out of the record, so calls that differ in it alone look
    // the same in the log.
    return push(where, "modify_actor", serial, {static_cast<double>(race), scale, opacity, static_cast<double>(kind)});
  }
  command_t scale(where_t& where, std::int32_t serial, float target, double seconds) override {
    return push(where, "scale", serial, {target, seconds});
  }
  command_t vanish_puff(where_t& where, std::int32_t serial, std::int32_t size) override {
    return push(where, "vanish_puff", serial, {static_cast<double>(size)});
  }
  command_t hide_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) override {
    return push(where, "hide_marker", serial, {handle.expired() ? 0.0 : 1.0});
  }
  command_t watch_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) override {
    return push(where, "watch_marker", serial, {handle.expired() ? 0.0 : 1.0});
  }
  // With at_once set this is still logged as "begin_hug", with 1.0 as its second number. It does
  // not equal a "begin_hug_at_once" record, which has the partner as its single number.
  command_t begin_hug(where_t& where, std::int32_t serial, std::int32_t partner, bool at_once) override {
    return push(where, "begin_hug", serial, {static_cast<double>(partner), at_once ? 1.0 : 0.0});
  }
  command_t begin_hug_at_once(where_t& where, std::int32_t serial, std::int32_t partner) override {
    return push(where, "begin_hug_at_once", serial, {static_cast<double>(partner)});
  }
  command_t stop_motion(where_t& where, std::int32_t serial) override { return push(where, "stop_motion", serial); }
  command_t hold_footers(where_t& where, std::weak_ptr<const void> handle) override {
    return push(where, "hold_footers", 0, {handle.expired() ? 0.0 : 1.0});
  }
  // This is a queued command whose ids go into its record, in the caller's order. It differs from
  // preload_puppet, which appends to preloaded_puppets during the call.
  command_t preload_puppets(where_t& where, std::vector<std::int32_t> races) override {
    return push(where, "preload_puppets", 0, std::vector<double>(races.begin(), races.end()));
  }
  command_t set_accessory(where_t& where, std::int32_t serial, std::int32_t slot, std::int32_t record) override {
    return push(where, "set_accessory", serial, {static_cast<double>(slot), static_cast<double>(record)});
  }
  command_t marker_blind(where_t& where, bool blind) override {
    return push(where, "marker_blind", 0, {blind ? 1.0 : 0.0});
  }
  command_t update_markers(where_t& where, bool reveal) override {
    return push(where, "update_markers", 0, {reveal ? 1.0 : 0.0});
  }

  command_t run(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                double seconds_per_cell) override {
    // The pace is logged as given and is not multiplied by the distance, so 0.25 per cell stays
    // 0.25 however far the unit runs. The last number of fly is its seconds argument instead.
    return push(where, "run", serial, {static_cast<double>(x), static_cast<double>(z), seconds_per_cell});
  }
  command_t fly(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, double seconds) override {
    return push(where, "fly", serial, {static_cast<double>(x), static_cast<double>(z), seconds});
  }
  command_t blur(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) override {
    return push(where, "blur", serial, {watched.expired() ? 0.0 : 1.0});
  }
  command_t toss(where_t& where, std::int32_t serial, float height, double span, double seconds) override {
    return push(where, "toss", serial, {height, span, seconds});
  }
  command_t hiscale(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched, float height,
                    float end_scale) override {
    return push(where, "hiscale", serial, {watched.expired() ? 0.0 : 1.0, height, end_scale});
  }
  command_t launch(where_t& where, std::int32_t serial, double time_scale) override {
    return push(where, "launch", serial, {time_scale});
  }
  command_t subside(where_t& where, std::int32_t serial, double time_scale) override {
    return push(where, "subside", serial, {time_scale});
  }
  command_t drop(where_t& where, std::int32_t serial, double time_scale) override {
    return push(where, "drop", serial, {time_scale});
  }
  command_t stepback(where_t& where, std::int32_t serial, battle::float_point_t point, std::int32_t direction,
                     float height, double seconds) override {
    return push(where, "stepback", serial, {point.x, point.z, static_cast<double>(direction), height, seconds});
  }
  command_t move2(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t direction,
                  double seconds, bool dust, float hop) override {
    return push(where, "move2", serial,
                {static_cast<double>(x), static_cast<double>(z), static_cast<double>(direction), seconds,
                 dust ? 1.0 : 0.0, hop});
  }
  command_t recipro(where_t& where, std::int32_t serial, std::int32_t home_x, std::int32_t home_z,
                    battle::float_point_t turn_point, double t1, double d2, double d3) override {
    return push(where, "recipro", serial,
                {static_cast<double>(home_x), static_cast<double>(home_z), turn_point.x, turn_point.z, t1, d2, d3});
  }
  command_t step(where_t& where, std::int32_t serial, battle::float_point_t cell, std::int32_t direction,
                 std::optional<std::pair<battle::grid_point_t, std::int32_t>> end, float h1, float h2, double t1,
                 double t2, float distance, std::shared_ptr<step_holder_t> holder, double t3,
                 std::optional<battle::float_point_t> target) override {
    // These ten numbers are present in every step record. The holder appears as 1.0 or 0.0 in the
    // ninth place and is not kept by the record.
    std::vector<double> numbers{cell.x, cell.z, static_cast<double>(direction), h1, h2, t1, t2, distance,
                                holder ? 1.0 : 0.0, t3};
    // The optional parts are appended without markers, so the length tells which were given: 10
    // for neither, 12 for the target alone, 13 for the end alone and 15 for both, with the end
    // first. Another optional part must not make two of these lengths coincide.
    if (end) numbers.insert(numbers.end(), {double(end->first.x), double(end->first.z), double(end->second)});
    if (target) numbers.insert(numbers.end(), {target->x, target->z});
    return push(where, "step", serial, std::move(numbers));
  }
  command_t dynamic(where_t& where, std::int32_t serial, std::int32_t first, std::int32_t second, std::int32_t third,
                    std::int32_t target, std::uint32_t locator, float height, double seconds) override {
    return push(where, "dynamic", serial,
                {static_cast<double>(first), static_cast<double>(second), static_cast<double>(third),
                 static_cast<double>(target), static_cast<double>(locator), height, seconds});
  }
  command_t unit_wait(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) override;
  command_t dead(where_t& where, std::int32_t serial, bool at_once) override {
    return push(where, "dead", serial, {at_once ? 1.0 : 0.0});
  }
  std::array<double, 4> effect_timing(std::int32_t effect, const battle::grid_rect_t& /*area*/,
                                      battle::float_point_t /*origin*/) override {
    // The lookup uses find because operator[] would insert an entry for each unknown effect. An
    // unknown effect gets four zeros from the value-initialised array. Area and origin play no
    // part, so one effect has the same timing wherever it happens.
    const auto found = effect_timings.find(effect);
    return found != effect_timings.end() ? found->second : std::array<double, 4>{};
  }
  // The watch is neither tested nor recorded, so it has no effect on the record; the kind, loop
  // flag and limit become the numbers and the motion's name the text.
  command_t play_motion(where_t& where, std::int32_t serial, const std::string& name, std::int32_t kind, bool loop,
                        double until, std::weak_ptr<const void> /*watch*/) override {
    return push(where, "play_motion", serial, {double(kind), loop ? 1.0 : 0.0, until}, name);
  }
  command_t play_sound(where_t& where, const std::string& name, float volume) override {
    return push(where, "play_sound", 0, {volume}, name);
  }
  // The event's name is its text; `before` runs when the event is reached. The wait for it
  // passes at once.
  command_t raise_event(where_t& where, const std::string& name, std::function<void()> before) override {
    // The callback is moved into the command and does not run in this call, so whatever it
    // captures must stay valid until the event is reached.
    return push(where, "raise_event", 0, {}, name, std::move(before));
  }
  command_t wait_event(where_t& where) override { return push(where, "wait_event", 0); }
  // Motion lengths by unit and name; absent ones are 0.
  double anime_time(std::int32_t serial, const char* motion) override {
    // The key pairs the unit with the motion's name, and a null name is looked up as an empty one
    // because a std::string cannot be built from null. With a length of 0.5 stored for unit 7 and
    // "walk", asking for unit 7 returns 0.5 and asking for unit 8 returns 0.
    const auto found = motion_lengths.find({serial, motion != nullptr ? motion : ""});
    return found != motion_lengths.end() ? found->second : 0.0;
  }
  std::map<std::pair<std::int32_t, std::string>, double> motion_lengths;
  // The timing answers of effects by id; others have none.
  std::map<std::int32_t, std::array<double, 4>> effect_timings;


  // A command node for a queue ("A", "B", "root"); pushed by the caller or by `queue`.
  std::shared_ptr<driver::node_t> command(const char* queue, std::string operation, std::int32_t serial,
                                          std::vector<double> numbers = {}, std::string text = {},
                                          std::function<void()> callback = {});
  // Takes the same arguments as command but also places the node, so a node returned from here
  // must not be pushed again by the caller.
  std::shared_ptr<driver::node_t> queue(const char* queue, std::string operation, std::int32_t serial,
                                        std::vector<double> numbers = {}, std::string text = {},
                                        std::function<void()> callback = {});
  // An order a builder would compose, recorded with its inputs at once.
  void record_order(std::string operation, std::int32_t serial, std::vector<double> numbers = {},
                    std::string text = {});
  // An add-actor command: makes and keeps the unit's actor when reached.
  std::shared_ptr<driver::node_t> add_actor(const char* queue, std::int32_t serial);

  // Holds records by value. Appending can move them in memory, so a reference or iterator into the
  // log must not be kept while drivers are still running.
  std::vector<played_command_t> play_log;
  // Told of each recorded command as its driver reaches it, with the command's node.
  std::function<void(const played_command_t&, const driver::node_t&)> on_played;
  // Keyed by serial, so there is at most one actor for each. Because the pointers are shared,
  // someone who still holds an actor keeps it and its attachments alive after its entry is removed
  // here.
  std::map<std::int32_t, std::shared_ptr<recorded_actor_t>> actors;
  // The hold of the floor caption shown last; the caption stays while it lives.
  std::weak_ptr<const void> caption_hold;
  // The radar's display type, 0 until the radar is shown; the boxes and pop-ups opened, kept
  // until a test closes them; the running log's squeeze, while a menu keeps it.
  std::int32_t radar_display_mode = 0;
  // These pointers own what they refer to, so a box survives here even after its caller has
  // dropped the handle. Removing an entry ends the box only if nobody else holds it.
  std::vector<std::shared_ptr<void>> open_boxes;
  // Expired both before the first squeeze and after the last holder lets go, so these two states
  // look alike from here.
  std::weak_ptr<const void> squeeze;
  std::vector<std::int32_t> preloaded_puppets;
  std::vector<std::int32_t> preloaded_races;
  // The holder of the running time stop.
  std::weak_ptr<const void> time_stop;

 private:
  // Returns a reference to one of the three containers this view owns, so the result must not
  // outlive the view.
  driver::container_t& container_of(const char* queue);
  // The queue name of a driver: "A", "B", "root", or "after" for a command's handle.
  const char* queue_name(const where_t& where) const;
  // Inline command overrides end here with their values already flattened. Numbers, text and
  // callback are taken by value so that callers can move them in. The default callback is an empty
  // std::function, which throws std::bad_function_call when called, so it has to be tested before
  // it is run.
  command_t push(where_t& where, std::string operation, std::int32_t serial, std::vector<double> numbers = {},
                 std::string text = {}, std::function<void()> callback = {});

  // The drivers are declared after the log, the actors and the other public fields, and members
  // are destroyed in reverse order. The drivers therefore go first, and whatever they release at
  // that point can still reach those fields. Moving them above the public fields would remove that
  // guarantee.
  std::unique_ptr<driver::container_t> first_;
  std::unique_ptr<driver::container_t> second_;
  std::unique_ptr<driver::container_t> root_;
};

}  // namespace velkor::Interface
