#pragma once
// The move a computer-controlled unit makes in its turn, which its skill routine asks whether
// the unit may still act and which skills remain, and which turns into the shared warping of
// the use once the unit moved.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/floor/presentation_helpers.h"

namespace velkor::data {
struct reserves_t;
}
namespace velkor::info {
struct skillinf_t;
}

namespace velkor::battle::logic {

// A usable skill of the NPC skill routine: the skill id (0 = none) and whatever it carries.
struct usable_skill_t {
  std::int32_t id = 0;
  const info::skillinf_t* record = nullptr;
};

// A record the unit may still use after moving: byte 84 bit 5 set and byte 81 bit 1 clear.
bool is_move_permitted(const info::skillinf_t& record);

class _warpable_t {
 public:
  virtual ~_warpable_t() = default;
};

class warpable_t : public warp_locate_t, public stratum::both_edge_t<grid_point_t>, public _warpable_t {
 public:
  warpable_t();
  // Moves the mover to the point at once (the edges are the caller's business).
  void place(grid_point_t point, std::int32_t facing) override;

  // The shared move of the use: the one still alive, else a new one with the mover placed on
  // the start edge.
  std::shared_ptr<warping_t> make_warping();
  std::shared_ptr<warping_t> warping_if_moved();
  bool may_use_skill(const unit::unit_t& unit, const info::skillinf_t& record) const;
  void filter_move_skills(const unit::unit_t& unit, std::vector<usable_skill_t>& skills) const;
  bool may_act(unit::unit_t& unit) const;

  data::reserves_t* reserves;
  std::weak_ptr<unit::unit_t> followed;
  std::weak_ptr<unit::unit_t> mover;
  std::weak_ptr<warping_t> warping;
  bool free = true;
  bool moved = false;
};

}  // namespace velkor::battle::logic
