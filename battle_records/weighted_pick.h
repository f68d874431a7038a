#pragma once
// The weighted pick with a memory of earlier choices: a light choice that repeats the last one
// may be drawn again among the others, and a dominant new choice may give way to the last one,
// by how many choices back the other tags were last made. A boss's use-rate roll goes through it.
#include <cstdint>
#include <map>
#include <vector>

#include "vlib/random/xorshift.h"

namespace velkor::battle {

struct weighted_tag_t {
  double weight = 0.0;
  std::uint8_t tag = 0;
};

// One chooser's memory of its choices.
struct choice_memory_t {
  std::uint8_t last_tag = 0;
  // How many times in a row the last tag was chosen; 0 before the first choice.
  std::int32_t streak = 0;
  // The process-wide choice stamp when the history was last cleared.
  std::int32_t stamp = 0;
  std::int32_t count = 0;
  // Tag -> the count at which it was last chosen.
  std::map<std::uint8_t, std::int32_t> history;
};

// The process-wide choice stamp; raising it makes every memory forget its history at its next
// choice. Raised whenever a battle system is made.
std::int32_t choice_stamp();
void raise_choice_stamp();

// Records a choice and answers its tag.
std::uint8_t remember(choice_memory_t& memory, std::uint8_t tag);

// Draws one tag; `entries` is filtered and reordered. No positive weight: `default_tag`, nothing
// recorded. With two or more positive entries the generator moves exactly one step, the draws
// come from a copy of it.
std::uint8_t pick(choice_memory_t& memory, Xorshift::xorshift_t<64>& generator,
                  std::vector<weighted_tag_t>& entries, std::uint8_t default_tag);

}  // namespace velkor::battle
