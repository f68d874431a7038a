#pragma once
// The companion sheet of the description balloon: name, resistances, youkon, youriki, level,
// statistics and skills, optionally previewing a planned change in colour, and the companion's
// figure. The menus reach it through fixed option bundles.
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "camp/panel/balloon_viewer.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class system_t;

struct valet_sheet_options_t {
  struct youkon_preview_t {
    std::optional<std::array<int32_t, 4>> deltas;
    int32_t last_step_index = 0;  // 1 to 3; any other value: none
    int32_t last_step_amount = 0;
    bool no_current_youkon = false;
  };
  struct youriki_preview_t {
    int32_t rank_delta = 0;   // added to the youriki rank
    int32_t value_delta = 0;  // taken from the shown youriki value
  };

  int32_t race = 0;
  int32_t shown_level = -2;  // above 0: the level row shows it
  std::optional<int32_t> level_delta;
  int32_t shortcut_level = 0;
  bool figure = false;
  std::optional<youkon_preview_t> youkon;
  std::optional<youriki_preview_t> youriki;
  int32_t rule = 0;  // 1 under the level, 2 under the youkon, 3 under the youriki
};

// Null without a companion record. The figure needs the camp system (null: no figure).
std::shared_ptr<void> describe_valet(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                     const valet_sheet_options_t& options);

// The build-up menus' open flags, newest last: while the newest live one is set, the sheet shows
// the companion as its stored experience leaves it.
std::list<std::weak_ptr<bool>>& open_buildup_flags();

// The sheet through the build-up flag: shown level and record as the flag asks.
std::shared_ptr<void> describe_valet_shown(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                           valet_sheet_options_t options);

// The bundles the menus call.
std::shared_ptr<void> describe_valet_plain(balloon_viewer_t& viewer, data::io_t& io, system_t* system, int32_t race,
                                           int32_t rule);
std::shared_ptr<void> describe_valet_bare(balloon_viewer_t& viewer, data::io_t& io, int32_t race);
std::shared_ptr<void> describe_valet_shortcut(balloon_viewer_t& viewer, data::io_t& io, system_t* system, int32_t race,
                                              int32_t shortcut_level);
std::shared_ptr<void> describe_valet_level_step(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                int32_t race, int32_t level_delta, int32_t rule);
std::shared_ptr<void> describe_valet_youriki_rank(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                  int32_t race, int32_t rank_delta, int32_t rule);
std::shared_ptr<void> describe_valet_youkon_step(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                 int32_t race, const std::array<int32_t, 4>& deltas,
                                                 int32_t last_step_index, int32_t last_step_amount);
std::shared_ptr<void> describe_valet_youkon_total(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                  int32_t race, const std::array<int32_t, 4>& deltas, int32_t rule);

}  // namespace velkor::camp
