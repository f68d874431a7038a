// The toplevel listeners: order, one call per notification, and the menu result.
#include "scene/toplevel/toplevel_listeners.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Handed to the list as the user pointer, so it must stay alive until it is removed again.
struct Listener {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> during;
};

// Writes one line per call, such as "b close changed 7", and then runs the hook. The line is
// therefore in the log before the hook can change the list.
void Record(bool opening, bool game_changed, void* user, int32_t result) {
  auto* listener = static_cast<Listener*>(user);
  listener->log->push_back(listener->name + (opening ? " open" : " close") + (game_changed ? " changed" : "") +
                           " " + std::to_string(result));
  if (listener->during) listener->during();
}

// Opening hands 0 to both and leaves menu_result at 7. Closing starts at the back, so b receives
// the 7; the result is then spent, and a gets 0.
TEST(ToplevelListeners, OpeningFrontToBackClosingBackToFrontWithTheResultForTheFirstOnly) {
  std::vector<std::string> log;
  Listener a{"a", &log, {}}, b{"b", &log, {}};
  AddToplevelListener(Record, &a);
  AddToplevelListener(Record, &b);
  menu_result = 7;
  NotifyToplevelListeners(true, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a open 0", "b open 0"}));
  EXPECT_EQ(menu_result, 7);
  log.clear();
  NotifyToplevelListeners(false, true);
  EXPECT_EQ(log, (std::vector<std::string>{"b close changed 7", "a close changed 0"}));
  EXPECT_EQ(menu_result, 0);
  // An entry is identified by function and user pointer together, and removing it a second time
  // returns false. The list outlives this test while a and b do not, so they have to be taken out.
  EXPECT_TRUE(RemoveToplevelListener(Record, &a));
  EXPECT_TRUE(RemoveToplevelListener(Record, &b));
  EXPECT_FALSE(RemoveToplevelListener(Record, &b));
}

TEST(ToplevelListeners, ListChangesDuringANotificationCallEveryEntryOnce) {
  std::vector<std::string> log;
  Listener a{"a", &log, {}}, b{"b", &log, {}}, c{"c", &log, {}}, late{"late", &log, {}};
  // While it is being called, b takes itself out and appends late. The entry after b must not be
  // skipped, and late is still reached in the same pass. In the second pass b is gone, so its hook
  // does not add late again.
  b.during = [&] {
    RemoveToplevelListener(Record, &b);
    AddToplevelListener(Record, &late);
  };
  AddToplevelListener(Record, &a);
  AddToplevelListener(Record, &b);
  AddToplevelListener(Record, &c);
  NotifyToplevelListeners(true, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a open 0", "b open 0", "c open 0", "late open 0"}));
  log.clear();
  NotifyToplevelListeners(true, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a open 0", "c open 0", "late open 0"}));
  for (Listener* l : {&a, &c, &late}) RemoveToplevelListener(Record, l);
  log.clear();
  NotifyToplevelListeners(true, false);
  EXPECT_TRUE(log.empty());
}

// A body held by a static made before the list unregisters while exit() destroys statics.
TEST(ToplevelListeners, AListenerRemovedDuringExitFindsTheListStillThere) {
  // The flag is global to the test program, so the old value is kept and put back afterwards. In
  // the threadsafe style the child process runs the test binary afresh, so its statics are built
  // anew.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct holder_t {
          // Statics are destroyed in reverse order of construction. The holder is made before the
          // first listener is added, so its destructor runs after that of any static first built
          // by adding one. A crash here would change the exit code from 3.
          ~holder_t() { RemoveToplevelListener(Record, nullptr); }
        };
        static holder_t holder;
        AddToplevelListener(Record, nullptr);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
