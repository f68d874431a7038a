// The view hands the battle log's history to a stream from its cockpit, in key order.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/interface/view/view_fixture.h"
#include "vlib/text/basic_string.h"

namespace {

// Queues log lines through the view and compares the history it writes to a stream, first empty
// and then sorted by key, whatever order the lines were added in.
class LogHistoryViewTest : public view_test::ViewFixture {};

TEST_F(LogHistoryViewTest, TheViewWritesTheLinesItsLogCommandsAddedInKeyOrder) {
  std::ostringstream before;
  facade().write_log_history(before);
  EXPECT_EQ(before.str(), "") << "no line yet";

  facade().log(facade().second_driver(), 9, 0, velkor::basic_string_t<char>("The rat bites."));
  facade().log(facade().second_driver(), 3, 0, velkor::basic_string_t<char>("Adventurer struck!"));
  facade().log(facade().second_driver(), 3, 1, velkor::basic_string_t<char>("Later still."));
  frame(0.02);
  frame(0.02);
  std::ostringstream out;
  facade().write_log_history(out);
  // The key has the third argument above the low 32 bits: 1 * 4294967296 + 3 = 4294967299. That is
  // why the last line for 3 sorts behind the one for 9.
  EXPECT_EQ(out.str(), "3: Adventurer struck!\r\n9: The rat bites.\r\n4294967299: Later still.\r\n");
}

}  // namespace
