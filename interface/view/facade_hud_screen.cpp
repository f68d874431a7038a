// HUD commands over the whole screen and the field: captions, overlays, pop-ups and the view
// state the floor markers and the radar read.
#include "battle/core/system.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/gauge_rules.h"
#include "interface/state/prewarm_effects.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

// Screen and field requests are wrapped in small lambdas: hud_moment hands its lambda the cockpit,
// view_moment runs one that captures what it needs. Arguments are copied or moved into the lambda
// because it outlives the call. State that can change meanwhile, such as the current battle or a
// unit's actor, is looked up inside the lambda. The marker mode is kept in the view's
// display_flags, which battle_conditions also writes, so the later of the two commands wins.
interface_t::command_t view_facade_t::show_caption(where_t& where, const basic_string_t<char>& text,
                                                   std::shared_ptr<const void> holder, bool wide) {
  return hud_moment(where, [text, holder = std::move(holder), wide](cockpit_t& cockpit) {
    cockpit.caption(text, {}, holder, wide ? 1 : 0);
  });
}
interface_t::command_t view_facade_t::show_caption(where_t& where, const basic_string_t<char>& text,
                                                   const basic_string_t<char>& sub_text,
                                                   std::shared_ptr<const void> holder) {
  // This overload has no wide switch: it passes 1, the value the other overload passes when wide
  // is true. The captured holder stays alive at least as long as the lambda does.
  return hud_moment(where, [text, sub_text, holder = std::move(holder)](cockpit_t& cockpit) {
    cockpit.caption(text, sub_text, holder, 1);
  });
}
interface_t::command_t view_facade_t::show_scope(where_t& where, std::int32_t size, std::weak_ptr<void> holder,
                                                 bool mode) {
  // The holder is captured weakly, so a queued command does not keep it alive; it may already have
  // expired when the cockpit receives it.
  return hud_moment(where, [size, holder = std::move(holder), mode](cockpit_t& cockpit) {
    cockpit.scope(size, holder, mode);
  });
}
interface_t::command_t view_facade_t::show_loss(where_t& where, bool hide, bool immediate) {
  return hud_moment(where, [hide, immediate](cockpit_t& cockpit) { cockpit.show_loss(hide, immediate); });
}
interface_t::command_t view_facade_t::show_dark(where_t& where, float level, std::int32_t key) {
  // The cockpit takes the key first and the level second, the reverse of this command's own order.
  return hud_moment(where, [level, key](cockpit_t& cockpit) { cockpit.show_dark(key, level); });
}
interface_t::command_t view_facade_t::show_alert(where_t& where, bool on) {
  return hud_moment(where, [on](cockpit_t& cockpit) { cockpit.show_alert(on); });
}
interface_t::command_t view_facade_t::show_anacoustic(where_t& where, bool on) {
  return hud_moment(where, [on](cockpit_t& cockpit) { cockpit.show_anacoustic(on); });
}
interface_t::command_t view_facade_t::set_miasma(where_t& where, std::int32_t level, bool immediate) {
  return hud_moment(where, [level, immediate](cockpit_t& cockpit) { cockpit.set_miasma(level, immediate); });
}

interface_t::command_t view_facade_t::pop_exclamation(where_t& where, horizontal_t<int> cell) {
  return hud_moment(where, [cell](cockpit_t& cockpit) { cockpit.pop_exclamation(cell); });
}
interface_t::command_t view_facade_t::pop_item(where_t& where, std::int32_t item, horizontal_t<int> cell,
                                               std::int32_t kind) {
  return hud_moment(where, [item, cell, kind](cockpit_t& cockpit) { cockpit.pop_item(item, cell, kind); });
}
interface_t::command_t view_facade_t::pop_mark(where_t& where, horizontal_t<int> position) {
  return hud_moment(where, [position](cockpit_t& cockpit) { cockpit.pop_image(kPlainMarkImage, position); });
}
interface_t::command_t view_facade_t::pop_kind_mark(where_t& where, std::int32_t id, horizontal_t<int> position) {
  // The image is worked out from the id when the command runs, while pop_mark uses one fixed
  // image.
  return hud_moment(where, [id, position](cockpit_t& cockpit) { cockpit.pop_image(kind_mark_image(id), position); });
}
interface_t::command_t view_facade_t::pop_shape(where_t& where, std::int32_t race, horizontal_t<int> position) {
  return hud_moment(where, [race, position](cockpit_t& cockpit) { cockpit.pop_shape(race, position); });
}

interface_t::command_t view_facade_t::set_marker_mode(where_t& where, std::int32_t mode) {
  // Only the stored mode changes here. Unlike battle_conditions, this does not refresh the markers
  // and the radar, so a caller that needs them redrawn at once has to arrange it.
  return view_moment(where, [view = view, mode] { view->display_flags = mode; });
}
interface_t::command_t view_facade_t::touch_radar(where_t& where, std::vector<std::uint32_t> cells) {
  return view_moment(where, [view = view, cells = std::move(cells)] {
    battle::system_t* battle = view->display;
    // The battle, its floor or the floor's structure may be absent by the time the command runs;
    // the cells are then dropped without effect.
    if (battle == nullptr || !battle->stratum || !battle->stratum->structure) return;
    std::vector<stratum::grid_no> tiles;
    tiles.reserve(cells.size());
    for (const std::uint32_t cell : cells) tiles.push_back(static_cast<stratum::grid_no>(cell));
    battle->stratum->structure->mark_in_view(tiles);
  });
}
interface_t::command_t view_facade_t::take_along(where_t& where, std::int32_t unit, std::shared_ptr<const void> held) {
  return view_moment(where, [view = view, unit, held = std::move(held)] {
    // Without an object to hold there is nothing to tie the inversion to, so the actor is not even
    // looked up. A unit that has no actor at this point is skipped as well.
    if (!held) return;
    if (const std::shared_ptr<actor_t> actor = view->find_actor(unit)) actor->invert(held, false);
  });
}
interface_t::command_t view_facade_t::settle_effects(where_t& where) {
  return view_moment(where, [] { prewarm_effects(); });
}

}  // namespace velkor::Interface
