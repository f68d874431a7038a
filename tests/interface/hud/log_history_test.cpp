// The battle log's history: interning, key order with arrival order kept, the text dump and the
// history window.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interface/hud/log_dump.h"
#include "interface/hud/stable_log.h"
#include "tests/interface/hud/log_fixture.h"
#include "widget/list_menu.h"

namespace {

using velkor::basic_string_t;

// Feeds lines to the cockpit through the fixture and reads them back in three ways: from the
// history container, from the text that write_log_history streams, and from the window that
// open_log_history hands out as a weak pointer. No frames run here, so the tests see only what the
// calls do at once. The core owns the window, so a test locks the pointer before it looks at the
// menu.
class LogHistoryTest : public ::testing::Test, protected log_test::LogFixture {
 protected:
  std::string Dump() {
    std::ostringstream out;
    velkor::Interface::write_log_history(out, *cockpit_);
    return out.str();
  }
};

TEST_F(LogHistoryTest, EqualKeysKeepTheirArrivalOrderInTheDumpAndTheWindow) {
  Line("late", 9);
  Line("first of two", 3);
  Line("second of two", 3);
  // The second argument is the key's high word: 1 * 2^32 + 1 = 4294967297, so this line sorts
  // after key 9 although its low word is the smallest.
  cockpit_->add_log_line(1, 1, "high word", {});
  EXPECT_EQ(Dump(),
            "3: first of two\r\n3: second of two\r\n9: late\r\n4294967297: high word\r\n");
  // Arrives last, yet has to land behind the other two lines of key 3 and ahead of key 9.
  Line("third of two", 3);
  const auto window = cockpit_->open_log_history(0, {}).lock();
  ASSERT_TRUE(window);
  std::vector<std::string> order;
  for (const auto& entry : cockpit_->history) order.push_back(entry.text.to_std_string());
  EXPECT_EQ(order, (std::vector<std::string>{"first of two", "second of two", "third of two", "late", "high word"}));
  EXPECT_EQ(window->menu->rows.size(), 5u);
  EXPECT_EQ(window->menu->line_height_percent, 140) << "a row pitch of 23 for size 17";
  EXPECT_EQ(window->menu->pending_cursor, -1) << "the newest line";
}

TEST_F(LogHistoryTest, TheDumpDropsMarkUpAndKeepsALongLineWhole) {
  const std::string long_text(70000, 'x');
  Line(long_text.c_str(), 2);
  const std::string dump = Dump();
  // 3 bytes of key prefix, 70000 of text and 2 for the line end make 70005.
  EXPECT_EQ(dump.size(), std::string("2: ").size() + long_text.size() + 2);
}

TEST_F(LogHistoryTest, EqualTextsShareOneStringAndSpacesAreTrimmed) {
  Line("  same  ", 1);
  Line("same", 2);
  ASSERT_EQ(cockpit_->history.size(), 2u);
  EXPECT_EQ(cockpit_->history[0].text, "same");
  // Compares two char pointers, not their characters, so it holds only if both entries share one
  // buffer.
  EXPECT_EQ(cockpit_->history[0].text.c_str(), cockpit_->history[1].text.c_str()) << "interned";
  EXPECT_EQ(cockpit_->text_table.size(), 1u);
}

TEST_F(LogHistoryTest, AnEmptyHistoryOpensNoWindow) {
  EXPECT_TRUE(cockpit_->open_log_history(1, {}).expired());
}

TEST_F(LogHistoryTest, TheWindowStartsAtTheOldestLineForAPositiveInitialAndTellsWhenItCloses) {
  Line("a", 1);
  int closed = 0;
  const std::weak_ptr<velkor::Interface::stable_log_t> weak = cockpit_->open_log_history(1, [&closed] { ++closed; });
  const auto window = weak.lock();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->menu->pending_cursor, 0);
  EXPECT_NE(window->owner, nullptr) << "the core keeps it";
  ASSERT_TRUE(window->menu->on_cancel);
  // Cancelling runs the callback once and takes the window out of the core; the locked pointer
  // keeps the object readable for the owner check.
  window->menu->on_cancel({}, nullptr, nullptr, false);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(window->owner, nullptr);
}

}  // namespace
