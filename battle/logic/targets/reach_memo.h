#pragma once
// The reach of the AI's skill lists measured during the running turn (skill_reach_radius): every
// NPC asks it each time it weighs its skills, and the units of one kind ask it of the same list.
// The skill and range tables it reads stay as they are for a turn; the rest of what it reads of
// the unit and the game is the key.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor::battle::logic {

struct reach_memo_t {
  struct key_t {
    std::int32_t side_bits = 0;  // the unit's type bits the side and selection tests read
    std::int32_t volume = 0;
    bool widened = false;
    std::size_t companions = 0;
    friend bool operator==(const key_t&, const key_t&) = default;
  };
  struct entry_t {
    key_t key;
    std::vector<std::int32_t> skills;
    std::int32_t radius = 0;
  };
  static constexpr std::size_t kMostEntries = 32;

  // Their lists keep their room from turn to turn.
  void forget() {
    used = 0;
    next = 0;
  }

  std::size_t used = 0;
  // The entry a new key takes once all are used.
  std::size_t next = 0;
  std::vector<entry_t> entries;
};

}  // namespace velkor::battle::logic
