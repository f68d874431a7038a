// The battle functions whose features are gone: each checks its arguments and answers its
// constant, and collecting the rescue empties the delivery box whatever it held.
#include "bindings/inert_battle_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

namespace data = velkor::data;

// The delivery box is global, so it is emptied before and after each test. These bindings need no
// other game data, as their answers are fixed.
class InertBattleBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    data::delivery_box().clear();
    StartWithBindings();
  }
  void TearDown() override {
    data::delivery_box().clear();
    ScriptHostTest::TearDown();
  }
};

// The calls pass valid arguments, so a false or 0 here is the binding's answer and not the result
// of a failed check. A nil passes where a boolean is expected, as the _BTL_DropReminiscence row
// shows.
TEST_F(InertBattleBindings, EachAnswersItsConstant) {
  struct Row {
    const char* call;
    const char* answer;
  } rows[] = {
      {"BTL_GetReminiscence(3)", "false"},
      {"_BTL_CarryReminiscence(3, true)", "false"},
      {"_BTL_DropReminiscence(3, nil)", "false"},
      {"_BTL_ClearReminiscence(true)", "false"},
      {"_BTL_AddRescuedItem(1, 2, 3)", "false"},
      {"BTL_GetCurseRate()", "0"},
      {"BTL_GetMutantRate()", "0"},
      {"BTL_GetMutantLevel()", "0"},
      {"BTL_GetDebugCameraAtX()", "0"},
      {"BTL_GetDebugCameraAtY()", "0"},
      {"BTL_GetDebugCameraAtZ()", "0"},
      {"BTL_RequestRescue(5)", "false"},
      {"BTL_GetRescueID()", "0"},
      {"BTL_RescueIDtoEnemyRace(5)", "0"},
      {"BTL_CanRescue()", "0"},
      {"BTL_SucceedRescue(5)", "false"},
      {"BTL_IsSucceedRescue()", "false"},
  };
  // The getters are read here before any setter has run; they are read again at the end, after the
  // setters.
  for (const Row& row : rows) EXPECT_EQ(Eval(row.call), row.answer) << row.call;
  // The setters answer nothing and change what the getters say in no way.
  for (const char* call : {"BTL_SetCurseRate(50)", "BTL_SetMutantRate(50)", "BTL_SetMutantLevel(9)",
                           "BTL_SetDebugCameraAt(1, 2, 3)"})
    EXPECT_EQ(Eval(std::string("select('#', ") + call + ")"), "0") << call;
  // Had the setters stored their values, the sum would be 50 + 50 + 9 + 2 = 111, the 2 being the
  // second camera coordinate.
  EXPECT_EQ(Eval("BTL_GetCurseRate() + BTL_GetMutantRate() + BTL_GetMutantLevel() + BTL_GetDebugCameraAtY()"), "0");
}

// An absent argument, one of the wrong type and a surplus one are each covered. The constant
// answers do not excuse a binding from its checks: a wrong call still ends in an error that
// carries the binding's name.
TEST_F(InertBattleBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"BTL_GetReminiscence()", "error in function 'BTL_GetReminiscence'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_BTL_CarryReminiscence(1, 2)",
       "error in function '_BTL_CarryReminiscence'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"_BTL_ClearReminiscence(1)",
       "error in function '_BTL_ClearReminiscence'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_BTL_AddRescuedItem(1, 2)",
       "error in function '_BTL_AddRescuedItem'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"BTL_GetCurseRate(1)", "error in function 'BTL_GetCurseRate'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_SetDebugCameraAt(1, 2)",
       "error in function 'BTL_SetDebugCameraAt'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"BTL_CollectRescue(1)", "error in function 'BTL_CollectRescue'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(InertBattleBindings, CollectingTheRescueEmptiesTheDeliveryBoxAndAnswersFalse) {
  data::item_t first;
  first.id = 0x06000001;
  data::item_t second = first;
  // Two records of the same id stay two entries, and the count in the log line below refers to
  // records, not to kinds of item.
  data::delivery_box().modify() = {first, second};
  // A limit other than -1 is needed here, or the check below could not tell whether collecting
  // resets it.
  data::delivery_box().set_limit(5);

  // The false answer does not mean that nothing happened: the box is emptied all the same, and its
  // contents are lost, not moved elsewhere.
  EXPECT_EQ(Eval("BTL_CollectRescue()"), "false");
  EXPECT_TRUE(data::delivery_box().records().empty());
  EXPECT_EQ(data::delivery_box().limit(), -1);
  // The emptied box must count as decoded, with no data still waiting to be read into it.
  EXPECT_TRUE(data::delivery_box().decoded());
  EXPECT_NE(LogText().find("BTL_CollectRescue: delivery box emptied, 2 records dropped"), std::string::npos);
}

}  // namespace
