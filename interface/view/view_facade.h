/*
 * Declares the object through which battle code reaches the presentation. A call given a `where_t`
 * hands a node to it and returns the command, and the node's work on an actor or widget waits
 * until the queue gets there; plain queries and handles come back directly. The private helpers
 * serve the short commands: actor_moment() is given a serial, view_moment() takes view-wide work,
 * and hud_moment() builds on view_moment() to reach the cockpit. All three go through the raw
 * `view`, which is valid only while something owns the state behind `implement`.
 */
#pragma once
// The battle view as battle code holds it: it shares ownership of the view state and makes the
// commands battle code pushes into the view's queues. Operations whose commands belong to later
// work answer a finished dummy; the HUD commands reach the widgets through the cockpit.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/view.h"
#include "interface/command/callback.h"
#include "interface/view/implement.h"
#include "vlib/text/basic_string.h"

namespace velkor::advancer {
// Declaring the class is enough, since the constructor takes it by reference and its definition
// neither names nor reads the argument.
class container_t;
}

namespace velkor::Interface {

// Enough for passing a reference around; a file whose hud_moment() callable touches a cockpit
// member needs the full definition.
class cockpit_t;

// The maker builds it on the heap behind a unique_ptr, so the address given to
// implement_t::create() stays the same for the facade's whole life.
class view_facade_t : public interface_t {
 public:
  // `links` is filled with addresses of the battle system, which gives no ownership: the system
  // must outlive whatever is reached through them.
  view_facade_t(const implement_t::links_t& links, advancer::container_t& advancers);
  // Drops the facade's share of the view state. The state itself goes only when its last shared
  // owner does, so another holder of `implement` can keep it alive longer.
  ~view_facade_t() override;

  // The queue pointer is dereferenced without a check, so the queue must exist by the first call.
  // The reference must not be kept beyond the view state's life.
  driver::container_t& first_driver() override;
  driver::container_t& second_driver() override;
  // Answers the same queue as second_driver(), so commands pushed through either name share one
  // order.
  driver::container_t& root() override;

  // Units' actors.
  void attach(std::int32_t serial, std::shared_ptr<void> record) override;
  bool is_hidden(std::int32_t serial) override;
  // Takes no `where`, so the number comes straight back to the caller and can be used to time
  // commands that are pushed afterwards.
  double anime_time(std::int32_t serial, const char* motion) override;
  std::array<double, 5> motion_times(std::int32_t serial, const std::string& motion) override;
  // Keyed by race instead of serial, so the caller need not name a unit to ask.
  std::array<double, 5> race_motion_times(std::int32_t race, const std::string& motion) override;
  bool has_actor(std::int32_t serial) override;
  std::array<float, 2> actor_size(std::int32_t serial, float extra) override;
  // `watch` is weak: passing it does not keep the watched object alive, and the caller must hold a
  // shared_ptr for as long as the object is to count as present.
  command_t play_motion(where_t& where, std::int32_t serial, const std::string& name, std::int32_t kind, bool loop,
                        double until, std::weak_ptr<const void> watch) override;
  command_t anime_plain(where_t& where, std::int32_t serial, std::uint32_t kind) override;
  command_t hurt_end(where_t& where, std::int32_t serial, double seconds) override;
  // Identifies the new actor by serial alone; the overload among the actor state commands takes an
  // init record instead.
  command_t add_actor(where_t& where, std::int32_t serial) override;
  command_t erase_actor(where_t& where, std::int32_t serial) override;

  // Join handles over a queue for the pending commands of given units (0: none).
  command_t select_actor_commands(std::int32_t unit);
  // Takes two units without building a vector. By the rule that 0 stands for none, the arguments
  // (7, 0) name unit 7 alone.
  command_t select_actor_commands_pair(std::int32_t a, std::int32_t b);
  command_t select_actors_commands(const std::vector<std::int32_t>& units);
  command_t select_driver_actor_commands(std::int32_t unit);
  command_t select_driver_actor_commands_pair(std::int32_t a, std::int32_t b);
  // The caller names the queue here, so the same list of units can be put to first_driver() or
  // second_driver() as needed.
  command_t select_actor_commands(driver::container_t& queue, const std::vector<std::int32_t>& units) override;

  // Waits.
  command_t wait_time(double seconds);
  command_t wait_time(where_t& where, double seconds) override;
  // The weak argument adds no owner, so a pending wait does not by itself prolong the life of what
  // it watches.
  command_t wait_watch(where_t& where, std::weak_ptr<void> watched) override;
  command_t odd(std::weak_ptr<void> watched);
  command_t wait_drive(where_t& where, std::function<void()> step) override;
  // Gives back a shared handle where the overload above gives a command, and is told no queue
  // position. The caller decides how long to keep its share of the handle.
  std::shared_ptr<void> wait_drive(std::function<void()> step);

  // Plain moment commands.
  command_t release(where_t& where, std::shared_ptr<void> held) override;
  // The caller keeps its own reference with this overload, so the object cannot be destroyed until
  // the caller lets go as well.
  command_t release(const std::shared_ptr<void>& held);
  // Chosen for temporaries and std::move, so the caller's reference can be handed over and need
  // not remain as a further owner.
  command_t release(std::shared_ptr<void>&& held);
  command_t discard_objects(where_t& where, std::vector<std::shared_ptr<void>> objects) override;
  // A named vector has to be passed with std::move, after which the caller must not rely on its
  // contents.
  command_t discard_objects(std::vector<std::shared_ptr<void>>&& objects);
  command_t block_boost(std::shared_ptr<void> object);
  command_t block_boost(bool skip, std::shared_ptr<void> object);
  command_t observe(where_t& where, std::weak_ptr<void> handle) override;
  // Both callbacks have the same type, so exchanging them still compiles; `before` comes first and
  // `on_end` second.
  command_t script_event(const basic_string_t<char>& name, std::function<void()> before,
                         std::function<void()> on_end);
  command_t call(std::function<void()> function);
  command_t play_sound(const basic_string_t<char>& name, float volume);
  // Returns a command that still has to be pushed: effect() pushes the result itself. It calls
  // this overload for names that are not all digits, and also for a null or empty name, since
  // neither counts as an entry key.
  command_t play_sound(const char* name, float volume);
  command_t reset_move_carry();
  // `numbers` and `run` are taken by value, so the caller can pass temporaries or move its own in,
  // and later changes to its copies have no effect here.
  command_t callback(where_t& where, const char* name, std::int32_t serial, std::vector<double> numbers,
                     std::function<void()> run) override;
  command_t sound(where_t& where, const char* cue) override;

  // Lights and camera.
  command_t light(std::shared_ptr<void> holder, const D3DLIGHT9& light, double fade_in, double fade_out);
  command_t regard(std::int32_t unit);
  command_t end_regard();
  command_t focus(std::int32_t unit);
  command_t snap_camera();
  command_t look_at(float x, float y, float z, float speed);
  command_t look_at_cell(battle::float_point_t cell, float height);
  command_t look_at_point(battle::grid_point_t point, float height);
  command_t set_view(float first, float second, float distance, float time);
  // Has the same argument types as set_view(), but the last number is a speed and not a time, so
  // the two calls cannot be exchanged by name alone.
  command_t set_view_vector(float first, float second, float distance, float speed);
  command_t set_perspective(float first, float second, float time);
  command_t set_perspective_first(float first, float time);
  command_t shake(float strength, double duration);
  command_t end_regard(where_t& where) override;
  command_t regard(where_t& where, std::int32_t serial) override;
  // The last number is a lag here and a speed in the overload without `where`; a value should not
  // be carried from one to the other just because the position matches.
  command_t look_at(where_t& where, float x, float y, float z, float lag) override;
  command_t set_orbit(where_t& where, float yaw, float pitch, float distance, float lag) override;
  // The argument list equals that of set_orbit(), so the compiler cannot tell when one is called
  // in place of the other.
  command_t move_orbit(where_t& where, float yaw, float pitch, float distance, float lag) override;
  command_t set_lens(where_t& where, float fov, float aspect, float lag) override;
  // Leaves out the aspect that set_lens() takes, for callers that have only a field of view to
  // give.
  command_t set_fov(where_t& where, float fov, float lag) override;
  // `holder` must be a shared_ptr<int>, while light() accepts a shared_ptr<void>. An int holder
  // converts to the void form, but not the other way round.
  command_t held_light(where_t& where, std::shared_ptr<int> holder, const D3DLIGHT9& light, double fade_in,
                       double fade_out) override;

  // The HUD commands that are still recorded as before.
  command_t npc_status_command(where_t& where, std::int32_t serial, bool aura, double hp, double max_hp) override;
  command_t battle_conditions(where_t& where, std::uint32_t marks) override;
  command_t radar_reveal(where_t& where, bool revealed) override;
  command_t gauge_follow_up(where_t& where) override;
  // The box is answered as an owning handle and not as a command, so there is no `where` to order
  // it behind queued work.
  std::shared_ptr<void> notice_box(const std::string& text, std::int32_t options) override;
  // Like notice_box(), gives the caller a share in the popup instead of a queued command.
  std::shared_ptr<void> manual_popup() override;
  // The red arrow of a shot's preview, drawn while the caller keeps it.
  std::shared_ptr<void> make_arrow(const battle::world_point_t& start, const battle::world_point_t& end,
                                   float value) override;
  command_t enemy_status(where_t& where, std::int32_t serial, const std::string& name, bool danger, double value,
                         double max_hp) override;
  command_t show_floor_warning(where_t& where, std::int32_t stage, bool silent) override;

  // The head-up display through the cockpit.
  void build_cockpit(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                     const status_record_t& record_b, std::uint16_t floor) override;
  // Has no `where`, so the caller cannot place the change behind commands already queued, as it
  // can with radar_reveal().
  void show_radar(std::int32_t mode) override;
  std::int32_t radar_mode() override;
  // The handle is opaque: through a pointer to const void the caller can hold or drop its share
  // but cannot read or change anything.
  std::shared_ptr<const void> squeeze_log() override;
  // Only a weak handle comes back, so storing it does not hold the history open. Lock it before
  // use; once it has expired, the object behind it is gone.
  std::weak_ptr<void> open_log_history(std::int32_t initial, std::function<void()> on_closed) override;
  void write_log_history(std::ostream& stream) override;
  command_t log(where_t& where, std::int32_t key_low, std::int32_t key_high,
                const basic_string_t<char>& text) override;
  // `cancelled` is a shared flag and not a copied bool, so a value the caller writes after this
  // call is visible to whoever still holds the pointer. `pin` is weak and leaves the lifetime to
  // the caller.
  command_t log_unless(where_t& where, std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
                       std::weak_ptr<const void> pin, std::shared_ptr<bool> cancelled) override;
  command_t show_pc_hp(where_t& where, double hp, double max_hp, bool immediate) override;
  command_t show_pc_level(where_t& where, std::int32_t level) override;
  command_t show_pc_face(where_t& where, std::int32_t unit) override;
  command_t show_mp(where_t& where, std::int32_t mp, std::int32_t max_mp) override;
  command_t flash_mp(where_t& where, std::int32_t pip) override;
  command_t show_tp(where_t& where, std::int32_t unit, std::int32_t tp, std::int32_t max_tp, bool restart) override;
  command_t show_dp(where_t& where, std::int32_t dp, bool immediate) override;
  command_t add_valet_cockpit(where_t& where, std::int32_t serial, std::int32_t valet, std::int32_t level, double hp,
                              double max_hp, valet_turn_t turn) override;
  command_t show_valet_hp(where_t& where, std::int32_t serial, double hp, double max_hp) override;
  command_t show_valet_level(where_t& where, std::int32_t serial, std::int32_t level) override;
  // Addresses the valet by its `valet` number, where show_valet_level() takes a serial. Both are
  // plain 32-bit integers, so a mix-up is not caught at compile time.
  command_t show_valet_level_by_key(where_t& where, std::int32_t valet, std::int32_t level) override;
  command_t relocate_valets(where_t& where) override;
  command_t show_caption(where_t& where, const basic_string_t<char>& text, std::shared_ptr<const void> holder,
                         bool wide) override;
  // The argument after `text` selects the overload: a string picks this form, a holder the one
  // above. `holder` is shared in both, so passing it adds an owner at least for the call.
  command_t show_caption(where_t& where, const basic_string_t<char>& text, const basic_string_t<char>& sub_text,
                         std::shared_ptr<const void> holder) override;
  // Unlike in show_caption(), the holder is weak. An object owned by nothing but a temporary
  // shared_ptr would already have expired after the call, so the caller has to own it.
  command_t show_scope(where_t& where, std::int32_t size, std::weak_ptr<void> holder, bool mode) override;
  command_t show_loss(where_t& where, bool hide, bool immediate) override;
  command_t show_dark(where_t& where, float level, std::int32_t key) override;
  command_t show_alert(where_t& where, bool on) override;
  command_t show_anacoustic(where_t& where, bool on) override;
  command_t set_miasma(where_t& where, std::int32_t level, bool immediate) override;
  // The handle reaches the caller through `on_held` and not through the return value. The callback
  // must copy or move the pointer somewhere if it wants to keep a share after it returns.
  command_t the_world(where_t& where, std::function<void(std::shared_ptr<const void>)> on_held) override;
  command_t control_music(where_t& where, std::int32_t kind) override;
  command_t pop_exclamation(where_t& where, horizontal_t<int> cell) override;
  command_t pop_item(where_t& where, std::int32_t item, horizontal_t<int> cell, std::int32_t kind) override;
  command_t pop_mark(where_t& where, horizontal_t<int> position) override;
  command_t pop_kind_mark(where_t& where, std::int32_t id, horizontal_t<int> position) override;
  command_t pop_shape(where_t& where, std::int32_t race, horizontal_t<int> position) override;
  command_t reset_radar_pings(where_t& where, std::int32_t kind) override;
  command_t pop_hp_number(where_t& where, const battle::grid_rect_t& area, std::int32_t serial, double value,
                          bool negative) override;
  command_t pop_level_up(where_t& where, const battle::grid_rect_t& area, std::int32_t serial, bool sound) override;
  command_t set_marker_mode(where_t& where, std::int32_t mode) override;
  // Takes the cell list by value, so a caller that is finished with its own can move it in without
  // a copy.
  command_t touch_radar(where_t& where, std::vector<std::uint32_t> cells) override;
  command_t take_along(where_t& where, std::int32_t unit, std::shared_ptr<const void> held) override;
  command_t settle_effects(where_t& where) override;

  // Later work: each answers a finished dummy.
  command_t conditions(where_t& where, std::int32_t serial, const std::vector<std::int32_t>& ids,
                       const std::vector<std::int32_t>& passive_ids) override;
  command_t sign(where_t& where, std::int32_t serial, std::int32_t value, std::int32_t sign_id) override;
  command_t footer_text(where_t& where, std::int32_t serial) override;
  // Pushes an actor moment that passes `hidden` to set_plainly_hidden(). It carries no owner, fade
  // or order, unlike the request-based hide() further down.
  command_t hide(where_t& where, std::int32_t serial, bool hidden) override;
  // Works on a sorted copy of `serials`, so the caller's vector may change or go once this
  // returns. The list 9, 3, 5, 3 is handed on as 3, 3, 5, 9: sorting does not remove duplicates.
  command_t marker(where_t& where, const std::vector<std::int32_t>& serials) override;
  command_t unit_callback(where_t& where, std::int32_t serial) override;
  command_t info_callback(where_t& where, std::int32_t info_id) override;
  // A name made only of digits is an entry key: "120" plays effect 120 over the player's area, and
  // `value` is not used. Any other name, such as "hit2", is played as a sound with `value` as its
  // volume. A key with no display or no player to play it on gives a finished dummy.
  command_t effect(where_t& where, const char* name, double value) override;

  // Actor state commands.
  command_t add_actor(where_t& where, std::shared_ptr<actor_init_t> init) override;
  command_t speak(where_t& where, std::int32_t speaker, std::int32_t kind, follow_ups_t follow_ups) override;
  using interface_t::se_speak;
  // The using-declaration above keeps the base class's other se_speak() overloads callable on this
  // type; without it this declaration would hide them all by name.
  command_t se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>> cues,
                     follow_ups_t follow_ups) override;
  // The queued counterpart of the void attach(). That one looks for the actor at once and drops
  // the record when there is none, so it does not wait for an add_actor() still in the queue.
  command_t attach(where_t& where, std::int32_t serial, std::shared_ptr<const void> object) override;
  command_t footer_text(where_t& where, std::int32_t serial, const std::string& text) override;
  // `max_hp` comes before `hp`, the reverse of show_pc_hp() and show_valet_hp(). For 40 of 100
  // points this takes (100, 40) and those take (40, 100); all are doubles, so a swap compiles.
  command_t footer_hp(where_t& where, std::int32_t serial, std::int32_t mode, double max_hp, double hp) override;
  // Keeps the order of footer_hp(), with the maximum first.
  command_t footer(where_t& where, std::int32_t serial, const std::string& text, std::int32_t mode, double max_hp,
                   double hp) override;
  // Four doubles stand side by side, so only their order tells them apart: target, total, ramp in,
  // ramp out.
  command_t alpha(where_t& where, std::int32_t serial, double target, double total, double ramp_in,
                  double ramp_out) override;
  command_t set_passive(where_t& where, std::int32_t serial, std::uint32_t kind, bool on, bool restart) override;
  command_t swap(where_t& where, std::int32_t serial, bool inward, battle::float_point_t point,
                 std::weak_ptr<const void> wait, double seconds) override;
  // A set holds each serial once and in ascending order, whereas marker() takes a vector that may
  // contain repeats.
  command_t reset_marker(where_t& where, const std::set<std::int32_t>& serials) override;
  command_t end_hug(where_t& where, std::int32_t serial) override;
  command_t show(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                 fade_spec_t release, std::int32_t order) override;
  // Carries a `target` that show() lacks; owner, fade, release and order have the same places in
  // both.
  command_t hide(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner, fade_spec_t fade,
                 fade_spec_t release, std::int32_t order, double target) override;
  command_t turn(where_t& where, std::int32_t serial, std::int32_t direction, bool lean, bool refresh) override;
  // `warp` points to a non-const object shared with the caller, so a change made by either side is
  // seen by the other.
  command_t warp(where_t& where, std::int32_t serial, std::shared_ptr<warp_t> warp,
                 std::shared_ptr<const void> watch) override;
  // The two handles differ in effect: `watch` adds no owner, while `keep` is a shared reference
  // that can hold its object alive.
  command_t anime(where_t& where, std::int32_t serial, std::uint32_t kind, std::weak_ptr<const void> watch, bool loop,
                  std::shared_ptr<const void> keep) override;
  command_t anime(where_t& where, std::int32_t serial, const std::string& name, bool flag,
                  std::shared_ptr<const void> keep, std::int32_t first, std::int32_t second, double length) override;
  command_t change_face(where_t& where, std::int32_t serial, std::int32_t face) override;

  // Appearance and placement.
  command_t locate(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z) override;
  command_t locate_at_height(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                             float height) override;
  // Takes fractional coordinates. A value of 2.5 survives here but would be cut to 2 by the
  // integer parameters of locate().
  command_t place_at(where_t& where, std::int32_t serial, float x, float z, float height) override;
  command_t set_height(where_t& where, std::int32_t serial, float height) override;
  // Reads the view's core when the command is made and carries it along with `aura` and `on`;
  // set_aura() runs with them only when the queue reaches the command.
  command_t change_aura(where_t& where, std::int32_t serial, aura_param_t aura, bool on) override;
  command_t fade(where_t& where, std::int32_t serial, bool appear, bool immediate) override;
  command_t modify_actor(where_t& where, std::int32_t serial, std::int32_t race, float scale, float opacity,
                         std::uint8_t unused, std::int32_t kind) override;
  command_t scale(where_t& where, std::int32_t serial, float target, double seconds) override;
  command_t vanish_puff(where_t& where, std::int32_t serial, std::int32_t size) override;
  command_t hide_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) override;
  // Has the same parameters as hide_marker(), so only the name separates the two calls.
  command_t watch_marker(where_t& where, std::int32_t serial, std::weak_ptr<const void> handle) override;
  command_t begin_hug(where_t& where, std::int32_t serial, std::int32_t partner, bool at_once) override;
  // Names in the method what begin_hug() takes as its `at_once` flag.
  command_t begin_hug_at_once(where_t& where, std::int32_t serial, std::int32_t partner) override;
  command_t hug_partner_callback(where_t& where, std::int32_t partner_serial, std::int32_t variant) override;
  command_t stop_motion(where_t& where, std::int32_t serial) override;
  command_t hold_footers(where_t& where, std::weak_ptr<const void> handle) override;
  command_t preload_puppets(where_t& where, std::vector<std::int32_t> races) override;
  command_t set_accessory(where_t& where, std::int32_t serial, std::int32_t slot, std::int32_t record) override;
  command_t marker_blind(where_t& where, bool blind) override;
  command_t update_markers(where_t& where, bool reveal) override;
  command_t refresh_floor_marks(where_t& where, bool force) override;
  double anime_kind_time(std::int32_t serial, std::uint32_t kind) override;
  command_t anime_timed(where_t& where, std::int32_t serial, std::uint32_t kind, double seconds) override;
  command_t pop_miss(where_t& where, const battle::grid_rect_t& area, std::int32_t unit, float height) override;

  // Commands that last.
  command_t run(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                double seconds_per_cell) override;
  // Takes plain `seconds`, where run() takes seconds per cell, so a figure meant for one does not
  // fit the other.
  command_t fly(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, double seconds) override;
  command_t blur(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) override;
  command_t toss(where_t& where, std::int32_t serial, float height, double span, double seconds) override;
  command_t hiscale(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched, float height,
                    float end_scale) override;
  // The last number is a scale and not a duration; subside() and drop() have the same parameters.
  command_t launch(where_t& where, std::int32_t serial, double time_scale) override;
  command_t subside(where_t& where, std::int32_t serial, double time_scale) override;
  command_t drop(where_t& where, std::int32_t serial, double time_scale) override;
  command_t stepback(where_t& where, std::int32_t serial, battle::float_point_t point, std::int32_t direction,
                     float height, double seconds) override;
  command_t move2(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t direction,
                  double seconds, bool dust, float hop) override;
  command_t recipro(where_t& where, std::int32_t serial, std::int32_t home_x, std::int32_t home_z,
                    battle::float_point_t turn_point, double t1, double d2, double d3) override;
  // `end` and `target` are optional independently of each other, and std::nullopt leaves either
  // out. `holder` is shared, so its contents are common to the caller and the command.
  command_t step(where_t& where, std::int32_t serial, battle::float_point_t cell, std::int32_t direction,
                 std::optional<std::pair<battle::grid_point_t, std::int32_t>> end, float h1, float h2, double t1,
                 double t2, float distance, std::shared_ptr<step_holder_t> holder, double t3,
                 std::optional<battle::float_point_t> target) override;
  command_t dynamic(where_t& where, std::int32_t serial, std::int32_t first, std::int32_t second, std::int32_t third,
                    std::int32_t target, std::uint32_t locator, float height, double seconds) override;
  command_t unit_wait(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) override;
  command_t dead(where_t& where, std::int32_t serial, bool at_once) override;

  // The motion parts' effects and sounds.
  std::array<double, 4> effect_timing(std::int32_t effect, const battle::grid_rect_t& area,
                                      battle::float_point_t origin) override;
  // `targets` and `hits` are vectors of the same type, so their order in the call is all that
  // tells them apart.
  command_t directed_effect(where_t& where, std::int32_t effect, const battle::grid_rect_t& origin, std::int32_t user,
                            std::int32_t direction, std::vector<battle::float_point_t> targets,
                            std::vector<battle::float_point_t> hits, bool follow) override;
  // Extends the argument list of directed_effect() with whole grid cells in place of the `follow`
  // flag.
  command_t directed_effect_to_cells(where_t& where, std::int32_t effect, const battle::grid_rect_t& origin,
                                     std::int32_t unit, std::int32_t direction,
                                     std::vector<battle::float_point_t> targets,
                                     std::vector<battle::float_point_t> hits,
                                     std::vector<battle::grid_point_t> cells) override;
  command_t effect_over_units(where_t& where, std::int32_t effect, const battle::grid_rect_t& origin,
                              unit_areas_t units) override;
  // `origin` and `area` may be the same rectangle: effect() passes the player's area for both.
  command_t play_effect(where_t& where, std::int32_t effect, const battle::grid_rect_t& origin, std::int32_t unit,
                        const battle::grid_rect_t& area) override;
  command_t play_sound(where_t& where, const std::string& name, float volume) override;
  command_t voice(where_t& where, std::int32_t voice, std::int32_t speaker) override;
  command_t preload_effects(where_t& where, std::vector<std::int32_t> effects) override;
  command_t look_at_sphere(where_t& where, std::int32_t serial, float x, float y, float z, float radius) override;
  command_t shake(where_t& where, float strength, double length) override;
  command_t valet_flash(where_t& where, std::int32_t valet) override;

  // Battle script events and single-shot effects over a unit.
  command_t raise_event(where_t& where, const std::string& name, std::function<void()> before) override;
  command_t wait_event(where_t& where) override;
  command_t singly(where_t& where, std::int32_t serial, std::int32_t record) override;

  // The revealed floor markers in the battle save.
  void save_markers(tree_writer_t& document) override;
  // Takes the document that save_markers() fills, read-only here, and returns the set that
  // load_markers() builds from it.
  std::set<std::int32_t> restore_markers(const packed_node_t& document) override;

  // Has to stay declared before `view`: members are initialised in declaration order, and `view`
  // is taken from this pointer.
  std::shared_ptr<implement_t> implement;
  // A non-owning shortcut to the object in `implement`, set once by the constructor. Replacing
  // `implement` alone would leave it on the old state. Commands capture this raw pointer, so none
  // that uses it may run after the state is destroyed.
  implement_t* view;

 private:
  // A command that finishes as soon as `where` reaches it.
  command_t finished_dummy(where_t& where);
  // A moment command that runs `act` on the unit's actor when reached.
  template <class Act>
  command_t actor_moment(where_t& where, std::int32_t serial, Act act) {
    // `act` is moved into the node and runs after this call has returned. It must therefore
    // capture by value, as change_aura() does with `aura` and `on`; a reference to a local would
    // dangle by then.
    return where.push(make_actor_moment(view, serial, std::move(act)));
  }
  // A moment command that runs `run` when reached.
  template <class Run>
  command_t view_moment(where_t& where, Run run) {
    // `run` gets no argument, so whatever it works on has to be captured, as hud_moment() does
    // with `view`.
    return where.push(make_moment(view, std::move(run)));
  }
  // A moment command that runs `run` on the cockpit when reached.
  template <class Run>
  command_t hud_moment(where_t& where, Run run) {
    // Copies the `view` pointer instead of capturing `this`, so the command does not depend on the
    // facade object. The cockpit pointer is read when the command runs: the cockpit may be built
    // after the push but must exist by then. The lambda is not mutable, so `run` must be callable
    // as const.
    return view_moment(where, [view = view, run = std::move(run)] { run(*view->cockpit_ptr); });
  }
};

}  // namespace velkor::Interface
