// What the battle view's shared values do to a puppet: the scale rule, the combined factors,
// the newest live inversion flag, and the model pass callback that inverts the figure's draw
// groups unless a render callback takes the model over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "puppet/implement.h"
#include "puppet/load_accelerator.h"
#include "puppet/look_factors.h"
#include "puppet/model_draw_callback.h"
#include "puppet/puppet.h"
#include "puppet/render/render_callback_param.h"
#include "tests/puppet/placing_holder.h"

namespace {

using velkor::puppet::implement_t;
// Most tests here hand shared values to a puppet or a factor list, combine them and compare the
// result with a worked number. The test owns the values and the lists merely observe them, so
// releasing an owner ends its effect, and the next combination also clears the expired entry away.
// The drawing tests call the model callback by hand in two phases, before and after a group, and
// look at the puppet's stage guard in between. The last test follows a shared storage from its
// first acquisition to its release.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The lists hold weak references, so the caller must keep the returned owners for as long as the
// values should act. For no values the list pointer stays null, which lets a case run without a
// list rather than with an empty one.
std::vector<std::shared_ptr<float>> list_into(std::unique_ptr<std::vector<std::weak_ptr<float>>>& list,
                                              const std::vector<float>& values) {
  std::vector<std::shared_ptr<float>> held;
  if (values.empty()) return held;
  list = std::make_unique<std::vector<std::weak_ptr<float>>>();
  for (float value : values) {
    held.push_back(std::make_shared<float>(value));
    list->push_back(held.back());
  }
  return held;
}

}  // namespace

TEST(PuppetScale, DisplayScaleIsTheLargestOverrideOrTheBasePlusTheAdditions) {
  struct case_t {
    float base;
    std::vector<float> overrides;
    std::vector<float> additions;
    float display;
  };
  // Overrides 0.5 and 3 with an addition of -1 give 3 - 1 = 2. An override of -4 replaces the base
  // even though it is smaller, and the result stops at 0. Values that are not numbers are skipped
  // on both sides, leaving 2 + 0.25. An override of 0 counts as a real one and beats the base of
  // 0.5.
  const std::vector<case_t> cases = {
      {1.0f, {}, {}, 1.0f},
      {2.0f, {0.5f, 3.0f}, {-1.0f}, 2.0f},
      {2.0f, {-4.0f}, {-1.0f}, 0.0f},
      {2.0f, {kNaN}, {0.25f, kNaN}, 2.25f},
      {2.0f, {}, {-3.0f}, 0.0f},
      {0.5f, {0.0f}, {}, 0.0f},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << ", " << c.overrides.size() << " overrides");
    implement_t puppet(1.0f);
    puppet.set_scale(c.base, 0.0f);
    // Both sets of owners must live until the scale has been recomputed, or the case would run
    // with expired entries.
    const auto overrides = list_into(puppet.scale_overrides, c.overrides);
    const auto additions = list_into(puppet.scale_additions, c.additions);
    puppet.recompute_scale();
    EXPECT_FLOAT_EQ(puppet.display_scale, c.display);
  }
}

TEST(PuppetScale, ReleasedValuesStopActingAndTheirEmptiedListsGo) {
  implement_t puppet(1.0f);
  puppet.set_scale(2.0f, 0.0f);
  auto overrides = list_into(puppet.scale_overrides, {3.0f});
  auto additions = list_into(puppet.scale_additions, {1.0f});
  puppet.recompute_scale();
  // The override replaces the base of 2 and the addition comes on top: 3 + 1 = 4.
  EXPECT_FLOAT_EQ(puppet.display_scale, 4.0f);
  overrides.clear();
  additions.clear();
  // Releasing the owners does not touch the stored scale. This call notices that the entries have
  // expired, falls back to the base and removes the emptied lists.
  puppet.recompute_scale();
  EXPECT_FLOAT_EQ(puppet.display_scale, 2.0f);
  EXPECT_EQ(puppet.scale_overrides, nullptr);
  EXPECT_EQ(puppet.scale_additions, nullptr);
}

TEST(PuppetScale, SetScaleKeepsABaseThatIsNotANumberAndStoresZeroForSuchASecondValue) {
  implement_t puppet(1.0f);
  puppet.set_scale(2.0f, 0.75f);
  EXPECT_FLOAT_EQ(puppet.display_scale, 2.0f);
  EXPECT_FLOAT_EQ(puppet.second_scale, 0.75f);
  // The two arguments treat such a value differently: the base keeps its 2, while the second value
  // falls to 0. A caller can thus change the second value alone by passing NaN as the base.
  puppet.set_scale(kNaN, kNaN);
  EXPECT_FLOAT_EQ(puppet.base_display_scale, 2.0f);
  EXPECT_FLOAT_EQ(puppet.display_scale, 2.0f);
  EXPECT_EQ(puppet.second_scale, 0.0f);
  // A playing motion's override wins over whatever base the view sets.
  puppet.motion_scale_override = 0.5f;
  puppet.set_scale(3.0f, 0.0f);
  // The effective base is what the display scale starts from. It is the motion's 0.5 here, not the
  // 3 that was just set.
  EXPECT_FLOAT_EQ(puppet.effective_base_scale, 0.5f);
  EXPECT_FLOAT_EQ(puppet.display_scale, 0.5f);
}

TEST(PuppetFactors, TwoColoursTakeTheSmallerChannelsAndTheProductOfTheirAlphas) {
  std::unique_ptr<velkor::puppet::factor_list_t<D3DXCOLOR>> list;
  auto first = std::make_shared<D3DXCOLOR>(1.0f, 0.5f, 1.0f, 0.5f);
  auto second = std::make_shared<D3DXCOLOR>(0.5f, 1.0f, 1.0f, 0.5f);
  // The null entry is left out of the list, which ends up with two values.
  velkor::puppet::merge_factors_into(list, {first, nullptr, second});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->values.size(), 2u);
  // Red is min(1, 0.5) and green min(0.5, 1), both 0x80; blue stays 0xff. Alpha is 0.5 x 0.5 =
  // 0.25, which becomes 0x40.
  EXPECT_EQ(velkor::puppet::combine_colours(list), 0x408080ffu);
  // Now the first colour acts alone: alpha 0x80, red 0xff, green 0x80, blue 0xff.
  second.reset();
  EXPECT_EQ(velkor::puppet::combine_colours(list), 0x80ff80ffu);
  first.reset();
  // With no live colour left the result is opaque white, which changes nothing when multiplied,
  // and the list itself is removed.
  EXPECT_EQ(velkor::puppet::combine_colours(list), 0xffffffffu);
  EXPECT_EQ(list, nullptr);
}

TEST(PuppetFactors, AlphaAndBrightnessAreProductsOfTheLiveValues) {
  velkor::puppet::puppet_t handle;
  std::unique_ptr<velkor::puppet::factor_list_t<double>> alphas;
  auto half = std::make_shared<double>(0.5);
  auto quarter = std::make_shared<double>(0.25);
  velkor::puppet::merge_factors_into(alphas, {half, quarter});
  EXPECT_FLOAT_EQ(velkor::puppet::combine_alpha(alphas), 0.125f);
  std::unique_ptr<velkor::puppet::factor_list_t<float>> brightness;
  auto bright = std::make_shared<float>(2.0f);
  velkor::puppet::merge_factors_into(brightness, {bright});
  // Leaves the quarter as the one live factor, so the product rises from 0.125 to 0.25.
  half.reset();
  EXPECT_FLOAT_EQ(velkor::puppet::combine_alpha(alphas), 0.25f);
  EXPECT_FLOAT_EQ(velkor::puppet::combine_brightness(brightness), 2.0f);
  // A snapshot leaves out released values, and a null list gives an empty one, so callers need no
  // check of their own.
  EXPECT_EQ(velkor::puppet::snapshot_live(alphas.get()).size(), 1u);
  EXPECT_TRUE(velkor::puppet::snapshot_live(static_cast<velkor::puppet::factor_list_t<float>*>(nullptr)).empty());
}

TEST(PuppetFactors, ChangeCountersSkipZeroWhenTheyWrap) {
  // One more than -1 would be 0, so the counter moves on to 1.
  std::int32_t counter = -1;
  velkor::puppet::count_change(counter);
  EXPECT_EQ(counter, 1);
  std::unique_ptr<velkor::puppet::factor_list_t<float>> list;
  // Merging nothing does not create a list.
  velkor::puppet::merge_factors_into(list, {});
  EXPECT_EQ(list, nullptr);
  auto value = std::make_shared<float>(1.0f);
  velkor::puppet::merge_factors_into(list, {value});
  EXPECT_EQ(list->changes, 2);
  // A merge that adds no value is no change, so the counter stays where the real merge left it.
  velkor::puppet::merge_factors_into(list, {nullptr});
  EXPECT_EQ(list->changes, 2);
}

TEST(PuppetInversion, TheNewestLiveFlagDecides) {
  implement_t puppet(1.0f);
  EXPECT_FALSE(puppet.is_inverted());
  auto on = std::make_shared<bool>(true);
  auto off = std::make_shared<bool>(false);
  puppet.push_invert(on);
  puppet.push_invert(off);
  EXPECT_FALSE(puppet.is_inverted());
  off.reset();
  EXPECT_TRUE(puppet.is_inverted());
  // Asking for the state also removes expired flags, so the released one is gone from the list by
  // now.
  EXPECT_EQ(puppet.inversions.size(), 1u);
  const std::int32_t changes = puppet.inversion_changes;
  // A null flag still counts as a change but adds no entry, so the older live flag goes on
  // deciding.
  puppet.push_invert(nullptr);
  EXPECT_EQ(puppet.inversion_changes, changes + 1);
  EXPECT_EQ(puppet.inversions.size(), 1u);
  on.reset();
  EXPECT_FALSE(puppet.is_inverted());
}

TEST(PuppetModelDraw, InvertedPuppetInvertsOnlyTheFigureGroupsBetweenTheTwoPhases) {
  velkor::puppet::puppet_t handle;
  implement_t puppet(1.0f);
  puppet.owner = &handle;
  auto inverted = std::make_shared<bool>(true);
  puppet.push_invert(inverted);
  for (std::int32_t group = 0; group <= 14; ++group) {
    SCOPED_TRACE(group);
    // Groups 1 to 3 and 8 to 11 are inverted; 0, 4 to 7 and 12 to 14 are drawn as they are.
    const bool expected = (group >= 1 && group <= 3) || (group >= 8 && group <= 11);
    // A second argument of 1 is the phase before the group and 0 the one after. The guard made in
    // the first has to be gone after the second, or the inversion would reach into the next group.
    EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 1, group, 0, 1, nullptr, &puppet), 0);
    EXPECT_EQ(puppet.stage_guard != nullptr, expected);
    EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 0, group, 0, 1, nullptr, &puppet), 0);
    EXPECT_EQ(puppet.stage_guard, nullptr);
  }
  *inverted = false;
  // The flag is read through its pointer at draw time, so changing the value in place takes effect
  // without another push.
  velkor::puppet::model_draw_callback(nullptr, 1, 1, 0, 1, nullptr, &puppet);
  EXPECT_EQ(puppet.stage_guard, nullptr);
}

TEST(PuppetModelDraw, RenderCallbackThatAnswersTrueTakesTheModelOver) {
  velkor::puppet::puppet_t handle;
  implement_t puppet(1.0f);
  auto inverted = std::make_shared<bool>(true);
  puppet.push_invert(inverted);
  std::vector<std::int32_t> groups;
  bool answer = true;
  // Logs the group with the phase as its sign, so 3 followed by -3 means before and after group 3.
  // The answer is captured by reference and can be changed between calls.
  puppet.render_callback = [&](velkor::puppet::render_callback_param_t* param) {
    auto* model = dynamic_cast<velkor::puppet::model_render_callback_param_t*>(param);
    EXPECT_NE(model, nullptr);
    EXPECT_EQ(param->puppet, &handle);
    if (model != nullptr) groups.push_back(model->draw_group * (param->before ? 1 : -1));
    return answer;
  };
  // Without an owner handle nothing is called.
  EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 1, 2, 0, 1, nullptr, &puppet), 0);
  puppet.owner = &handle;
  // A true answer is passed on as 1 and ends the call there: no guard is made, although the puppet
  // is inverted.
  EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 1, 2, 0, 1, nullptr, &puppet), 1);
  EXPECT_EQ(puppet.stage_guard, nullptr);
  answer = false;
  // A false answer lets the usual handling go on, so group 3 gets its inversion guard.
  EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 1, 3, 0, 1, nullptr, &puppet), 0);
  EXPECT_NE(puppet.stage_guard, nullptr);
  EXPECT_EQ(velkor::puppet::model_draw_callback(nullptr, 0, 3, 0, 1, nullptr, &puppet), 0);
  EXPECT_EQ(puppet.stage_guard, nullptr);
  // The call made without an owner left no entry, and group 2 appears once because its second
  // phase is not run here.
  EXPECT_EQ(groups, (std::vector<std::int32_t>{2, 3, -3}));
}

TEST(LoadAccelerator, OneStorageLivesWhileItsHolderKeepsIt) {
  // The getter does not create the storage; acquiring does. This line needs every earlier holder
  // to be gone.
  EXPECT_EQ(velkor::puppet::get_load_accelerator(), nullptr);
  auto kept = velkor::puppet::acquire_load_accelerator();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(velkor::puppet::acquire_load_accelerator(), kept);
  EXPECT_EQ(velkor::puppet::get_load_accelerator(), kept);
  EXPECT_FALSE(kept->used);
  // The module keeps no owning reference, so releasing the last holder ends the storage and the
  // getter answers null again.
  kept.reset();
  EXPECT_EQ(velkor::puppet::get_load_accelerator(), nullptr);
}
