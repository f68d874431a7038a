// Pop-up pictures: the five motions' rise, growth and fade, their end, and the cockpit's item
// pop-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "interface/hud/cockpit.h"
#include "interface/hud/pop_any.h"
#include "interface/hud/shapes.h"
#include "tests/interface/hud/pop_fixture.h"
#include "tests/support/fld_file.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"
#include "widget/image_box.h"

namespace {

using pop_test::recording_shape_t;
namespace POP_ANY = velkor::Interface::POP_ANY;

// Checks pop-ups in two ways. The motion tests give the pop-up a recording shape and compare the
// place, scale and opacity it was last asked for after frames of chosen length. The cockpit tests
// write small unit and image tables, pop an item by its id, and look inside the live pop-up for
// its motion and picture. Both count the nodes added to the core since the fixture's start, so a
// loop must clear them before its next round. The cell used here lies at world x 0, the middle of
// the layout at x 640.
constexpr velkor::horizontal_t<int> kCell{4, 3};

class PopAnyTest : public pop_test::PopFixture {
 protected:
  // The shape is shared between the test and the pop-up, so it can be read after the pop-up has
  // ended.
  std::shared_ptr<recording_shape_t> Pop(std::int32_t motion, velkor::horizontal_t<int> cell = kCell) {
    auto shape = std::make_shared<recording_shape_t>();
    POP_ANY::make_pop(*core_, cell, POP_ANY::find_motion(motion), shape);
    return shape;
  }
};

struct motion0_point_t {
  double age;
  float y;
  float scale;
  double opacity;
};

TEST_F(PopAnyTest, MotionZeroRisesGrowsHoldsAndFadesWithTheFifthRoot) {
  const double fifth = 0.2;
  // The curves behind the points: a rise of 75 pixels over 1.4 s, growth from 0.25 over 0.6 s and
  // a fade-in over 0.5 s, each put to the power 0.2. The last point lies 0.165 s before 2.5 s,
  // half of a linear 0.33 s fade-out.
  const motion0_point_t points[] = {
      {0.0, 285.0f, static_cast<float>(std::pow(0.25, fifth)), 0.0},
      {0.3, static_cast<float>(285.0 - 75.0 * std::pow(0.3 / 1.4, fifth)),
       static_cast<float>(std::pow(0.25 + 0.75 * 0.5, fifth)), std::pow(0.6, fifth)},
      {0.7, static_cast<float>(285.0 - 75.0 * std::pow(0.5, fifth)), 1.0f, 1.0},
      {2.335, 210.0f, 1.0f, 0.5},
  };
  for (const motion0_point_t& point : points) {
    auto shape = Pop(0);
    // One frame covers the whole age, so the values must follow from the age and not from the
    // number of frames. At age 0 no frame runs and the values are those set at creation.
    if (point.age > 0.0) Frame(point.age);
    EXPECT_FLOAT_EQ(shape->x, 640.0f) << point.age;
    EXPECT_NEAR(shape->y, point.y, 1e-3) << point.age;
    EXPECT_NEAR(shape->scale, point.scale, 1e-6) << point.age;
    EXPECT_NEAR(shape->opacity, point.opacity, 1e-9) << point.age;
    ClearAdded();
  }
}

TEST_F(PopAnyTest, MotionTwoStartsOpaqueKeepsItsOneScaleAndIsGoneAfterSevenTenths) {
  auto shape = Pop(2);
  EXPECT_EQ(shape->scale_calls, 1);
  EXPECT_EQ(shape->scale, 0.66f);
  EXPECT_EQ(shape->opacity, 1.0);
  Frame(0.5);
  EXPECT_EQ(shape->scale_calls, 1);
  // The fade-out starts at 0.7 - 0.33 = 0.37 s, so at 0.5 s the opacity is 1 - 0.13 / 0.33, about
  // 0.61.
  EXPECT_NEAR(shape->opacity, 1.0 - (0.5 - (0.7 - 0.33)) / 0.33, 1e-12);
  EXPECT_EQ(Live(), 1u);
  Frame(0.2);
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(shape.use_count(), 1) << "the pop-up let its shape go";
}

TEST_F(PopAnyTest, AFrameWithoutRunningTimeChangesNothing) {
  auto shape = Pop(0);
  Frame(0.4);
  // Counting the calls catches a pop-up that sets the same values again, which the values alone
  // would not show.
  const int calls = shape->calls;
  const float y = shape->y;
  Frame(0.0);
  Frame(0.5, false);
  EXPECT_EQ(shape->calls, calls);
  EXPECT_EQ(shape->y, y);
}

TEST_F(PopAnyTest, AnInvalidCellGivesNotANumberPlaces) {
  // The lowest int marks a cell as invalid. The place becomes not a number, but the age still
  // runs, so the pop-up ends at 1.25 s.
  auto shape = Pop(1, {static_cast<int>(0x80000000u), 3});
  EXPECT_TRUE(std::isnan(shape->x));
  EXPECT_EQ(shape->opacity, 0.0);
  Frame(1.25);
  EXPECT_EQ(Live(), 0u) << "it still lives out its motion";
}

class CockpitPopTest : public pop_test::PopFixture {
 protected:
  void SetUp() override {
    PopFixture::SetUp();
    cockpit_ = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
    cockpit_->core = core_.get();
    velkor::info::unitinf_t item{};
    item.id = 0x06000001;
    item.family_id = 0x21000050;
    velkor::info::unitinf_t plain{};
    plain.id = 0x06000002;
    program_.write("data/btUnit.dat", test_support::FldFile(std::vector{item, plain}));
    velkor::imageinf_t icon;
    // Zeroing the whole record fills the unused fields and keeps the name terminated, since
    // strncpy is given one byte less than the array.
    std::memset(&icon, 0, sizeof icon);
    icon.id = 0x21200050;
    icon.right = 20.0f;
    icon.bottom = 12.0f;
    std::strncpy(icon.name, "battle\\icons", sizeof icon.name - 1);
    program_.write("data/btImage.dat", test_support::FldFile(std::vector{icon}));
    // The tables are shared by the whole process; dropping them after writing makes the next
    // lookup read these files.
    Unload();
  }
  void TearDown() override {
    // The cockpit holds a plain pointer to the core, so it goes before the base class releases the
    // core.
    cockpit_.reset();
    Unload();
    PopFixture::TearDown();
  }
  static void Unload() {
    velkor::fld_table<velkor::info::unitinf_t>().unload();
    velkor::fld_table<velkor::imageinf_t>().unload();
  }
  const POP_ANY::pop_any_t* Only() const {
    if (Live() != 1) return nullptr;
    return dynamic_cast<const POP_ANY::pop_any_t*>(Added(0));
  }
  // Null when there is not exactly one pop-up, when its shape is not an image, or when the image
  // has no picture.
  const velkor::widget::image_box_t* Picture() const {
    const POP_ANY::pop_any_t* pop = Only();
    const auto* shape = pop != nullptr ? dynamic_cast<const POP_ANY::image_shape_t*>(pop->shape.get()) : nullptr;
    return shape != nullptr ? shape->picture.get() : nullptr;
  }

  std::shared_ptr<velkor::Interface::cockpit_t> cockpit_;
};

TEST_F(CockpitPopTest, AnItemPopsItsIconWithTheMotionOfItsKind) {
  struct case_t {
    std::int32_t kind;
    double end;
  };
  // Kinds 7 and -1 lie outside the five motions and both get the one that ends at 1.25 s.
  for (const case_t& c : {case_t{0, 2.5}, case_t{2, 0.7}, case_t{4, 2.5}, case_t{7, 1.25}, case_t{-1, 1.25}}) {
    cockpit_->pop_item(0x06000001, kCell, c.kind);
    ASSERT_NE(Only(), nullptr) << c.kind;
    EXPECT_EQ(Only()->motion->end, c.end) << c.kind;
    ASSERT_NE(Picture(), nullptr);
    EXPECT_EQ(Picture()->quad().right - Picture()->quad().left, 20.0f) << "image family | 0x200000";
    EXPECT_EQ(Picture()->priority, POP_ANY::image_shape_priority);
    ClearAdded();
  }
}

TEST_F(CockpitPopTest, AnUnknownItemPopsNothingAndAnItemWithoutFamilyPopsNoPicture) {
  cockpit_->pop_item(0x06000099, kCell, 1);
  EXPECT_EQ(Live(), 0u);
  // This record exists but its family is 0, so a pop-up with an image box is made all the same.
  cockpit_->pop_item(0x06000002, kCell, 1);
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(Picture()->texture(), nullptr) << "image 0 has no record";
}

}  // namespace
