// The HUD's moment commands: until the cockpit exists they are recorded as the recording view
// records them, and the battle log's lines go to the program log.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::add_valet_cockpit(where_t& where, std::int32_t serial, std::int32_t info_id,
                                                        std::int32_t level, double hp, double max_hp,
                                                        std::uint32_t order, bool late) {
  return hud_.add_valet_cockpit(where, serial, info_id, level, hp, max_hp, order, late);
}
void view_facade_t::setup_player_panel(std::int32_t info_id, std::int32_t level, std::int32_t best_level,
                                       std::int32_t experience, const std::vector<double>& current,
                                       const std::vector<double>& maxima, std::uint32_t mode_word) {
  hud_.setup_player_panel(info_id, level, best_level, experience, current, maxima, mode_word);
}
interface_t::command_t view_facade_t::battle_conditions(where_t& where, std::uint32_t marks) {
  return hud_.battle_conditions(where, marks);
}
interface_t::command_t view_facade_t::radar_reveal(where_t& where, bool revealed) {
  return hud_.radar_reveal(where, revealed);
}
interface_t::command_t view_facade_t::mp_display(where_t& where, std::int32_t mp) { return hud_.mp_display(where, mp); }
interface_t::command_t view_facade_t::raise_mp(where_t& where, std::int32_t amount) {
  return hud_.raise_mp(where, amount);
}
interface_t::command_t view_facade_t::dp_display(where_t& where, std::int32_t dp, std::int32_t value) {
  return hud_.dp_display(where, dp, value);
}
interface_t::command_t view_facade_t::gauge_follow_up(where_t& where) { return hud_.gauge_follow_up(where); }
interface_t::command_t view_facade_t::floor_caption(where_t& where, const std::string& name, std::weak_ptr<void> hold) {
  return hud_.floor_caption(where, name, std::move(hold));
}
interface_t::command_t view_facade_t::alert_indicator(where_t& where, std::int32_t value) {
  return hud_.alert_indicator(where, value);
}
interface_t::command_t view_facade_t::anacoustic_indicator(where_t& where, std::int32_t value) {
  return hud_.anacoustic_indicator(where, value);
}
interface_t::command_t view_facade_t::log_unless(where_t& where, std::int64_t serial, const std::string& text,
                                                 std::weak_ptr<void> owner, std::shared_ptr<bool> cancel) {
  return hud_.log_unless(where, serial, text, std::move(owner), std::move(cancel));
}
void view_facade_t::show_radar(std::int32_t type) { hud_.show_radar(type); }
std::int32_t view_facade_t::radar_mode() { return hud_.radar_mode(); }
void view_facade_t::squeeze_panel() { hud_.squeeze_panel(); }
interface_t::command_t view_facade_t::menu_caption(where_t& where, const std::string& floor_name,
                                                   const std::string& text, std::weak_ptr<void> owner) {
  return hud_.menu_caption(where, floor_name, text, std::move(owner));
}
std::shared_ptr<void> view_facade_t::notice_box(const std::string& text, std::int32_t options) {
  return hud_.notice_box(text, options);
}
std::shared_ptr<void> view_facade_t::manual_popup() { return hud_.manual_popup(); }
std::shared_ptr<void> view_facade_t::log_history_popup(std::int32_t scroll) { return hud_.log_history_popup(scroll); }
interface_t::command_t view_facade_t::show_pc_hp(where_t& where, double shown_hp, double max_hp, std::int32_t flag) {
  return hud_.show_pc_hp(where, shown_hp, max_hp, flag);
}
interface_t::command_t view_facade_t::show_tp(where_t& where, std::int32_t serial, std::int32_t tp, std::int32_t max_tp,
                                              std::int32_t zero) {
  return hud_.show_tp(where, serial, tp, max_tp, zero);
}
interface_t::command_t view_facade_t::enemy_status(where_t& where, std::int32_t serial, const std::string& name,
                                                   bool danger, double value, double max_hp) {
  return hud_.enemy_status(where, serial, name, danger, value, max_hp);
}
interface_t::command_t view_facade_t::log(where_t& where, const std::string& text, std::uint64_t counter) {
  return hud_.log(where, text, counter);
}
interface_t::command_t view_facade_t::show_floor_warning(where_t& where, std::int32_t stage, bool silent) {
  return hud_.show_floor_warning(where, stage, silent);
}
interface_t::command_t view_facade_t::mp_drawer(where_t& where, std::int32_t shown, std::int32_t maximum, bool flag) {
  return hud_.mp_drawer(where, shown, maximum, flag);
}

}  // namespace velkor::Interface
