// The execute steps of the speech, effect, footer and screen-state orders: each pushes one
// command (or none) behind the node it starts from and answers that node.
#include <memory>
#include <vector>

#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/order_delay.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {
namespace {

constexpr std::int32_t kReplayRememberedMusic = 2;

}  // namespace

// Keeps the order of the sources. No sources give an empty list, not a null one.
std::shared_ptr<speak_t::lines_t> speak_t::lines_of(const std::vector<unit::object_t::effect_source_t>& sources) {
  auto lines = std::make_shared<lines_t>();
  lines->reserve(sources.size());
  for (const unit::object_t::effect_source_t& source : sources)
    lines->push_back(sound::voice_t{source.source_id, source.zero, source.kind});
  return lines;
}

// The list stays shared with the order, so a change before the command is reached is spoken; null
// speaks nothing.
toppable_t::node_ptr speak_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->se_speak(previous, lines, {});
  return node_of(previous);
}

toppable_t::node_ptr se_speak_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  if (sound) iface->sound(previous, sound->c_str());
  // The voices are copied into a list of their own, so unlike speak_t a later change to the order
  // does not reach the command. Sound and voices both start from `previous`, and neither waits for
  // the other.
  if (!voices.empty()) iface->se_speak(previous, std::make_shared<std::vector<sound::voice_t>>(voices), {});
  return node_of(previous);
}

toppable_t::node_ptr singly_od::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  node_ptr wait;
  // Only the effect is put behind the delay; the node answered is still the starting one, so the
  // next order does not wait for it.
  iface->play_effect(behind_delay(*iface, previous, delay, wait), effect, first, serial, second);
  return node_of(previous);
}

toppable_t::node_ptr footer_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // A missing text still pushes the command, with an empty string.
  iface->footer_text(previous, target, text ? *text : std::string());
  return node_of(previous);
}

toppable_t::node_ptr show_alert_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show_alert(previous, shown);
  return node_of(previous);
}

toppable_t::node_ptr show_anacoustic_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show_anacoustic(previous, shown);
  return node_of(previous);
}

toppable_t::node_ptr restore_the_world_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // Only the music is commanded here. The stop itself hangs on the holder that the_world_so stores
  // in the battle's conditions, and this step does not touch it.
  iface->control_music(previous, kReplayRememberedMusic);
  return node_of(previous);
}

toppable_t::node_ptr show_loss_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // A nonzero `hide` passes true, the same value show_loss_so passes to show the loss state; 0
  // takes it away.
  iface->show_loss(previous, hide != 0, false);
  return node_of(previous);
}

toppable_t::node_ptr show_dark_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // Level 0 takes the same path as any other level, so ending the darkness is left to the view.
  iface->show_dark(previous, level, key);
  return node_of(previous);
}

}  // namespace velkor::battle::act
