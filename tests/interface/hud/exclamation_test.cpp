// The exclamation mark: its fade and spring over its one second above the cell.
#include <gtest/gtest.h>

#include <memory>

#include "interface/hud/exclamation.h"
#include "tests/interface/hud/pop_fixture.h"
#include "widget/image_box.h"

namespace {

using velkor::Interface::exclamation_alpha;
using velkor::Interface::exclamation_spring;
using velkor::Interface::pop_exclamation_t;

// Reaches marks through the node list that the pop fixture keeps for the core. The cast gives null
// when the node at that index is of another type, so a wrong index fails at the first use of the
// mark.
class ExclamationTest : public pop_test::PopFixture {
 protected:
  const pop_exclamation_t* Mark(std::size_t index) const {
    return dynamic_cast<const pop_exclamation_t*>(Added(index));
  }
};

TEST(ExclamationCurves, FadeAndSpringAtTheirTurningPoints) {
  struct point_t {
    double age;
    double alpha;
    float spring;
  };
  // At age 0.05 the fade is halfway up, and the spring is a third of the way from 0.05 to 1: 0.05
  // + 0.95 / 3, about 0.367.
  for (const point_t& p : {point_t{0.0, 0.0, 0.05f}, point_t{0.05, 0.5, 0.05f + 0.95f * (0.05 / 0.15)},
                           point_t{0.2, 1.0, 0.975f}, point_t{0.3, 1.0, 0.975f}, point_t{0.5, 1.0, 1.0f},
                           point_t{0.95, 0.5, 1.0f}, point_t{1.2, 0.0, 1.0f}}) {
    EXPECT_NEAR(exclamation_alpha(p.age), p.alpha, 1e-9) << p.age;
    EXPECT_NEAR(exclamation_spring(p.age), p.spring, 1e-6) << p.age;
  }
}

TEST_F(ExclamationTest, TheMarkStandsAHundredAboveItsCellForOneSecond) {
  velkor::Interface::start_exclamation(*core_, {4, 3});
  ASSERT_EQ(Live(), 1u);
  const velkor::widget::image_box_t& picture = *Mark(0)->picture;
  EXPECT_EQ(picture.position(), D3DXVECTOR2(640.0f, 260.0f));
  EXPECT_EQ(picture.alpha(), 0.0);
  // The spring squeezes the height only: 0.25 * 0.05 = 0.0125 at birth, while the width is 0.25
  // from the start.
  EXPECT_EQ(picture.scale(), D3DXVECTOR2(0.25f, 0.25f * 0.05f));
  EXPECT_EQ(picture.priority, velkor::Interface::exclamation_priority);

  Frame(0.5, false);
  EXPECT_EQ(Mark(0)->age, 0.0) << "time that does not run does not age it";
  Frame(0.5);
  EXPECT_EQ(picture.alpha(), 1.0);
  EXPECT_EQ(picture.scale(), D3DXVECTOR2(0.25f, 0.25f));

  // The first mark is 0.5 old here, so the next half second ends it and leaves the second at 0.5.
  // The picture reference belongs to the first mark and must not be read after that.
  velkor::Interface::start_exclamation(*core_, {4, 3});
  EXPECT_EQ(Live(), 2u) << "a second mark on the cell is a node of its own";
  Frame(0.5);
  EXPECT_EQ(Live(), 1u);
  Frame(0.5);
  EXPECT_EQ(Live(), 0u);
}

}  // namespace
