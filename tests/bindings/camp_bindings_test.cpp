// `_DAT_Camp` as a script calls it: the kinds it refuses, the facility argument it reads, and a
// start refused because a camp is still held.
#include "bindings/camp_bindings.h"

#include <gtest/gtest.h>

#include "camp/facility/barn.h"
#include "camp/facility/shop.h"
#include "camp/facility/stores.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_process.h"
#include "scene/process/process_stack.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

class CampOpenBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
  }
  // The camp process, focus stack and current system are globals that outlive the fixture; left
  // filled, they would show the next test a camp it never opened.
  void TearDown() override {
    velkor::camp::camp_process().release_body();
    velkor::camp::focus_stack.clear();
    velkor::camp::current_system.reset();
    velkor::widget::menu::default_outline_colour_setting = 0;
    ScriptHostTest::TearDown();
  }
  // Null both when no camp runs and when the running one has another facility, so a non-null
  // answer also proves the type.
  template <class Facility>
  static Facility* running() {
    velkor::camp::system_t* system = velkor::camp::running_camp_system();
    return system != nullptr ? dynamic_cast<Facility*>(system->facility()) : nullptr;
  }
};

// 4294967297 is 2^32 + 1, which would become 1, a valid kind, if cut to 32 bits. A nil kind also
// answers false instead of raising an error.
TEST_F(CampOpenBindings, KindsOutsideOneToSevenAnswerFalseAndOpenNothing) {
  EXPECT_EQ(Eval("tostring(_DAT_Camp()) .. tostring(_DAT_Camp(0)) .. tostring(_DAT_Camp(8)) .. "
                 "tostring(_DAT_Camp(-1)) .. tostring(_DAT_Camp(nil, 3)) .. tostring(_DAT_Camp(4294967297))"),
            "falsefalsefalsefalsefalsefalse");
  EXPECT_EQ(velkor::camp::camp_process().body, nullptr);
}

TEST_F(CampOpenBindings, KindThatIsNotANumberRaisesTheArgumentError) {
  EXPECT_NE(Run("_DAT_Camp({})").find("bad argument #1"), std::string::npos);
  EXPECT_NE(Run("_DAT_Camp('shop')").find("bad argument #1"), std::string::npos);
  EXPECT_EQ(velkor::camp::camp_process().body, nullptr);
}

TEST_F(CampOpenBindings, ShopReadsTheNumbersOfItsTable) {
  EXPECT_EQ(Eval("tostring(_DAT_Camp(6, {3, 'x', 5}))"), "true");
  auto* shop = running<velkor::camp::shop_t>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->mode, 2);
  // Starts over the open shop, to which the test holds no reference. A number in place of the
  // table gives mode 0, where the table gave 2.
  EXPECT_EQ(Eval("select('#', _DAT_Camp(2, 7))"), "1");
  ASSERT_NE(running<velkor::camp::shop_t>(), nullptr);
  EXPECT_EQ(running<velkor::camp::shop_t>()->mode, 0);
}

// An empty result from Run means no error, so a table or a missing name is accepted and leaves the
// name empty.
TEST_F(CampOpenBindings, BarnTakesAStringOrANumberAsItsBackgroundName) {
  const struct {
    const char* call;
    const char* name;
  } rows[] = {{"_DAT_Camp(7, 'bg_yard')", "bg_yard"}, {"_DAT_Camp(7, 12)", "12"}, {"_DAT_Camp(7, {})", ""},
              {"_DAT_Camp(7)", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(Run(row.call), "");
    auto* barn = running<velkor::camp::barn_t>();
    ASSERT_NE(barn, nullptr);
    EXPECT_STREQ(barn->bg_name.c_str(), row.name);
  }
}

TEST_F(CampOpenBindings, StartRefusedWhileACampIsHeldAnswersFalseAndKeepsIt) {
  EXPECT_EQ(Eval("tostring(_DAT_Camp(4))"), "true");
  CProcess* held = velkor::camp::camp_process().body;
  ASSERT_NE(held, nullptr);
  // The extra reference makes the camp count as held, so kind 5 is refused and the storage from
  // kind 4 stays. Release gives back just this reference, and the body must survive it.
  ++held->refCount;
  EXPECT_EQ(Eval("tostring(_DAT_Camp(5))"), "false");
  EXPECT_NE(running<velkor::camp::storage_t>(), nullptr);
  held->Release();
  EXPECT_EQ(velkor::camp::camp_process().body, held);
}

}  // namespace
