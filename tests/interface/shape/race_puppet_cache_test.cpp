// The view's figure of each race is made once and kept; a race without figure is asked again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "interface/actor/actor_info.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace {

using velkor::Interface::actorinf_t;

class ShapeRacePuppets : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    velkor::fld_table<actorinf_t>().unload();
    actorinf_t record;
    std::memset(&record, 0, sizeof record);
    record.key = 7;
    record.figure_kind = 'S';
    record.image_number = 12;
    record.size_factor = 1.0f;
    program_.write("data/btActor.dat", test_support::FldFile(std::vector<actorinf_t>{record}));
    sprite_test::File file;
    file.animations = {{"STAND_1", "s100 p1"}};
    program_.write("sprite/UNIT/CH012.spr", file.Bytes());
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    velkor::Interface::implement_t::links_t links;
    links.core = core_.get();
    links.scene = scene_.get();
    view_ = velkor::Interface::implement_t::create(links, nullptr);
  }
  void TearDown() override {
    view_.reset();
    scene_.reset();
    core_.reset();
    velkor::fld_table<actorinf_t>().unload();
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  std::shared_ptr<velkor::Interface::implement_t> view_;
};

TEST_F(ShapeRacePuppets, TheSameRaceTwiceIsMadeOnce) {
  EXPECT_EQ(view_->puppet_cache, nullptr) << "made on first use";
  const std::shared_ptr<velkor::Interface::race_puppet_t> first = view_->puppet(7);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->first, nullptr);
  EXPECT_EQ(view_->puppet(7), first);
  EXPECT_EQ(view_->puppet_cache->size(), 1u);
}

TEST_F(ShapeRacePuppets, ARaceWithoutFigureLeavesAnEmptyEntry) {
  EXPECT_EQ(view_->puppet(8), nullptr);
  EXPECT_EQ(view_->puppet(8), nullptr);
  ASSERT_NE(view_->puppet_cache, nullptr);
  EXPECT_EQ(view_->puppet_cache->count(8), 1u);
}

}  // namespace
