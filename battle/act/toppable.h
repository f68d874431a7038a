#pragma once
// What every top-level order carries about its place in the sequence: the unit it is about (or
// the units of a shared order), whether the sequence waits for it, and whether it stops the
// sequence after its subject.
#include <cstdint>
#include <vector>

namespace velkor::battle::act {

struct toppable_t {
  std::int32_t subject = 0;
  std::vector<std::int32_t> subjects;
  std::uint8_t wait = 0;
  std::uint8_t stopper = 0;
};

}  // namespace velkor::battle::act
