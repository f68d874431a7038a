// The suborder appenders of the running action: kinds, moments, fields, how their texts and
// lists are taken, the event serial a line keeps, and the front insertion.
#include "battle/logic/orders/suborder_appenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "tests/battle/logic/orders/log_text_fixture.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using logic::log_text_t;

using rules_test::EventSerialGuard;
using rules_test::Text;

// Appends suborders to a bare action_t and checks the result through log_suborders, the returned
// reference and the arguments left behind. Kinds turns the list into names, so one comparison
// covers both content and order. What was shared or moved shows in use counts, null handles and
// emptied lists. Log lines also copy the shared event serial when made, and only the HP gauge
// needs a placed unit.
std::vector<std::string> Kinds(const act::action_t& action) {
  std::vector<std::string> kinds;
  for (const auto& suborder : action.log_suborders) kinds.push_back(suborder->kind());
  return kinds;
}

TEST(SuborderAppenders, LinesTakeTheirMomentAndShareOrMoveTheText) {
  struct case_t {
    const char* name;
    // The handle comes in by reference, so that a move inside the appender leaves the test's own
    // text null.
    std::function<act::suborder_t&(act::action_t&, log_text_t&)> append;
    std::string kind;
    bool moved;
  };
  const std::vector<case_t> cases = {
      {"shared 3",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& { return logic::append_show_log<3>(a, t); },
       "show_log_3", false},
      {"shared 4",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& { return logic::append_show_log(a, t); },
       "show_log_4", false},
      {"shared 8",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& { return logic::append_show_log<8>(a, t); },
       "show_log_8", false},
      {"moved 0",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& {
         return logic::append_show_log_move<0>(a, std::move(t));
       },
       "show_log_0", true},
      {"moved 4",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& {
         // Without a template argument the moment is 4.
         return logic::append_show_log_move(a, std::move(t));
       },
       "show_log_4", true},
      {"moved 5",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& {
         return logic::append_show_log_move<5>(a, std::move(t));
       },
       "show_log_5", true},
      {"moved 7",
       [](act::action_t& a, log_text_t& t) -> act::suborder_t& {
         return logic::append_show_log_move<7>(a, std::move(t));
       },
       "show_log_7", true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    act::action_t action;
    log_text_t text = Text("line");
    // This second handle keeps the text and its use count readable after text has been moved from.
    const log_text_t keep = text;
    act::suborder_t& made = c.append(action, text);
    ASSERT_EQ(action.log_suborders.size(), 1u);
    EXPECT_EQ(action.log_suborders[0].get(), &made) << "the appender returns what it appended";
    EXPECT_EQ(made.kind(), c.kind);
    EXPECT_EQ(text == nullptr, c.moved);
    // keep, the suborder's handle and (when shared) the caller's.
    EXPECT_EQ(keep.use_count(), c.moved ? 2 : 3);
  }
}

TEST(SuborderAppenders, ALineKeepsTheEventSerialOfTheActionItWasMadeIn) {
  EventSerialGuard guard;
  act::event_serial() = 17;
  act::action_t action;
  auto& first = logic::append_show_log<3>(action, Text("a"));
  auto& second = logic::append_show_log_move<8>(action, Text("b"));
  ++act::event_serial();
  EXPECT_EQ(first.log_key, 17u);
  EXPECT_EQ(second.log_key, 17u);
  EXPECT_EQ(Kinds(action), (std::vector<std::string>{"show_log_3", "show_log_8"}))
      << "list order, not moments";
  // Made after the counter went up, so this one gets 18, while the two earlier lines keep 17.
  EXPECT_EQ(logic::make_show_log<0>(Text("c"))->log_key, 18u);
}

TEST(SuborderAppenders, TheLineConstructorsShareOrTakeTheTextAndAlwaysTakeTheOwner) {
  auto owner = std::make_shared<int>(1);
  log_text_t text = Text("x");
  std::weak_ptr<void> weak = owner;
  act::show_log_t<4> shared(text, std::move(weak));
  // The owner is still alive, so weak can only be expired because the constructor emptied it by
  // moving.
  EXPECT_TRUE(weak.expired());
  std::weak_ptr<void> weak2 = owner;
  act::show_log_t<4> shared_again(text, std::move(weak2));
  // The three are text itself and the two lines made from it.
  EXPECT_EQ(text.use_count(), 3);
  std::weak_ptr<void> weak3 = owner;
  act::show_log_t<6> moved(std::move(text), std::move(weak3));
  EXPECT_EQ(text, nullptr);
  // The line holds the owner weakly; lock gives it back because the test still holds it.
  EXPECT_EQ(moved.owner.lock(), owner);
}

TEST(SuborderAppenders, HandlesAndListsAreMovedIn) {
  act::action_t action;
  std::shared_ptr<void> held = std::make_shared<int>(3);
  auto& discard = logic::append_discard_object<6>(action, std::move(held));
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(discard.kind(), "discard_object_6");

  std::vector<std::int32_t> serials{5, 6};
  auto& erase = logic::append_erase_actors(action, std::move(serials));
  EXPECT_TRUE(serials.empty());
  EXPECT_EQ(erase.targets, (std::vector<std::int32_t>{5, 6}));

  std::vector<std::int32_t> first{1}, second{2, 3};
  auto& condition = logic::append_actor_condition(action, 9, std::move(first), std::move(second), 1);
  EXPECT_TRUE(first.empty() && second.empty());
  EXPECT_EQ(condition.marks, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(condition.second_marks, (std::vector<std::int32_t>{2, 3}));
  EXPECT_TRUE(condition.first);
  EXPECT_FALSE(condition.second) << "the second flag is always 0";

  auto hold = std::make_shared<int>(0);
  // A single serial still ends up in a target list, and the suborder has the same kind as the one
  // made from a list.
  auto& one = logic::append_erase_actor(action, 4, hold, 1, 7);
  EXPECT_EQ(one.targets, (std::vector<std::int32_t>{4}));
  // hold is passed without a move: one count is the test's, the other the suborder's.
  EXPECT_EQ(hold.use_count(), 2) << "the erase keeps a shared copy";

  // Made only after the use count was checked, because this entry takes another copy of hold.
  std::vector<act::shows_so<3>::entry_t> shown{{8, hold}};
  auto& shows = logic::append_shows(action, std::move(shown), 1, 0, 2);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(shows.serials(), (std::vector<std::int32_t>{8}));

  // Side word 0x0100 gives a flag of 1, and 0x0201 below gives 0.
  auto& marker = logic::append_update_marker(action, 11, 0x0100);
  EXPECT_EQ(marker.flag, 1);
  EXPECT_EQ(marker.shown, 1);
  // No time is given, and NaN marks that; it needs isnan since NaN never equals itself.
  EXPECT_TRUE(std::isnan(marker.time));
  EXPECT_EQ(logic::append_update_marker(action, 11, 0x0201).flag, 0);

  auto& shake = logic::append_shake(action, 0.5, 1, 0.25);
  EXPECT_EQ(shake.strength, 0.5);
  EXPECT_EQ(shake.length, 0.25);
  // Eight appends give eight entries in call order; the two markers are not merged although both
  // were given 11.
  EXPECT_EQ(Kinds(action),
            (std::vector<std::string>{"discard_object_6", "erase_actors", "actor_condition_so",
                                      "erase_actors", "shows_3", "update_marker", "update_marker", "shake"}));
}

TEST(SuborderAppenders, PrependPutsTheSuborderFirst) {
  act::action_t empty;
  logic::prepend_suborder(empty, logic::make_show_log<0>(Text("only")));
  EXPECT_EQ(Kinds(empty), (std::vector<std::string>{"show_log_0"}));

  act::action_t full;
  logic::append_show_log<3>(full, Text("a"));
  logic::append_show_log<4>(full, Text("b"));
  // With no spare capacity the front insertion has to grow the list as well as shift its entries.
  // shrink_to_fit is only a request, so the next line makes sure that it worked.
  full.log_suborders.shrink_to_fit();
  ASSERT_EQ(full.log_suborders.size(), full.log_suborders.capacity()) << "the list is full";
  logic::prepend_suborder(full, logic::make_discard_object<3>(std::make_shared<int>(0)));
  EXPECT_EQ(Kinds(full), (std::vector<std::string>{"discard_object_3", "show_log_3", "show_log_4"}));
}

class SuborderAppenderUnits : public rules_test::RulesTest {};

TEST_F(SuborderAppenderUnits, TheHpGaugeTakesTheUnitsSideBitsAndSerial) {
  Start();
  // 0x12302 has bits above the low byte, so a gauge that kept the whole word would not give 0x02.
  auto unit = Place({1, 1}, 0x12302);
  act::action_t action;
  auto& hp = logic::append_show_hp(action, *unit, 12.0, 40.0, true, 1);
  EXPECT_EQ(hp.target, 0x02) << "the low byte of the side word";
  EXPECT_EQ(hp.serial, unit->serial);
  EXPECT_EQ(hp.hp, 12.0);
  EXPECT_EQ(hp.max_hp, 40.0);
  EXPECT_EQ(hp.extra, 1);
  EXPECT_EQ(hp.immediate, 1);
}

}  // namespace
