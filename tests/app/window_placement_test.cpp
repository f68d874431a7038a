/*
 * Checks the arithmetic that places a window, using screen and monitor sizes passed in as numbers,
 * so no window is needed. The first test covers the preferred position, and the other three cover
 * clamps that differ in which edge wins when the window does not fit. Most cases sit in tables
 * whose names are added to the failure trace.
 */
#include "app/window/window_placement.h"

#include <gtest/gtest.h>

using platform::win::POINT;
using platform::win::RECT;

namespace {

struct Expect {
  int x;
  int y;
};

void ExpectAt(POINT at, Expect expected) {
  EXPECT_EQ(at.x, expected.x);
  EXPECT_EQ(at.y, expected.y);
}

}  // namespace

TEST(WindowPlacement, CentredUnlessACornerIsStored) {
  ExpectAt(PreferredWindowPosition(1920, 1080, 1280, 720, {}), {320, 180});
  // Half the spare space is used on each side, rounded to whole pixels: (1025 - 1024) / 2 gives 0.
  // A window that is too large goes negative: (800 - 1280) / 2 = -240.
  ExpectAt(PreferredWindowPosition(1025, 769, 1024, 768, {}), {0, 0});
  ExpectAt(PreferredWindowPosition(800, 600, 1280, 720, {}), {-240, -60});  // larger than the screen
  // A stored corner is returned as it is, even far off the screen; clamping is a separate step.
  ExpectAt(PreferredWindowPosition(1920, 1080, 1280, 720, {true, -5000, 7000}), {-5000, 7000});
}

TEST(WindowPlacement, NewWindowsAreClampedIntoTheMonitorRightEdgeLast) {
  const RECT monitor{0, 0, 1920, 1080};
  const RECT second{1920, 0, 3840, 1080};
  struct Case {
    const char* name;
    POINT at;
    int width, height;
    RECT monitor;
    Expect expected;
  };
  // The furthest x is the right edge minus the width: 1920 - 1280 = 640. For a width of 2000 that
  // is -80, and it stands because the right edge is applied last.
  const Case cases[] = {
      {"inside", {100, 50}, 1280, 720, monitor, {100, 50}},
      {"far left and above", {-5000, -5000}, 1280, 720, monitor, {0, 0}},
      {"far right and below", {9000, 9000}, 1280, 720, monitor, {640, 360}},
      {"wider than the monitor: the right edge wins", {10, 10}, 2000, 1200, monitor, {-80, -120}},
      {"on the second monitor", {100, 100}, 1280, 720, second, {1920, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAt(ClampNewWindow(c.at, c.width, c.height, c.monitor), c.expected);
  }
}

TEST(WindowPlacement, WindowedModeClampsIntoTheScreenAndZeroWins) {
  struct Case {
    const char* name;
    POINT at;
    int width, height;
    Expect expected;
  };
  // Here zero is applied last: 1920 - 2560 = -640 is raised to 0, so the top left corner stays
  // visible.
  const Case cases[] = {
      {"inside", {100, 50}, 1280, 720, {100, 50}},
      {"negative", {-300, -1}, 1280, 720, {0, 0}},
      {"past the right and bottom", {5000, 5000}, 1280, 720, {640, 360}},
      {"wider and taller than the screen", {50, 50}, 2560, 1440, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAt(ClampWindowedMode(c.at, c.width, c.height, 1920, 1080), c.expected);
  }
}

TEST(WindowPlacement, RestoredWindowsStartAtTheMonitorEdgeWhenTheyDoNotFit) {
  const RECT monitor{-1920, 0, 0, 1080};  // a monitor left of the primary one
  struct Case {
    const char* name;
    POINT at;
    int width, height;
    Expect expected;
  };
  // The right edge is at 0, so the furthest x is 0 - 1280 = -1280. A width of 2000 gives -2000,
  // which the left edge then raises to -1920.
  const Case cases[] = {
      {"inside", {-1800, 100}, 1280, 720, {-1800, 100}},
      {"left of the monitor", {-9000, 100}, 1280, 720, {-1920, 100}},
      {"right of the monitor", {500, 900}, 1280, 720, {-1280, 360}},
      {"wider than the monitor: the left edge wins", {-1000, 10}, 2000, 1200, {-1920, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAt(ClampRestoredWindow(c.at, c.width, c.height, monitor), c.expected);
  }
}
