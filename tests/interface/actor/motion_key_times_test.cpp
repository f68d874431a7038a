// The times an action reads of its user's motion: an attack that ends in a held stand must still
// let the action close, or the battle waits for ever.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "interface/actor/motion_key_times.h"
#include "puppet/motion/motion_compiler.h"
#include "tests/puppet/motion/motion_fixture.h"

namespace {

using namespace puppet_test;

TEST(MotionKeyTimes, TheMotionEndsWhereItsEndlessLastPartBegins) {
  struct Case {
    const char* name;
    std::vector<anime_part_t> parts;
    double end;
  };
  const Case cases[] = {
      {"one counted swing ends after it", {repeat_part("SWING", 1)}, 0.5},
      {"a wait and two swings", {wait_part(0.3), repeat_part("SWING", 2)}, 1.3},
      {"a swing then a held stand ends when the stand begins", {repeat_part("SWING", 1), motion_part("STAND")}, 0.5},
      {"a held stand alone ends at once", {motion_part("STAND")}, 0.0},
      {"an endless wait first ends at once", {wait_part(std::numeric_limits<double>::infinity()), wait_part(0.1)},
       0.0},
      {"no parts", {}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording_holder_t holder({{"SWING", 0.5}, {"STAND", 2.0}});
    const auto motion = motion_of(c.parts);
    motion->source->L = 0.2;
    motion->source->H = 0.4;
    motion->source->D = 0.45;
    compile_motion(*motion, &holder);
    const std::array<double, 5> times = velkor::Interface::motion_key_times(*motion);
    EXPECT_EQ(times, (std::array<double, 5>{0.2, 0.4, 0.45, c.end, c.end}));
  }
}

}  // namespace
