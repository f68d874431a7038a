// The head-up display as battle code reaches it: the cockpit's own operations at once, and the
// HUD commands, each a moment command that finds the cockpit only when its driver reaches it.
#include "battle_records/bt_config.h"
#include "interface/command/callback.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/gauge_rules.h"
#include "interface/hud/log_dump.h"
#include "interface/state/radar_refresh.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// Battle configuration 27: the fraction of a full stomach at which the hunger mark shows.
constexpr std::int32_t kHungerConfig = 27;
constexpr std::uint32_t kHungerPassive = 3;

// A log line, its own command: every action of a turn logs lines, and a line held this way needs
// no function storage of its own.
class log_line_t : public moment_command_t {
 public:
  log_line_t(implement_t* owner, std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
             std::weak_ptr<const void> pin, std::shared_ptr<bool> cancelled)
      : moment_command_t(owner),
        key_low(key_low),
        key_high(key_high),
        text(text),
        pin(std::move(pin)),
        cancelled(std::move(cancelled)) {}

  void execute() override {
    if (cancelled && *cancelled) return;
    owner->cockpit_ptr->add_log_line(key_low, key_high, text, pin);
  }

  std::int32_t key_low;
  std::int32_t key_high;
  basic_string_t<char> text;
  std::weak_ptr<const void> pin;
  std::shared_ptr<bool> cancelled;
};

}  // namespace

void view_facade_t::build_cockpit(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                                  const status_record_t& record_b, std::uint16_t floor) {
  view->cockpit_ptr->build(first, second, record_a, record_b, floor);
}
void view_facade_t::show_radar(std::int32_t mode) { view->cockpit_ptr->show_radar(mode); }
std::int32_t view_facade_t::radar_mode() { return view->cockpit_ptr->radar_mode(); }
std::shared_ptr<const void> view_facade_t::squeeze_log() { return view->cockpit_ptr->squeeze_log(); }
std::weak_ptr<void> view_facade_t::open_log_history(std::int32_t initial, std::function<void()> on_closed) {
  return view->cockpit_ptr->open_log_history(initial, std::move(on_closed));
}
void view_facade_t::write_log_history(std::ostream& stream) {
  Interface::write_log_history(stream, *view->cockpit_ptr);
}

interface_t::command_t view_facade_t::log(where_t& where, std::int32_t key_low, std::int32_t key_high,
                                          const basic_string_t<char>& text) {
  return log_unless(where, key_low, key_high, text, {}, nullptr);
}
interface_t::command_t view_facade_t::log_unless(where_t& where, std::int32_t key_low, std::int32_t key_high,
                                                 const basic_string_t<char>& text, std::weak_ptr<const void> pin,
                                                 std::shared_ptr<bool> cancelled) {
  return where.push(driver::make_node<log_line_t>(view, key_low, key_high, text, std::move(pin), std::move(cancelled)));
}

interface_t::command_t view_facade_t::show_pc_hp(where_t& where, double hp, double max_hp, bool immediate) {
  return hud_moment(where, [hp, max_hp, immediate](cockpit_t& cockpit) { cockpit.show_pc_hp(hp, max_hp, immediate); });
}
interface_t::command_t view_facade_t::show_pc_level(where_t& where, std::int32_t level) {
  return hud_moment(where, [level](cockpit_t& cockpit) { cockpit.show_pc_level(level); });
}
interface_t::command_t view_facade_t::show_pc_face(where_t& where, std::int32_t unit) {
  return hud_moment(where, [unit](cockpit_t& cockpit) { cockpit.show_pc_face(unit); });
}
interface_t::command_t view_facade_t::show_mp(where_t& where, std::int32_t mp, std::int32_t max_mp) {
  return hud_moment(where, [mp, max_mp](cockpit_t& cockpit) { cockpit.show_mp(mp, max_mp, false); });
}
interface_t::command_t view_facade_t::flash_mp(where_t& where, std::int32_t pip) {
  return hud_moment(where, [pip](cockpit_t& cockpit) { cockpit.flash_mp(pip); });
}
interface_t::command_t view_facade_t::show_tp(where_t& where, std::int32_t unit, std::int32_t tp, std::int32_t max_tp,
                                              bool restart) {
  return hud_moment(where, [view = view, unit, tp, max_tp, restart](cockpit_t& cockpit) {
    cockpit.show_tp(tp, max_tp);
    const std::shared_ptr<actor_t> actor = view->find_actor(unit);
    if (!actor) return;
    actor->passive(kHungerPassive, is_hungry(tp, get_config_float(kHungerConfig, 0.0f)), restart);
  });
}
interface_t::command_t view_facade_t::show_dp(where_t& where, std::int32_t dp, bool immediate) {
  return hud_moment(where, [dp, immediate](cockpit_t& cockpit) { cockpit.show_dp(dp, immediate); });
}

interface_t::command_t view_facade_t::add_valet_cockpit(where_t& where, std::int32_t serial, std::int32_t valet,
                                                        std::int32_t level, double hp, double max_hp,
                                                        valet_turn_t turn) {
  return hud_moment(where, [serial, valet, level, hp, max_hp, turn](cockpit_t& cockpit) {
    cockpit.show_valet_hp(valet, level, false, hp, max_hp);
    std::int32_t key = valet;
    cockpit.set_valet_turn(serial, turn, key, false);
  });
}
interface_t::command_t view_facade_t::show_valet_hp(where_t& where, std::int32_t serial, double hp, double max_hp) {
  return hud_moment(where, [serial, hp, max_hp](cockpit_t& cockpit) { cockpit.show_valet_hp_by_serial(serial, hp, max_hp); });
}
interface_t::command_t view_facade_t::show_valet_level(where_t& where, std::int32_t serial, std::int32_t level) {
  return hud_moment(where, [serial, level](cockpit_t& cockpit) { cockpit.show_valet_level(serial, level); });
}
interface_t::command_t view_facade_t::show_valet_level_by_key(where_t& where, std::int32_t valet, std::int32_t level) {
  return hud_moment(where, [valet, level](cockpit_t& cockpit) { cockpit.show_valet_level_by_key(valet, level); });
}
interface_t::command_t view_facade_t::relocate_valets(where_t& where) {
  return hud_moment(where, [](cockpit_t& cockpit) {
    cockpit.request_relocation(true);
    cockpit.finish_relocation();
  });
}

// The battle-wide marks are the floor's marker mode: the kinds the player senses light on the
// radar wherever they stand, as the turn's own marker refresh sets them once they change.
interface_t::command_t view_facade_t::battle_conditions(where_t& where, std::uint32_t marks) {
  return view_moment(where, [view = view, marks] {
    view->display_flags = static_cast<std::int32_t>(marks);
    refresh_markers_and_radar(*view, false);
  });
}
interface_t::command_t view_facade_t::radar_reveal(where_t& where, bool revealed) {
  return view_moment(where, [view = view, revealed] { reveal_radar_map(*view, revealed); });
}
// Behind the DP display the companion column and its DP block are laid out at once, so a floor
// (or a restored battle) opens with them in place instead of sliding in.
interface_t::command_t view_facade_t::gauge_follow_up(where_t& where) { return relocate_valets(where); }
std::shared_ptr<void> view_facade_t::manual_popup() { return view->cockpit_ptr->open_manual({}).lock(); }
// An enemy's status is its footer's HP and, out of danger, its status aura: the unit's status command.
interface_t::command_t view_facade_t::enemy_status(where_t& where, std::int32_t serial, const std::string&,
                                                   bool danger, double value, double max_hp) {
  return npc_status_command(where, serial, danger, value, max_hp);
}
// A warning stage is the miasma level of the same index (both read their stages from battle
// configuration 53 on); a silent stage, re-established by a restore, stands at once.
interface_t::command_t view_facade_t::show_floor_warning(where_t& where, std::int32_t stage, bool silent) {
  return set_miasma(where, stage, silent);
}

}  // namespace velkor::Interface
