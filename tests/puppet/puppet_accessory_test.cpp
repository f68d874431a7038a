// Accessories of a sample figure: the slots its table entry numbers, the sample sword loaded into
// them and replaced, shown and hidden by a motion's events, hidden by a transparent puppet, kept
// loaded for the battle and made again on a copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "puppet/accessory.h"
#include "puppet/event/event_kinds.h"
#include "puppet/motion/play_result.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "puppet/table/table_entry.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/puppet/figure_holder.h"
#include "tests/puppet/front_view.h"
#include "tests/puppet/motion/motion_fixture.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::puppet_t;
using accessory_t = implement_t::accessory_t;

// Hangs sample models on a puppet made on a small test device and reads back their flags, alpha
// and reference counts. The table entry turns a slot number into a frame name, and a slot whose
// frame is found gets an accessory there, even if its model does not load. A frame advances the
// puppet and then runs pre_render, after which the models follow the events, the held show
// requests and the puppet's alpha. The fixture owns the table entry and the puppet just points to
// it, so a test can change it between calls.
class PuppetAccessories : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // The device comes first, and the archive must be in place before the figure is created from
    // it.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(puppet_test::capture_front_view(view_));

    handle_ = puppet_t::create(&host_, 'M', "FIGURE", 1.0f, true, true);
    puppet_ = handle_->get();
    // Slot 1 names a point past the names, slot 3 a frame the figure lacks.
    entry_.locaters = {"R_hand", "chest", "NO_SUCH_FRAME"};
    // Each slot holds an index into the names: 0 gives R_hand, 2 gives chest, 3 gives the missing
    // frame, and 1 holds 7, past the three names.
    entry_.accessories = std::make_unique<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 7, 1, 2});
    puppet_->entry = &entry_;
  }
  void TearDown() override {
    // The figure goes before the base teardown, so its models are released while the device is
    // still there.
    handle_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A missing list, a slot past its end and an empty slot come back alike as null.
  std::shared_ptr<accessory_t> slot(std::size_t index) const {
    if (!puppet_->accessories || index >= puppet_->accessories->size()) return nullptr;
    return (*puppet_->accessories)[index];
  }
  static std::uint32_t model_alpha(const accessory_t& accessory) {
    // Reads just the mesh on the root frame, and needs a loaded model that has one there.
    return static_cast<const D3DMesh*>(accessory.model->object->rootFrame->pMeshContainer)->alpha;
  }
  static std::uint8_t shown_flags(const accessory_t& accessory) {
    return accessory.model->flags & (CModel::kFlagPassDrawn | CModel::kFlagVisible);
  }
  // One frame of the puppet: its steps, then its placement with shadow and accessories.
  void run_frame(double seconds) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = true;
    puppet_->advance(state);
    puppet_->pre_render(view_);
  }

  test_support::TempFolder folder_;
  velkor::render::view_capture_t view_;
  velkor::core::has_3d_t host_{nullptr};
  implement_t::table_entry_t entry_;
  std::shared_ptr<puppet_t> handle_;
  implement_t* puppet_ = nullptr;
};

TEST_F(PuppetAccessories, OnlySlotsTheTableGivesAnAttachPointForAreFilled) {
  puppet_->set_accessory(0, "sword");
  const std::shared_ptr<accessory_t> sword = slot(0);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->slot, 0u);
  EXPECT_STREQ(sword->name.c_str(), "sword");
  ASSERT_NE(sword->attach, nullptr);
  ASSERT_NE(sword->model, nullptr);
  EXPECT_EQ(sword->model->refCount, 1);
  EXPECT_FALSE(sword->visible) << "a new accessory starts hidden";
  EXPECT_EQ(shown_flags(*sword), 0);

  // Slots 1 and 3 have no usable frame and 4 is past the table's four slots. The largest value
  // shows that the slot is checked before the list grows to fit it.
  for (const std::uint32_t empty : {1u, 3u, 4u, 0xffffffffu}) {
    SCOPED_TRACE(empty);
    puppet_->set_accessory(empty, "sword");
    EXPECT_EQ(slot(empty), nullptr);
  }
  EXPECT_EQ(puppet_->accessories->size(), 1u) << "no slot grows the list unless it is filled";

  // A model that does not load leaves an accessory that is never drawn.
  puppet_->set_accessory(2, "NO_SUCH_MODEL");
  ASSERT_NE(slot(2), nullptr);
  EXPECT_EQ(slot(2)->model, nullptr);
  // Filling slot 2 grows the list from 1 to 3, leaving a gap at slot 1.
  EXPECT_EQ(puppet_->accessories->size(), 3u);

  // An empty name clears the slot, as removal does. Removing slot 40 from a list of 3 changes
  // nothing.
  puppet_->set_accessory(0, "");
  EXPECT_EQ(slot(0), nullptr);
  puppet_->remove_accessory(2);
  puppet_->remove_accessory(40);
  EXPECT_EQ(slot(2), nullptr);

  puppet_->entry = nullptr;
  puppet_->set_accessory(0, "sword");
  EXPECT_EQ(slot(0), nullptr);
}

TEST_F(PuppetAccessories, ASecondNameReplacesTheFirstAccessory) {
  puppet_->set_accessory(0, "sword");
  // The temporary pointer from slot ends with this line, so the weak one expires as soon as the
  // puppet lets the accessory go.
  std::weak_ptr<accessory_t> first = slot(0);
  puppet_->set_accessory(0, "FIGURE");
  EXPECT_TRUE(first.expired());
  ASSERT_NE(slot(0), nullptr);
  EXPECT_STREQ(slot(0)->name.c_str(), "FIGURE");
  ASSERT_NE(slot(0)->model, nullptr);
  EXPECT_NE(D3DObject::FindFrame(slot(0)->model->object->rootFrame, "chest"), nullptr);
}

TEST_F(PuppetAccessories, AMotionShowsItsAccessoryFromItsShowEventUntilItsHideEvent) {
  puppet_->set_accessory(0, "sword");
  auto swing = puppet_test::motion_of({puppet_test::wait_part(1.0)});
  swing->events.emplace(0.2, std::make_unique<velkor::puppet::show_accessory_t>(std::vector<std::int32_t>{0}));
  swing->events.emplace(0.6, std::make_unique<velkor::puppet::hide_accessory_t>(std::vector<std::int32_t>{0}));
  entry_.motions["SWING"] = swing;
  ASSERT_TRUE(puppet_->play("SWING", -1, 0, 0, 0.0).started);
  // The reference outlives the temporary pointer because the puppet's list holds the accessory, so
  // slot 0 must not be replaced during the loop.
  const accessory_t& sword = *slot(0);

  struct step_t {
    double seconds;  // the motion's clock after the frame
    bool visible;
    std::uint8_t flags;
    std::uint32_t alpha;
  };
  constexpr std::uint8_t kShown = CModel::kFlagVisible;
  constexpr std::uint8_t kDrawn = CModel::kFlagVisible | CModel::kFlagPassDrawn;
  // With events at 0.2 and 0.6, the frame reaching 0.3 sets just the visible flag, and the pass
  // flag follows a frame later at 0.4. Hiding clears both flags and the alpha in one frame.
  for (const step_t& step : {step_t{0.1, false, 0, 0}, step_t{0.3, true, kShown, 255}, step_t{0.4, true, kDrawn, 255},
                             step_t{0.5, true, kDrawn, 255}, step_t{0.7, false, 0, 0}, step_t{0.9, false, 0, 0}}) {
    SCOPED_TRACE(step.seconds);
    // The step is worked out from the player's clock, so each frame lands on its table time and
    // rounding does not add up.
    run_frame(step.seconds - puppet_->player->clock);
    EXPECT_EQ(sword.visible, step.visible);
    EXPECT_EQ(shown_flags(sword), step.flags);
    EXPECT_EQ(model_alpha(sword), step.alpha);
  }
}

TEST_F(PuppetAccessories, ATransparentPuppetHidesEveryAccessoryThoughShowRequestsAreHeld) {
  puppet_->set_accessory(0, "sword");
  puppet_->set_accessory(2, "sword");
  auto request = std::make_shared<std::int32_t>(1);
  for (const std::size_t index : {0u, 2u}) slot(index)->show_requests.push_back(request);
  // Two frames are run because the pass flag comes one frame after the visible one.
  run_frame(0.0);
  run_frame(0.0);
  for (const std::size_t index : {0u, 2u}) ASSERT_EQ(shown_flags(*slot(index)), CModel::kFlagVisible | CModel::kFlagPassDrawn);

  // The transparency lasts while this pointer is held; dropping it below ends it, with the show
  // requests untouched throughout.
  std::shared_ptr<double> transparent = handle_->push_alpha(0.0);
  run_frame(0.0);
  for (const std::size_t index : {0u, 2u}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(slot(index)->visible);
    EXPECT_FALSE(slot(index)->drawn);
    EXPECT_EQ(shown_flags(*slot(index)), 0);
    EXPECT_EQ(model_alpha(*slot(index)), 0u);
  }
  transparent.reset();
  run_frame(0.0);
  EXPECT_TRUE(slot(0)->visible) << "the held request shows it again";
}

TEST_F(PuppetAccessories, CollectedModelsStayLoadedWhileTheListHoldsThem) {
  puppet_->set_accessory(0, "sword");
  puppet_->set_accessory(2, "NO_SUCH_MODEL");
  CModel* sword = slot(0)->model;
  std::vector<std::shared_ptr<void>> kept;
  puppet_->collect_accessory_models(kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].get(), sword);
  // One reference is the accessory's and one the list's. After the removal the list's keeps the
  // raw pointer valid for the last check, so the list is cleared after it.
  EXPECT_EQ(sword->refCount, 2);
  puppet_->remove_accessory(0);
  EXPECT_EQ(sword->refCount, 1);
  kept.clear();
}

// A holder that copies itself stands in for the model figure here.
TEST_F(PuppetAccessories, ACopyCarriesEachAccessoryAgainAtACopyOfItsAttachPoint) {
  auto source = std::make_shared<implement_t>(1.0f);
  source->main_holder = std::make_unique<puppet_test::figure_holder_t>();
  source->entry = &entry_;
  // Slot 2 maps to name 1, so this moves its attach point from chest to L_Tip.
  entry_.locaters[1] = "L_Tip";
  source->set_accessory(2, "sword");
  std::shared_ptr<implement_t> copy = source->duplicate();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->accessories, nullptr);
  ASSERT_EQ(copy->accessories->size(), 3u);
  EXPECT_EQ((*copy->accessories)[0], nullptr);
  const std::shared_ptr<accessory_t> original = (*source->accessories)[2];
  const std::shared_ptr<accessory_t> carried = (*copy->accessories)[2];
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->slot, 2u);
  EXPECT_STREQ(carried->name.c_str(), "sword");
  ASSERT_NE(carried->model, nullptr);
  EXPECT_NE(carried->model, original->model) << "loaded again";
  ASSERT_NE(carried->attach, nullptr);
  // The copy hangs on a frame of its own at the same position, so the pointers differ while the
  // positions compare equal.
  EXPECT_NE(carried->attach, original->attach);
  EXPECT_EQ(*carried->attach->position(), *original->attach->position());
}

}  // namespace
