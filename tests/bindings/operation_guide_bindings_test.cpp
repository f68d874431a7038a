// The operation guide and input-name bindings as a script calls them: argument checks, the guide
// shown and hidden without a battle, and which source each action range names.
#include "bindings/operation_guide_bindings.h"

#include <gtest/gtest.h>

#include "device/sprite/overlay_widgets.h"
#include "tests/bindings/battle_binding_test.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

class OperationGuideBindings : public binding_test::BattleBindingTest {
 protected:
  void SetUp() override {
    OverlayWidgetQueue().clear();
    BattleBindingTest::SetUp();
  }
  void TearDown() override {
    OverlayWidgetQueue().clear();
    BattleBindingTest::TearDown();
  }
};

TEST_F(OperationGuideBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"BTL_IsOperationGuide(1)", "error in function 'BTL_IsOperationGuide'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_BTL_SetOperationGuide(1, 0, 0)",
       "error in function '_BTL_SetOperationGuide'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_BTL_GetInputKeyText(1, 2, false)",
       "error in function '_BTL_GetInputKeyText'.\n     argument #4 is '[no object]'; 'boolean' expected.\n"},
  });
}

TEST_F(OperationGuideBindings, AGuideShowsAndHidesWithoutABattle) {
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "false");
  Run("_BTL_SetOperationGuide(true, 0/0, 0.5)");
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "true");
  Run("_BTL_SetOperationGuide(true, 0.25, 0.5)");
  EXPECT_EQ(OverlayWidgetQueue().size(), 2u) << "the first guide fades out beside the second";
  Run("_BTL_SetOperationGuide(false, 0, 0.5)");
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "false") << "fading out counts as hidden";
}

TEST_F(OperationGuideBindings, EachActionRangeNamesItsOwnSource) {
  // Below 1000 a key-configuration command: a device other than keyboard and pad names nothing.
  EXPECT_EQ(Eval("_BTL_GetInputKeyText(2, 7, false, false)"), "");
  // From 1000 the battle view's inputs, which answer "-" where nothing has a name.
  EXPECT_EQ(Eval("_BTL_GetInputKeyText(1001, 9, false, false)"), "-");
  EXPECT_EQ(Eval("_BTL_GetInputKeyText(2001, 9, true, true)"), "-");
}

}  // namespace
