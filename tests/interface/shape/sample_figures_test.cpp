// The sample's sprite figures through the sample's actor table: floor objects and items stand as
// their sprites with the three standing motions, and a floor object shows flat too; the snare and
// the Magma Heart stand as the held effects their holders keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "device/sprite/sprite.h"
#include "effect/library/large_spells/magma_pool.h"
#include "effect/library/trap/trap_marker.h"
#include "interface/actor/actor_info.h"
#include "interface/shape/load_puppet.h"
#include "interface/shape/puppet_ex.h"
#include "interface/shape/sprite_shape.h"
#include "interface/view/implement.h"
#include "puppet/holder/effect_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace {

using velkor::Interface::actorinf_t;

constexpr std::int32_t kFloorObjectRace = 0;
constexpr std::int32_t kItemCategories[] = {0x21000020, 0x21000030, 0x21000040, 0x21000050};

class ShapeSampleFigures : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    velkor::fld_table<actorinf_t>().unload();
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    view_ = velkor::Interface::implement_t::create({core_.get(), scene_.get(), nullptr, nullptr}, nullptr);
  }
  void TearDown() override {
    figure_.reset();
    view_.reset();
    scene_.reset();
    core_.reset();
    velkor::fld_table<actorinf_t>().unload();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The effect holder of the race's figure (kept while the test runs); null when there is none.
  velkor::puppet::effect_t* EffectHolderOf(std::int32_t race) {
    figure_ = view_->probe_puppet(race);
    if (figure_ == nullptr || figure_->first == nullptr) return nullptr;
    return dynamic_cast<velkor::puppet::effect_t*>(figure_->first->get()->main_holder.get());
  }

  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  std::shared_ptr<velkor::Interface::implement_t> view_;
  std::shared_ptr<velkor::Interface::race_puppet_t> figure_;
};

TEST_F(ShapeSampleFigures, FloorObjectsAndItemsStandAsTheirSprites) {
  std::vector<std::int32_t> races = {kFloorObjectRace};
  races.insert(races.end(), std::begin(kItemCategories), std::end(kItemCategories));
  for (const std::int32_t race : races) {
    SCOPED_TRACE(testing::Message() << "race " << std::hex << race);
    const auto figure = view_->probe_puppet(race);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->first, nullptr);
    auto* holder = dynamic_cast<velkor::puppet::sprite_t*>(figure->first->get()->main_holder.get());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->sprite(), nullptr) << "the sprite file and its picture load";
    for (const char* motion : {"STAND_1", "RUN_1", "BASIC_1"}) EXPECT_GE(holder->sprite()->FindAnimation(motion), 0) << motion;
  }
}

TEST_F(ShapeSampleFigures, AFloorObjectShowsFlat) {
  const auto puppet = velkor::Interface::load_puppet(*core_, scene_.get(), nullptr, kFloorObjectRace,
                                                     D3DXVECTOR2(10.0f, 10.0f), 1.0f, 0, 1.0);
  auto* figure = dynamic_cast<velkor::Interface::puppet_ex*>(puppet.get());
  ASSERT_NE(figure, nullptr);
  auto* shape = dynamic_cast<velkor::Interface::sprite_shape_t*>(figure->shape.get());
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->sprite, nullptr);
  EXPECT_EQ(shape->sprite->animationName, "STAND_1");
}

// The sample floor's snare stands as a trap marker, which its holder starts once the figure shows.
TEST_F(ShapeSampleFigures, TheSnareStandsAsATrapMarker) {
  velkor::puppet::effect_t* const holder = EffectHolderOf(0x21000090);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->pending_id() == 469 || dynamic_cast<efEffect::CTrap*>(holder->running()) != nullptr);
}

// The Magma Heart's figure is the lava pool: a held effect, so its holder keeps it and deletes it
// with the figure.
TEST_F(ShapeSampleFigures, TheMagmaHeartStandsAsTheHeldLavaPool) {
  velkor::puppet::effect_t* const holder = EffectHolderOf(0x21000173);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->pending_id() == 685 || dynamic_cast<efEffect::CMagma*>(holder->running()) != nullptr);
}

}  // namespace
