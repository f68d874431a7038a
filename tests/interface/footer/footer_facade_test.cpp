// The facade's footer, status and condition commands reaching a live actor, and the angry aura's
// emotion mark made by the condition icons' maker.
#include <gtest/gtest.h>

#include <memory>

#include "interface/aura/aura.h"
#include "interface/aura/aura_switch.h"
#include "interface/aura/mark_aura.h"
#include "interface/footer/footer_drawers.h"
#include "interface/icon/conditions.h"
#include "interface/view/view_facade.h"
#include "tests/interface/footer/footer_fixture.h"

namespace {

using namespace footer_test;
using velkor::Interface::footer_hp_t;
using velkor::Interface::footer_text_t;
using velkor::Interface::view_facade_t;

class FooterFacade : public FooterFixture {
 protected:
  void SetUp() override {
    FooterFixture::SetUp();
    // The facade is given the core's own advancers, and its view uses the same core and 3D host as
    // the rest of the fixture.
    facade_ = std::make_unique<view_facade_t>(implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr},
                                              *core_->advancers);
    auto init = Init(7, kRace, 3, 2);
    init->kind = 8;
    unit_ = facade_->view->add_actor(init);
    ASSERT_NE(unit_, nullptr);
  }
  // The unit and the facade are released before the base fixture takes down what they were built
  // on. The mark hooks are shared by the whole process, so they are emptied to keep one test's
  // installation out of the next.
  void TearDown() override {
    unit_.reset();
    facade_.reset();
    velkor::Interface::aura_mark_hooks() = {};
    FooterFixture::TearDown();
  }
  // Null both when the unit has no footer and when its footer has no hit-point part. The cast is
  // unchecked: the part's drawer has to be a footer_hp_t.
  const footer_hp_t* Gauge() const {
    return unit_->footer ? static_cast<const footer_hp_t*>(unit_->footer->hp_part.drawer.get()) : nullptr;
  }

  std::unique_ptr<view_facade_t> facade_;
  std::shared_ptr<actor_t> unit_;
};

TEST_F(FooterFacade, TheLabelCommandNamesTheUnit) {
  const auto command = facade_->footer_text(facade_->first_driver(), 7, "Old Marker");
  ASSERT_NE(unit_->footer, nullptr);
  const auto* text = static_cast<const footer_text_t*>(unit_->footer->text_part.drawer.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Old Marker");
  EXPECT_EQ(Gauge(), nullptr);
  // No actor was added under 99. Nothing is checked afterwards; the command only has to return.
  facade_->footer_text(facade_->first_driver(), 99, "nobody");
}

TEST_F(FooterFacade, TheStatusCommandShowsTheHitPointsAndEndsTheSenseAuraWhenItShowsNone) {
  // Here the hit points come before the maximum: 30 of 60 gives 50 percent. footer_hp takes them
  // the other way round, with the maximum first. The target is the percentage the gauge runs
  // towards, so no frame is needed to read it.
  facade_->npc_status_command(facade_->first_driver(), 7, true, 30.0, 60.0);
  ASSERT_NE(Gauge(), nullptr);
  EXPECT_TRUE(Gauge()->alternate) << "a unit with its aura shows the alternate bar";
  EXPECT_EQ(Gauge()->animator.target, 50);

  facade_->change_aura(facade_->first_driver(), 7, {2, 1.0f, 1.0f}, true);
  ASSERT_NE(unit_->auras[2], nullptr);
  // The same command with its flag off takes the aura out of slot 2 and brings back the ordinary
  // bar; 60 of 60 makes the target 100.
  facade_->npc_status_command(facade_->first_driver(), 7, false, 60.0, 60.0);
  EXPECT_EQ(unit_->auras[2], nullptr);
  EXPECT_FALSE(Gauge()->alternate);
  EXPECT_EQ(Gauge()->animator.target, 100);
}

TEST_F(FooterFacade, TheConditionCommandShowsThePassiveImages) {
  // The images arrive as 1004, 1001 and are kept in ascending order. The id in the first list does
  // not appear among them, and the second call shows that it cannot keep the icons alive by itself
  // once the image list is empty.
  facade_->conditions(facade_->first_driver(), 7, {0x24000001}, {1004, 1001});
  ASSERT_NE(unit_->conditions, nullptr);
  EXPECT_EQ(unit_->conditions->ids, (std::vector<std::int32_t>{1001, 1004}));
  facade_->conditions(facade_->first_driver(), 7, {0x24000001}, {});
  EXPECT_EQ(unit_->conditions, nullptr);
}

TEST_F(FooterFacade, TheFooterCommandOfAnUnknownUnitFinishesWithoutAFooter) {
  // Unit 7 does stand in the view; what is lacking is a name, because this form of the call passes
  // no text. The command object is still returned.
  const auto command = facade_->footer_text(facade_->first_driver(), 7);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(unit_->footer, nullptr) << "no battle to read the unit's name from";
}

TEST_F(FooterFacade, TheAngryAuraShowsItsMarkSizedByTheAurasScale) {
  // The hooks have to be in place before the aura is set, because the aura gets its mark through
  // them.
  velkor::Interface::install_mark_hooks();
  velkor::Interface::set_aura(*unit_, core_.get(), {8, 2.0f, 3.0f}, true);
  const auto* aura = dynamic_cast<velkor::Interface::manpu_aura_t*>(unit_->auras[8].get());
  ASSERT_NE(aura, nullptr);
  const auto* mark = static_cast<velkor::Interface::manpu_t*>(aura->mark.get());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->ids, (std::vector<std::int32_t>{1019, 1020}));
  EXPECT_EQ(mark->size, 2.0f);
  // The mark pointer is taken once and read again after this call, so the new scale has to reach
  // the existing mark.
  unit_->auras[8]->set_params(4.0f, 3.0f);
  EXPECT_EQ(mark->size, 4.0f);
  // Watches the mark without owning it. After the next call the raw aura and mark pointers may no
  // longer be followed, while this one can still be asked whether it has expired.
  const std::weak_ptr<void> shown = aura->mark;
  velkor::Interface::set_aura(*unit_, core_.get(), {8, 1.0f, 1.0f}, false);
  EXPECT_TRUE(shown.expired()) << "the mark goes with its aura";
}

}  // namespace
