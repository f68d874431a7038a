// The battle view as an open menu adjusts it: the radar squeezed, a caption stack, the player's
// cell marked, a notice box that keeps the battle waiting and a line in the battle log.
#include <memory>
#include <string>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/modal_openers.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/sections/game_variables.h"
#include "vlib/log.h"

namespace velkor::battle {
namespace {

constexpr std::int32_t kSqueezedRadar = 1;
constexpr std::int32_t kNormalRadar = 2;
constexpr std::uint32_t kFloorKeyVariable = 7;
constexpr std::uint32_t kPlayerCellColour = 0xFFFFFF00u;

// The running log stays narrow while the token lives.
std::shared_ptr<const void> squeeze_token(system_t& system) {
  if (system.view) return system.view->squeeze_log();
  return nullptr;
}

// Scope guard for the squeezed view: building it squeezes, destroying it undoes that. The
// initialisers run in field order, so saved_mode has to stay declared before restore, which reads
// it. Without a view, restore is false and the token is null, so nothing is undone.
class auto_radar_t {
 public:
  explicit auto_radar_t(system_t* system)
      : system(system),
        saved_mode(system->view ? system->view->radar_mode() : 1),
        restore(saved_mode == kNormalRadar),
        token(squeeze_token(*system)) {
    if (restore && system->view) system->view->show_radar(kSqueezedRadar);
  }
  auto_radar_t(const auto_radar_t&) = delete;
  auto_radar_t& operator=(const auto_radar_t&) = delete;
  // The body runs before the fields are destroyed, so the radar is back in its saved mode before
  // the log token is let go.
  ~auto_radar_t() {
    if (restore && system->view) system->view->show_radar(saved_mode);
  }

  system_t* system;
  std::int32_t saved_mode;
  bool restore;
  std::shared_ptr<const void> token;
};

}  // namespace

std::shared_ptr<void const> io_t::squeeze_youkai() {
  // A second caller shares the live guard. A fresh one would read the already squeezed mode 1 as
  // the saved mode, and would not keep the radar squeezed once the first guard ended.
  if (std::shared_ptr<void const> live = radar_guard.lock()) return live;
  std::shared_ptr<void const> squeeze = std::make_shared<auto_radar_t>(system);
  radar_guard = squeeze;
  return squeeze;
}

bool io_t::show_caption(const string_t& text, std::shared_ptr<void> owner, bool reset) {
  if (reset) captions.clear();
  // The clearing above has already happened by now: a reset without an owner empties the stack,
  // returns false and leaves the view as it was.
  if (!owner) return false;
  while (!captions.empty() && captions.back().owner.expired()) captions.pop_back();
  // Expired entries leave only from the top, so one below a live caption waits until that one
  // goes. Empty text without reset adds nothing and brings the newest remaining caption back; with
  // reset it is stacked as an empty caption.
  if (reset || !text.empty()) captions.push_back({text, owner});
  if (system->view) {
    const string_t shown = captions.empty() ? text : captions.back().text;
    const string_t floor_name = get_floor_name(data::get_signed(kFloorKeyVariable));
    system->view->show_caption(system->view->second_driver(), floor_name, shown, owner);
  }
  return true;
}

std::shared_ptr<void> io_t::mark_player_cell() {
  const auto unit = player();
  if (!unit || !system->stratum || !system->stratum->structure) return {};
  const grid_rect_t area = unit::current_area(*unit);
  // Only the x0, z0 corner is coloured, so a unit covering several cells still gets one square.
  return system->stratum->structure->squares({{area.x0, area.z0}}, kPlayerCellColour);
}

void io_t::post_message(const string_t& text, int32_t options) {
  if (!system->view) return;
  const std::shared_ptr<void> box = system->view->notice_box(text.c_str(), options);
  if (!box) return;
  if (const std::shared_ptr<main_t> node = main.lock()) node->message_boxes.push_back(box);
}

void io_t::show_log_lines(const string_t& text) {
  if (!system->view) return;
  Interface::interface_t& view = *system->view;
  const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
  const std::shared_ptr<driver::node_t> joined = view.root().join_all();
  driver::has_push_t& where = joined ? static_cast<driver::has_push_t&>(*joined) : view.root();
  view.log_unless(where, key.low, key.high, text, {}, {});
}

int32_t io_t::open_manual(frame_t frame, int32_t) {
  const std::shared_ptr<main_t> node = main.lock();
  if (!node) return refused;
  // The frame is the menu's; the manual takes its own copy to leave the command wait with.
  inputter::state_t state = frame != nullptr ? *frame : inputter::state_t{};
  battle::open_manual(*node, state);
  return scheduled;
}

}  // namespace velkor::battle
