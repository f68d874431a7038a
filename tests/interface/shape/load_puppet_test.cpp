// Flat figures by race: where a sprite figure stands, which kinds give a figure, and the radar a
// model figure moves out of the way while it lives.
#include "interface/shape/load_puppet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/sprite/sprite.h"
#include "interface/actor/actor_info.h"
#include "interface/shape/puppet_ex.h"
#include "interface/shape/sprite_shape.h"
#include "interface/view/view_facade.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::load_puppet;

// The tests load figures through load_puppet from a four-record actor table that the fixture
// writes into a temporary program folder, with one sprite file for race 1. The table is reached
// through a shared accessor, so it is unloaded before and after a test to keep records from
// leaking between tests. The interface scale, the content rectangle and the radar are replaced by
// lambdas, which makes the expected numbers exact. Figures are held in locals, so they are gone
// before TearDown drops the scene and then the core they were made from.
actorinf_t Record(int32_t race, char kind, int32_t image) {
  actorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.key = race;
  record.figure_kind = kind;
  record.image_number = image;
  record.size_factor = 1.0f;
  record.flat_scale = 1.0f;
  // Seven bytes are the six letters and the terminator. The fixture writes no model of this name,
  // so loading an 'M' record fails on purpose.
  std::memcpy(record.model_name, "ABSENT", 7);
  return record;
}

class ShapeLoadPuppet : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    velkor::fld_table<actorinf_t>().unload();
    actorinf_t sprite = Record(1, 'S', 5);
    // Values other than 1 and 0 make each factor and offset show up in the position and scale the
    // sprite test computes.
    sprite.size_factor = 2.0f;
    sprite.flat_x = 0.5f;
    sprite.flat_y = -1.0f;
    sprite.flat_scale = 1.5f;
    program_.write("data/btActor.dat", test_support::FldFile(std::vector<actorinf_t>{
                                           sprite, Record(2, 'M', 0), Record(3, 'E', 7), Record(4, 'm', 0)}));
    // Image number 5 of race 1 leads to ch005.spr.
    sprite_test::File file;
    file.animations = {{"STAND_1", "s100 p1"}};
    program_.write("sprite/unit/ch005.spr", file.Bytes());
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
  }
  void TearDown() override {
    // The scene was built on the raw pointer of the core, so it has to go first.
    scene_.reset();
    core_.reset();
    // Links outlive a test, so the defaults come back before the next one runs.
    velkor::scene_links::restore_default_links();
    velkor::graphic::set_settings_links({[] { return 1.0; }, {}, nullptr});
    velkor::fld_table<actorinf_t>().unload();
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
};

TEST_F(ShapeLoadPuppet, ASpriteFigureStandsAtItsOffsetFromTheLayoutPoint) {
  velkor::graphic::set_settings_links({[] { return 1.25; }, {}, nullptr});
  velkor::scene_links::shell_links_t links;
  // A left edge of 10 and a top edge of 20 differ, so swapping them would fail the test.
  links.content_rect = [] { return platform::win::RECT{10, 20, 1610, 920}; };
  velkor::scene_links::set_shell_links(links);

  // The caller passes scale 2, priority 0 and opacity 0.5; the product s also takes in the
  // interface scale, the record's size factor and its flat scale.
  const auto puppet = load_puppet(*core_, nullptr, nullptr, 1, D3DXVECTOR2(100.0f, 40.0f), 2.0f, 0, 0.5);
  auto* figure = dynamic_cast<velkor::Interface::puppet_ex*>(puppet.get());
  ASSERT_NE(figure, nullptr);
  auto* shape = dynamic_cast<velkor::Interface::sprite_shape_t*>(figure->shape.get());
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->sprite, nullptr);
  EXPECT_EQ(shape->priority, 0x7fff8011) << "whatever priority the caller asks";
  // s = 2 x 1.25 x 2 x 1.5 = 7.5
  EXPECT_FLOAT_EQ(shape->sprite->x, 7.5f * 0.5f + 100.0f * 1.25f + 10.0f);
  // In numbers, x is 3.75 + 125 + 10 = 138.75 and y is -7.5 + 50 + 20 = 62.5.
  EXPECT_FLOAT_EQ(shape->sprite->y, 7.5f * -1.0f + 40.0f * 1.25f + 20.0f);
  EXPECT_FLOAT_EQ(shape->sprite->scaleX, 7.5f * 2.0f * 0.575f);
  // 0.5 x 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(shape->sprite->colour >> 24, 128u);
  puppet->set_opacity(1.0);
  EXPECT_EQ(shape->sprite->colour >> 24, 255u);
}

TEST_F(ShapeLoadPuppet, OnlySpritesAndSceneModelsGiveFigures) {
  const D3DXVECTOR2 at(0.0f, 0.0f);
  EXPECT_EQ(load_puppet(*core_, scene_.get(), nullptr, 99, at, 1.0f, 0, 1.0), nullptr) << "no record";
  EXPECT_EQ(load_puppet(*core_, scene_.get(), nullptr, 3, at, 1.0f, 0, 1.0), nullptr) << "an effect figure";
  EXPECT_EQ(load_puppet(*core_, scene_.get(), nullptr, 4, at, 1.0f, 0, 1.0), nullptr) << "'m' is not 'M' here";
  EXPECT_EQ(load_puppet(*core_, nullptr, nullptr, 2, at, 1.0f, 0, 1.0), nullptr) << "a model without scene";
  EXPECT_NE(load_puppet(*core_, scene_.get(), nullptr, 2, at, 1.0f, 0, 1.0), nullptr)
      << "a model that fails to load still gives a figure that draws nothing";
}

TEST_F(ShapeLoadPuppet, AModelFigureShowsARadarInMode2InMode1WhileItLives) {
  velkor::Interface::implement_t::links_t links;
  links.core = core_.get();
  links.scene = scene_.get();
  velkor::Interface::view_facade_t view(links, *core_->advancers);
  std::vector<int32_t> shown;
  int32_t mode = 2;
  // The lambda reads the local by reference, so changing mode later changes what the next figure
  // sees. The recorder below leaves mode alone.
  view.view->cockpit_links_ptr->radar_mode = [&] { return mode; };
  view.view->cockpit_links_ptr->show_radar = [&](int32_t to) { shown.push_back(to); };
  const D3DXVECTOR2 at(0.0f, 0.0f);

  auto figure = load_puppet(*core_, scene_.get(), &view, 2, at, 1.0f, 0, 1.0);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(shown, std::vector<int32_t>{1});
  // Destroying the handle is what gives the radar back, so the second entry appears here and not
  // at the load.
  figure.reset();
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2})) << "mode 2 again";

  shown.clear();
  mode = 3;
  figure = load_puppet(*core_, scene_.get(), &view, 2, at, 1.0f, 0, 1.0);
  figure.reset();
  EXPECT_TRUE(shown.empty()) << "other modes stay";
  view.view->cockpit_links_ptr->radar_mode = nullptr;
  figure = load_puppet(*core_, scene_.get(), &view, 2, at, 1.0f, 0, 1.0);
  figure.reset();
  EXPECT_TRUE(shown.empty()) << "no radar counts as mode 1";
  figure = load_puppet(*core_, scene_.get(), nullptr, 2, at, 1.0f, 0, 1.0);
  EXPECT_NE(figure, nullptr) << "without a view there is no radar to move";
}

}  // namespace
