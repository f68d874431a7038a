// Flat sprite figures: the standing animation they choose, their alpha, scale and drawing, and
// the draw order they take.
#include "interface/shape/sprite_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/sprite/sprite.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "tests/device/sprite_test_file.h"
#include "tests/interface/actor/actor_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::make_sprite_shape;
using velkor::Interface::sprite_shape_t;

// The fixture writes small sprite files into a temporary program folder, and make_sprite_shape
// turns a record into a shape registered with the core's draw container. The tests then call the
// shape's setters and draw, and read the results from the public fields of its sprite. The sprite
// is kept hidden so that the shape alone decides when it is drawn. If the file is missing the
// sprite is null, and the calls have to do nothing.
constexpr std::int32_t kPopUpPriority = 0x7fff8006;

actorinf_t SpriteRecord(int32_t image, float size) {
  actorinf_t record = actor_test::SpriteRecord(0, image);
  record.size_factor = size;
  return record;
}

class ShapeSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  }
  void TearDown() override {
    // Shapes are locals of the tests and are released before the core whose draw container they
    // entered.
    core_.reset();
    SetProgramFolder(L"");
  }
  // Writes "sprite\unit\ch<image>.spr" with these animations and no picture.
  void WriteFigure(int image, const std::vector<std::string>& animations) {
    sprite_test::File file;
    for (const std::string& name : animations) file.animations.push_back({name, "s100 p1"});
    char name[32];
    // The number is padded to three digits, so image 7 becomes ch007.spr.
    std::snprintf(name, sizeof name, "sprite/unit/ch%03d.spr", image);
    program_.write(name, file.Bytes());
  }
  std::shared_ptr<sprite_shape_t> Shape(int image, float size = 1.0f) {
    return make_sprite_shape(*core_, SpriteRecord(image, size), kPopUpPriority);
  }

  test_support::TempFolder program_;
  std::shared_ptr<velkor::core::core_t> core_;
};

TEST_F(ShapeSprite, PlaysTheFirstStandingAnimationTheFileHas) {
  struct Case {
    std::vector<std::string> animations;
    const char* played;
  };
  // The first case lists the names in reverse order of preference, which shows that the shape goes
  // by its own order and not by the file's. A file with none of the three still gives a sprite,
  // with an empty animation name.
  const Case cases[] = {
      {{"BASIC_1", "RUN_1", "STAND_1"}, "STAND_1"},
      {{"BASIC_1", "RUN_1"}, "RUN_1"},
      {{"BASIC_1"}, "BASIC_1"},
      {{"WALK_1"}, ""},
  };
  int image = 10;
  for (const Case& c : cases) {
    WriteFigure(image, c.animations);
    // Each case moves on to a new image number, so no case can meet the file of an earlier one.
    const auto shape = Shape(image++);
    ASSERT_NE(shape->sprite, nullptr) << c.played;
    EXPECT_EQ(shape->sprite->animationName, c.played);
    if (*c.played != '\0') {
      EXPECT_EQ(shape->sprite->flags & ISprite::kShown, 0u) << "the frame must not draw it itself";
      EXPECT_EQ(shape->sprite->textureFilter, 2u);
    }
  }
}

TEST_F(ShapeSprite, OpacityBecomesTheAlphaByteAndKeepsTheColour) {
  WriteFigure(7, {"STAND_1"});
  const auto shape = Shape(7);
  ASSERT_NE(shape->sprite, nullptr);
  // The starting alpha of 0x11 must be overwritten, while the three different colour bytes reveal
  // any that get changed or swapped.
  shape->sprite->colour = 0x11223344u;
  struct Case {
    double opacity;
    std::uint32_t alpha;
  };
  // The alpha is the opacity held to 0 to 1, times 255, rounded to nearest. So 0.4999 gives 127.47
  // and 127, 0.002 gives 0.51 and 1, and 0.0019 gives 0.48 and 0. Not-a-number has to end as 0.
  const Case cases[] = {{0.0, 0},      {1.0, 255},       {0.5, 128}, {0.4999, 127}, {1.5, 255},
                        {-0.25, 0},    {0.002, 1},       {0.0019, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    shape->set_opacity(c.opacity);
    EXPECT_EQ(shape->sprite->colour >> 24, c.alpha) << c.opacity;
    EXPECT_EQ(shape->sprite->colour & 0xFFFFFFu, 0x223344u) << c.opacity;
  }
}

TEST_F(ShapeSprite, ScaleAndPositionGoToTheSprite) {
  WriteFigure(8, {"STAND_1"});
  const auto shape = Shape(8, 2.0f);
  ASSERT_NE(shape->sprite, nullptr);
  // The depth is set to something other than 0 first, so the check below proves that set_position
  // clears it.
  shape->sprite->z = 9.0f;
  shape->set_position(12.5f, -3.0f);
  shape->set_scale(1.5f);
  EXPECT_EQ(shape->sprite->x, 12.5f);
  EXPECT_EQ(shape->sprite->y, -3.0f);
  EXPECT_EQ(shape->sprite->z, 0.0f);
  // The set scale, the record's size factor and the constant 0.575 multiply to 1.725.
  EXPECT_FLOAT_EQ(shape->sprite->scaleX, 1.5f * 2.0f * 0.575f);
  EXPECT_EQ(shape->sprite->scaleX, shape->sprite->scaleY);
}

TEST_F(ShapeSprite, DrawsOnlyWhileItsAlphaIsNotZeroAndShowsOnlyDuringTheDraw) {
  WriteFigure(9, {"STAND_1"});
  const auto shape = Shape(9);
  ASSERT_NE(shape->sprite, nullptr);
  const velkor::draw::bone_t context(velkor::graphic::identity_matrix(), 0, 1, -1, 1, true, 1.0);
  shape->set_opacity(0.0);
  shape->draw(context);
  // The right bound is -1 until a draw computes it, so it tells whether drawing took place.
  EXPECT_EQ(shape->sprite->bounds.right, -1) << "an invisible figure is not drawn";
  shape->set_opacity(1.0);
  shape->draw(context);
  EXPECT_NE(shape->sprite->bounds.right, -1);
  // The shown flag is clear again after the draw; left set, the frame would draw the sprite a
  // second time.
  EXPECT_EQ(shape->sprite->flags & ISprite::kShown, 0u);
}

TEST_F(ShapeSprite, TakesItsPriorityAndSubOrderAndEntersTheDrawContainer) {
  WriteFigure(3, {"STAND_1"});
  // The counter is shared by all containers, so the test compares it with its value before the
  // shape is made.
  const int before = velkor::draw::inserted_count;
  const auto shape = Shape(3);
  EXPECT_EQ(shape->priority, kPopUpPriority);
  EXPECT_EQ(shape->depth, 1.0f);
  EXPECT_NE(velkor::draw::inserted_count, before);
  int drawn = 0;
  // Each visit to this shape adds one, so a shape entered twice would give 2 and fail.
  core_->draws->call_each([&](velkor::draw::node_t& node) { drawn += &node == shape.get(); });
  EXPECT_EQ(drawn, 1);
}

TEST_F(ShapeSprite, AMissingFileGivesAShapeThatDoesNothing) {
  // No file is written for image 404. The calls below have no checks of their own; they pass by
  // not crashing on the null sprite.
  const auto shape = Shape(404);
  EXPECT_EQ(shape->sprite, nullptr);
  shape->set_position(1.0f, 2.0f);
  shape->set_scale(2.0f);
  shape->set_opacity(1.0);
  const velkor::draw::bone_t context(velkor::graphic::identity_matrix(), 0, 1, -1, 1, true, 1.0);
  shape->draw(context);
}

}  // namespace
