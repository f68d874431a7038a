// The scope order's HUD command and the skill preview's arrow reach the cockpit and the 3D view
// through the battle view.
#include <gtest/gtest.h>

#include <memory>

#include "interface/hud/arrow.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/scope.h"
#include "tests/interface/view/view_fixture.h"

namespace {

// Sends one command and one direct call through the facade and inspects the results. The scope
// turns up in the cockpit's weak pointer once a frame has run, while the arrow comes straight back
// as a shared pointer owned by the caller.
class ScopeArrowView : public view_test::ViewFixture {};

TEST_F(ScopeArrowView, TheScopeCommandOpensTheCockpitsScopeAskingTheViewForItsFocus) {
  auto holder = std::make_shared<int>(0);
  facade().show_scope(facade().second_driver(), 3, holder, true);
  frame(0.02);
  // Locking gives null if nothing else owns the scope; the shared pointer then keeps it alive for
  // the checks below.
  const std::shared_ptr<velkor::Interface::scope_t> scope = view().cockpit->scope_overlay.lock();
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->size_class, 3);
  EXPECT_EQ(scope->holders.size(), 1u);
  ASSERT_TRUE(scope->focus.camera_free);
  EXPECT_FALSE(scope->focus.camera_free()) << "without a regard target the camera does not follow";
  const D3DXVECTOR2 offset = scope->focus.offset();
  EXPECT_EQ(offset.x, 0.0f);
  EXPECT_EQ(offset.y, 0.0f);
}

TEST_F(ScopeArrowView, TheViewMakesARedArrowThatLivesWithItsCaller) {
  std::shared_ptr<void> arrow = facade().make_arrow({0.0f, 7.5f, 0.0f}, {0.0f, 3.75f, 20.0f}, 1.0f);
  ASSERT_NE(arrow, nullptr);
  // The facade hands out a shared_ptr<void>, so this cast is unchecked and relies on make_arrow
  // having stored an arrow_t.
  const auto* made = static_cast<velkor::Interface::arrow_t*>(arrow.get());
  EXPECT_EQ(made->edge_colour, 0xff7f0000u);
  EXPECT_NE(facade().make_arrow({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f), nullptr)
      << "a zero-length span still gives an arrow, one that draws nothing";
}

}  // namespace
