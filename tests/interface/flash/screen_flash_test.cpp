// The screen flash's phases and its full white on the device, and the flying item's arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/dispatch/effect_request.h"
#include "interface/flash/fly_appearance.h"
#include "interface/flash/parabola.h"
#include "interface/effect/screen_objects.h"
#include "interface/flash/screen_flash.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "tests/interface/screen_pixels_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "widget/solid_box.h"

namespace {

using velkor::Interface::playScreenFlash;
using velkor::Interface::white_t;

// The core is made with two null arguments, and the tests on this fixture drive it through its
// advancers alone, so phases and positions can be checked without drawing.
class FlashCore : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    life_ = std::make_shared<int>(1);
    // The fixture keeps its own reference to this token until it is destroyed, so the entry in the
    // core's list has an owner for the whole test.
    core_->life->tokens.push_back(life_);
  }
  // Runs one advance step with no input and no drawing. The same time goes into dt and elapsed,
  // and running = false stands for a frame in which game time does not move.
  void Frame(double seconds, bool running = true) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = running;
    core_->advancers->advance_all(state);
  }

  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<int> life_;
};

// The quick rows add up as 0.1 s of fade-in, 0.1 s of hold and 0.3 s of fade-out. A phase that
// passed its surplus on would show here as an alpha below 1.0 in the first frames of the hold or
// as a flash that ends too early.
TEST_F(FlashCore, EachSpeedFadesInHoldsAndFadesOutWithoutCarryingAPhasesLastFrame) {
  struct Step {
    double seconds;
    // Compared only while alive is true; the 0.0 and 1.0 in the rows that end a flash are not
    // read.
    double alpha;
    bool alive;
  };
  struct Case {
    velkor::Interface::ScreenFlashSpeed speed;
    double fade_out;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // The first frame only starts the fade-in; its time is not counted.
      {velkor::Interface::screen_flash_quick,
       0.3,
       {{0.05, 0.0, true},
        {0.05, 0.5, true},
        {0.05, 1.0, true},   // fade-in done: the hold starts from 0
        {0.05, 1.0, true},
        {0.05, 1.0, true},   // hold done: the fade-out starts from 0
        {0.15, 0.5, true},
        {0.15, 0.0, false}}},
      // No fade-out time: gone in the frame that ends the hold.
      {velkor::Interface::screen_flash_slow, 0.0, {{0.02, 0.0, true}, {0.1, 1.0, true}, {0.2, 1.0, true},
                                                   {0.1, 1.0, false}}},
      // Full white in its first running frame, then out over the fade-out time.
      {velkor::Interface::screen_flash_instant, 0.2, {{0.02, 1.0, true}, {0.1, 0.5, true}, {0.1, 0.0, false}}},
  };
  // The cases share one core. The last step of a case requires its flash to be gone, so the next
  // one starts with no earlier flash still running.
  for (const Case& c : cases) {
    // Held weakly so that the test does not prolong the flash: expiry then means that the core has
    // let it go.
    const std::weak_ptr<white_t> flash = playScreenFlash(*core_, c.speed, c.fade_out);
    ASSERT_FALSE(flash.expired());
    const std::weak_ptr<velkor::widget::solid_box_t> box = flash.lock()->box;
    // 0x7ffffffc is 3 below the largest signed 32-bit value, which leaves just three higher
    // priorities.
    EXPECT_EQ(box.lock()->priority, 0x7ffffffc);
    EXPECT_EQ(box.lock()->depth, 1.0f);
    int index = 0;
    for (const Step& step : c.steps) {
      Frame(step.seconds);
      // This has to be an ASSERT: if the flash ended early, the next line would follow an empty
      // pointer. The step index in the message tells which row of the case failed.
      ASSERT_EQ(!flash.expired(), step.alive) << c.speed << " step " << index;
      if (step.alive) { EXPECT_NEAR(box.lock()->alpha(), step.alpha, 1e-9) << c.speed << " step " << index; }
      ++index;
    }
    EXPECT_TRUE(box.expired()) << "the box goes with the flash";
  }
}

// Only running is false in the frozen frames; they still carry a large dt, so the flash has to
// look at the flag and not at the time alone.
TEST_F(FlashCore, AFrameWhoseTimeStandsFreezesTheFlash) {
  const std::weak_ptr<white_t> flash = playScreenFlash(*core_, velkor::Interface::screen_flash_quick, 0.1);
  Frame(0.05);
  // The first frame only starts the fade-in, so a second one is needed to reach the middle of it.
  // An alpha of 0.5 can be told from both the start and the end of the phase.
  Frame(0.05);
  const double alpha = flash.lock()->box->alpha();
  // Ten seconds in all, against the 0.3 s that this flash lasts from fade-in to fade-out; counting
  // even one of these frames would change the alpha or end it.
  for (int frame = 0; frame < 10; ++frame) Frame(1.0, false);
  ASSERT_FALSE(flash.expired());
  EXPECT_EQ(flash.lock()->box->alpha(), alpha);
  EXPECT_EQ(flash.lock()->state, white_t::fading_in);
}

class FlashPixels : public screen_test::ScreenPixelsFixture {};

TEST_F(FlashPixels, AtFullWhiteTheWholeScreenIsWhite) {
  // The instant speed is fully white in its first running frame, so the single 0.02 s step below
  // is enough and nothing of the one-second fade-out has been spent when the screen is drawn.
  playScreenFlash(*core_, velkor::Interface::screen_flash_instant, 1.0);
  velkor::inputter::state_t state;
  state.dt = state.elapsed = 0.02;
  state.running = true;
  core_->advancers->advance_all(state);
  ASSERT_NO_FATAL_FAILURE(DrawCore());
  // The four corners and the centre of the 64 x 64 screen; a box that is a pixel short on one side
  // would leave a corner in another colour.
  for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}})
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

// The first x is 0, so the three are moved by 1 to 1, 1.5 and 2. The curve -8(x - 1)(x - 2) then
// gives a = -8, b = 24, c = -16, and at 1.5 it yields -18 + 36 - 16 = 2. Callers still pass the
// unshifted x.
TEST(FlashParabola, TheArcThroughThreePointsShiftsOffAZeroX) {
  const auto arc = velkor::Interface::fit_parabola3(0.0f, 0.0f, 0.5f, 2.0f, 1.0f, 0.0f);
  EXPECT_EQ(arc.shift, 1.0f);
  EXPECT_FLOAT_EQ(arc.a, -8.0f);
  EXPECT_FLOAT_EQ(arc.b, 24.0f);
  EXPECT_FLOAT_EQ(arc.c, -16.0f);
  EXPECT_NEAR(arc(0.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(arc(0.5f), 2.0f, 1e-5f);
  EXPECT_NEAR(arc(1.0f), 0.0f, 1e-5f);
}

class FlashFlight : public FlashCore {
 protected:
  void SetUp() override {
    // The core has to exist first, because the 3D host below is made from its raw pointer.
    FlashCore::SetUp();
    SetProgramFolder(program_.path().wstring());
    host_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
  }
  void TearDown() override {
    // Released here, while the fixture still holds the core whose raw pointer it was given.
    host_.reset();
    SetProgramFolder(L"");
  }
  // Packs a flight into an effect request: position and target are its ends, param1 the seconds
  // and param2 the height of the arc. The result is weak, so a landed flight can be seen to
  // expire.
  std::weak_ptr<velkor::Interface::fly_appearance_t> Fly(const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                                                         float seconds, float arc) {
    efEffect::SEffectRequest request;
    request.position = from;
    request.target = to;
    request.param1 = efEffect::SEffectParam::FromFloat(seconds);
    request.param2 = efEffect::SEffectParam::FromFloat(arc);
    return velkor::Interface::start_fly_appearance(*core_, host_.get(), request, "ITEM005");
  }

  // The comma operator makes the temporary home come first and the folder second. Both happen
  // while the fixture is constructed, before SetUp reads the path.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::unique_ptr<velkor::core::has_3d_t> host_;
};

TEST_F(FlashFlight, AFlatFlightGoesStraightAndSwellsHalfway) {
  const auto flight = Fly({0.0f, 2.0f, 0.0f}, {10.0f, 2.0f, -4.0f}, 1.0f, 0.0f);
  ASSERT_FALSE(flight.expired());
  // This strong reference keeps the item readable after the flight has gone, which the checks of
  // the landing position rely on.
  const std::shared_ptr<velkor::puppet::puppet_t> item = flight.lock()->item;
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->get(), nullptr);
  // Half of the one-second flight: x is halfway from 0 to 10, z halfway from 0 to -4, and the size
  // factors stand at 1.25 before they return to 1 at the end.
  Frame(0.5);
  EXPECT_NEAR(item->get()->position.x, 5.0f, 1e-5f);
  EXPECT_NEAR(item->get()->position.y, 2.0f, 1e-5f);
  EXPECT_NEAR(item->get()->position.z, -2.0f, 1e-5f);
  EXPECT_NEAR(item->get()->horizontal_factor, 1.25f, 1e-5f);
  EXPECT_NEAR(item->get()->vertical_factor, 1.25f, 1e-5f);
  Frame(10.0, false);
  EXPECT_FALSE(flight.expired()) << "frozen while time stands";
  Frame(0.5);
  EXPECT_TRUE(flight.expired()) << "landed and gone";
  // Compared exactly, so the landing has to leave the item on the target itself and not merely
  // close to it.
  EXPECT_EQ(item->get()->position, D3DXVECTOR3(10.0f, 2.0f, -4.0f));
  EXPECT_NEAR(item->get()->horizontal_factor, 1.0f, 1e-5f);
}

TEST_F(FlashFlight, AnArcRisesAboveTheMeanHeightAndNoFlightTimeLandsAtOnce) {
  // Heights 0 and 2 have a mean of 1; with an arc of 3 the item is at 4 after one of its two
  // seconds.
  const auto flight = Fly({0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.0f}, 2.0f, 3.0f);
  const std::shared_ptr<velkor::puppet::puppet_t> item = flight.lock()->item;
  Frame(1.0);
  EXPECT_NEAR(item->get()->position.y, 4.0f, 1e-5f) << "mean 1 plus arc 3";
  // A negative time is replaced by the smallest positive normal float, so the flight time stays
  // above zero and any ordinary frame exceeds it.
  const auto instant = Fly({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, -1.0f, 0.0f);
  EXPECT_EQ(instant.lock()->flight_time, static_cast<double>(std::numeric_limits<float>::min()));
  Frame(0.02);
  EXPECT_TRUE(instant.expired()) << "landed in the first running frame";
}

}  // namespace

namespace {

class FlashEntries : public FlashFlight {};

TEST_F(FlashEntries, TheEffectEntriesStartTheFlashAndTheFlyingItemInTheViewsCore) {
  // The view gets the fixture's own core and host, so whatever the entries start turns up in the
  // list inspected here.
  const auto view = velkor::Interface::implement_t::create({core_.get(), host_.get(), nullptr, nullptr}, nullptr);
  // Taken after the view is made, so nodes that its creation may add do not count; only the growth
  // by one per entry matters.
  const std::size_t before = core_->owned->size();
  // The number 2 selects the instant speed, as the check of the speed below shows.
  velkor::Interface::start_white_flash(*view, 2, 0.2);
  ASSERT_EQ(core_->owned->size(), before + 1);
  const auto* flash = dynamic_cast<white_t*>(core_->owned->nodes.back().get());
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->speed, velkor::Interface::screen_flash_instant);
  EXPECT_EQ(flash->fade_out, 0.2);

  efEffect::SEffectRequest request;
  request.target = D3DXVECTOR3(5.0f, 0.0f, 0.0f);
  request.param1 = efEffect::SEffectParam::FromFloat(0.5f);
  velkor::Interface::start_flying_item(*view, request);
  ASSERT_EQ(core_->owned->size(), before + 2);
  // New nodes are appended, so the last one is the flight and the flash stands before it.
  const auto* flight = dynamic_cast<velkor::Interface::fly_appearance_t*>(core_->owned->nodes.back().get());
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(flight->flight_time, 0.5);
  EXPECT_EQ(flight->end, request.target);
}

}  // namespace
