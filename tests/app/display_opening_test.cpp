// The start-up's display: a display that SDL gave up on once is opened on a later attempt, as
// on a busy machine; one that never opens is given up after a few attempts with its reason.
#include "app/startup/display_opening.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock/clock.h"

namespace {

TEST(DisplayOpening, AFewAttemptsAreMadeAFifthOfASecondApart) {
  struct Case {
    const char* what;
    int failures;  // attempts that fail before one opens the display
    bool opened;
    int attempts;
  };
  const Case cases[] = {
      {"opened at once", 0, true, 1},
      {"given up on once, then opened", 1, true, 2},
      {"opened at the last attempt", 4, true, 5},
      {"never opened", 100, false, 5},
  };
  for (const Case& c : cases) {
    platform::clock::ManualSource clock;
    const platform::clock::ScopedSource scoped(&clock);
    int attempts = 0;
    std::string reason;
    const bool opened = OpenDisplay(&reason, [&](std::string* why) {
      ++attempts;
      if (attempts <= c.failures) {
        *why = "attempt " + std::to_string(attempts) + " failed";
        return false;
      }
      return true;
    });
    EXPECT_EQ(opened, c.opened) << c.what;
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(clock.milliseconds(), static_cast<uint32_t>(200 * (c.attempts - 1))) << c.what;
    if (!c.opened) { EXPECT_EQ(reason, "attempt 5 failed") << c.what; }
  }
}

}  // namespace
