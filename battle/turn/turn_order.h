#pragma once
// The order in which the companions, and the enemies, of one schedule entry act. Each sort has
// its own memo of the per-unit tests (the enemies' in the facts it takes of each place), so a unit
// is tested once per sort; the sorts are stable.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle

namespace velkor::battle::turn {

using candidates_t = std::pmr::vector<std::weak_ptr<unit::unit_t>>;

// A unit that is gone: released (null), or below 1.0 HP.
bool is_gone(const std::shared_ptr<unit::unit_t>& unit);
bool is_gone(const unit::unit_t* unit);

class companion_order_t {
 public:
  companion_order_t(system_t& system, const unit::unit_t* player);
  // True when `a` acts before `b`.
  bool operator()(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);
  // The same of the units the two references lock to (null when released).
  bool before(const unit::unit_t* a, const unit::unit_t* b);

 private:
  // Stands on the player's cell without being the player, or shares its corner cell with another unit.
  bool crowded(const unit::unit_t& unit);

  system_t& system_;
  const unit::unit_t* player_;
  std::pmr::map<const unit::unit_t*, bool> crowded_;
};

class enemy_order_t {
 public:
  enemy_order_t(system_t& system, const unit::unit_t* player);
  bool operator()(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);
  bool before(const unit::unit_t* a, const unit::unit_t* b);
  // The facts the comparisons read of each unit, taken once for a sort of `units`; then
  // before_at compares the units at two of their places as `before` compares the units.
  void take_facts(std::span<const unit::unit_t* const> units);
  bool before_at(std::size_t a, std::size_t b);

 private:
  // What a comparison reads of one unit; the score only when two touching units ask for it, and
  // then kept for the rest of the sort (nothing moves during one).
  struct facts_t {
    const unit::unit_t* unit = nullptr;
    bool gone = true;
    std::uint8_t side_b = 0;
    std::int32_t size = 0;
    std::int32_t room = -1;
    std::int64_t distance = 0;
    std::int32_t score = -1;
    // The area as the sort found it, and the squared distance to the nearest other companion-side
    // unit, read on the first comparison that needs it (-1 till then).
    grid_rect_t area{0, 0, 0, 0};
    std::int64_t nearest = -1;
  };
  facts_t facts_of(const unit::unit_t* unit) const;
  // 1 when the unit threatens the player from where it stands or has a foe in its scope.
  std::int32_t score(const unit::unit_t& unit) const;
  std::int32_t score_of(facts_t& facts);
  // The squared corner distance from the unit to the nearest other unit of the companion walk;
  // the walk's units are taken on the first call, and stay for the sort.
  std::int64_t nearest_of(const unit::unit_t& unit);
  // -1 a first, 1 b first, 0 undecided.
  std::int32_t compare(facts_t& a, facts_t& b);

  system_t& system_;
  const unit::unit_t* player_;
  std::int32_t player_room_ = -1;
  std::pmr::vector<facts_t> facts_;
  std::pmr::vector<const unit::unit_t*> walked_;
  bool walk_taken_ = false;
};

void sort_companions(system_t& system, const unit::unit_t* player, candidates_t& candidates);
void sort_enemies(system_t& system, const unit::unit_t* player, candidates_t& candidates);

// Two one-cell areas touch when both coordinate differences are at most 1; other areas when one
// grown by a cell overlaps the other.
bool areas_touch(const unit::unit_t& a, const unit::unit_t& b);
// The same for two areas.
inline bool rects_touch(const grid_rect_t& ra, const grid_rect_t& rb) {
  if (ra.x1 - ra.x0 == 1 && ra.z1 - ra.z0 == 1 && rb.x1 - rb.x0 == 1 && rb.z1 - rb.z0 == 1) {
    const std::int32_t dx = ra.x0 - rb.x0;
    const std::int32_t dz = ra.z0 - rb.z0;
    return (dx < 0 ? -dx : dx) <= 1 && (dz < 0 ? -dz : dz) <= 1;
  }
  const grid_rect_t grown{ra.x0 - 1, ra.z0 - 1, ra.x1 + 1, ra.z1 + 1};
  return grown.x0 < rb.x1 && rb.x0 < grown.x1 && grown.z0 < rb.z1 && rb.z0 < grown.z1;
}

}  // namespace velkor::battle::turn
