// The view's figure of each race is made once and kept; a race without figure is asked again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "puppet/puppet.h"
#include "tests/device/sprite_test_file.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

// The fixture writes an actor table with a single sprite record and the sprite file it needs, so
// one race has a figure and any other has none. The tests ask the view for figures and then look
// into puppet_cache, which does not exist until the first request.
class ShapeRacePuppets : public actor_test::ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({actor_test::SpriteRecord(actor_test::kRace, 12)});
    sprite_test::File file;
    file.animations = {{"STAND_1", "s100 p1"}};
    program_.write("sprite/UNIT/CH012.spr", file.Bytes());
  }
};

TEST_F(ShapeRacePuppets, TheSameRaceTwiceIsMadeOnce) {
  EXPECT_EQ(view_->puppet_cache, nullptr) << "made on first use";
  const std::shared_ptr<velkor::Interface::race_puppet_t> first = view_->puppet(actor_test::kRace);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->first, nullptr);
  // Comparing the shared pointers proves that the same object comes back, not an equal one.
  EXPECT_EQ(view_->puppet(actor_test::kRace), first);
  EXPECT_EQ(view_->puppet_cache->size(), 1u);
}

TEST_F(ShapeRacePuppets, ARaceWithoutFigureLeavesAnEmptyEntry) {
  EXPECT_EQ(view_->puppet(actor_test::kOtherRace), nullptr);
  EXPECT_EQ(view_->puppet(actor_test::kOtherRace), nullptr);
  ASSERT_NE(view_->puppet_cache, nullptr);
  // The race keeps one entry despite its null result, so an entry's presence does not mean there
  // is a figure.
  EXPECT_EQ(view_->puppet_cache->count(actor_test::kOtherRace), 1u);
}

}  // namespace
