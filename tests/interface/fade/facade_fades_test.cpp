// The view facade's hide, show, fade and marker commands, and the markers in a save.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "interface/fade/fader.h"
#include "interface/view/view_facade.h"
#include "tests/interface/fade/fade_fixture.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace fade_test;
using velkor::Interface::view_facade_t;

// Drives the hide, show, fade and marker commands through a view_facade_t instead of calling the
// fade functions directly. The facade has a view of its own, so actors must be added with
// AddToFacade to be found by unit id. Commands take the facade's first driver, and timed changes
// move when Frames advances the core that the facade was linked to.
class FadeFacadeTest : public FadeFixture {
 protected:
  void SetUp() override {
    FadeFixture::SetUp();
    facade_ = std::make_unique<view_facade_t>(implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr},
                                              *core_->advancers);
  }
  // The facade was built on the fixture's core, host and advancers, so it must go before the base
  // class takes those down.
  void TearDown() override {
    facade_.reset();
    FadeFixture::TearDown();
  }
  std::shared_ptr<actor_t> AddToFacade(std::int32_t unit, std::int32_t kind, bool flag_a) {
    auto init = Init(unit, kRace, 3, 2);
    init->kind = kind;
    init->flag_a = flag_a;
    return facade_->view->add_actor(init);
  }
  // An actor without a fader counts as fully opaque.
  double Opacity(const actor_t& actor) const { return actor.fader ? *actor.fader->opacity : 1.0; }

  std::unique_ptr<view_facade_t> facade_;
};

TEST_F(FadeFacadeTest, AnOwnersHideLastsWhileTheOwnerLives) {
  const auto actor = AddToFacade(5, 8, false);
  auto owner = std::make_shared<int>(1);
  facade_->hide(facade_->first_driver(), 5, owner, false, false, -1, 0.0);
  facade_->show(facade_->first_driver(), 5, owner, false, false, 0);
  EXPECT_TRUE(facade_->is_hidden(5)) << "the order -1 hide wins over the show";
  // A hide of order -1 without a time takes 0.25 s for the full range, which two frames of 0.125 s
  // just cover.
  Frames(2, 0.125);
  EXPECT_EQ(Opacity(*actor), 0.0);
  // The one owner stood behind both the hide and the show, so both requests end here. is_hidden
  // changes at once, while the opacity needs two frames to climb back and a third for the fader to
  // be removed.
  owner.reset();
  EXPECT_FALSE(facade_->is_hidden(5));
  Frames(3, 0.125);
  EXPECT_EQ(actor->fader, nullptr);

  facade_->hide(facade_->first_driver(), 5, {}, false, false, -1, 0.0);
  EXPECT_EQ(actor->fader, nullptr) << "no owner, no request";
  EXPECT_FALSE(facade_->is_hidden(6));
}

TEST_F(FadeFacadeTest, ThePlainHideAndTheFadeSwitch) {
  const auto actor = AddToFacade(5, 8, true);
  facade_->hide(facade_->first_driver(), 5, true);
  EXPECT_TRUE(facade_->is_hidden(5));
  EXPECT_EQ(Opacity(*actor), 0.0);
  facade_->hide(facade_->first_driver(), 5, false);
  EXPECT_FALSE(facade_->is_hidden(5));

  facade_->fade(facade_->first_driver(), 5, false, true);
  ASSERT_NE(actor->fade_factor, nullptr);
  EXPECT_EQ(*actor->fade_factor, 0.0) << "non-zero: at once";
  facade_->fade(facade_->first_driver(), 5, true, false);
  // The actor gives up its factor because the fade-in node carries it from here on, which is why
  // the node is still alive.
  EXPECT_EQ(actor->fade_factor, nullptr);
  EXPECT_FALSE(actor->fade_node.expired()) << "zero: over half a second";
}

TEST_F(FadeFacadeTest, TheMarkerCommandAndTheSave) {
  const auto seen = AddToFacade(0x20000003, 1, false);
  const auto other = AddToFacade(0x20000004, 2, false);
  facade_->marker(facade_->first_driver(), {0x20000003});
  EXPECT_TRUE(seen->marker.lit);
  EXPECT_FALSE(other->marker.lit);

  velkor::tree_object_writer_t document;
  facade_->save_markers(document);
  const std::vector<std::uint8_t> bytes = document.finish();
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  // Goes through the finished bytes, so writing and reading are checked together: of the two
  // actors, just the lit one comes back.
  EXPECT_EQ(facade_->restore_markers(root), (std::set<std::int32_t>{0x20000003}));
  EXPECT_TRUE(facade_->view->revealed.empty());
}

}  // namespace
