/*
 * Builds a fresh view for each test and offers helpers that write the actor table, fill creation
 * records and add actors. SetUp points the program folder at a temporary folder; a test then calls
 * Write before it adds an actor, because creation looks the race up in that table. Program folder
 * and loaded table are global state, so SetUp and TearDown both reset them to keep one test's
 * records out of the next.
 */
#pragma once
// A battle view over a small actor table of sprite figures, on a grid of 8 by 6 cells, with a
// core whose take-along service runs the actors' holders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/battle/grid_fixture.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace actor_test {

using velkor::Interface::actor_t;
using velkor::Interface::actorinf_t;
using velkor::Interface::implement_t;
using velkor::Interface::unit_actor_init_t;

inline constexpr std::int32_t kRace = 0x21000101;
inline constexpr std::int32_t kOtherRace = 0x21000102;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A sprite figure record with no width or height given.
inline actorinf_t SpriteRecord(std::int32_t race, std::int32_t image = 7) {
  actorinf_t record;
  // Zeroing everything first also terminates the text fields, so tests may copy names in without a
  // terminator.
  std::memset(&record, 0, sizeof record);
  record.key = race;
  record.figure_kind = 'S';
  record.image_number = image;
  record.size_factor = 1.0f;
  // NaN stands for "not given"; a plain 0 would be a size. The actor then reports one cell, 5
  // units, as its width.
  record.width_cells = kNaN;
  record.height = kNaN;
  return record;
}

class ActorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    velkor::fld_table<actorinf_t>().unload();
    velkor::battle::set_grid_size(8, 6);
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    life_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(life_);
    host_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    view_ = implement_t::create({core_.get(), host_.get(), nullptr, nullptr}, nullptr);
  }
  void TearDown() override {
    // The view was created from raw pointers to host and core, and the host from one to the core.
    // They must go in this order, users before what they use.
    view_.reset();
    host_.reset();
    core_.reset();
    velkor::fld_table<actorinf_t>().unload();
    SetProgramFolder(L"");
  }

  void Write(const std::vector<actorinf_t>& records) {
    program_.write("data/btActor.dat", test_support::FldFile(records));
    // Drops the table already in memory, so the next look-up reads the file just written. This
    // lets a test call Write again after SetUp did.
    velkor::fld_table<actorinf_t>().unload();
  }
  static std::shared_ptr<unit_actor_init_t> Init(std::int32_t unit, std::int32_t race, std::int32_t x,
                                                 std::int32_t z) {
    return std::make_shared<unit_actor_init_t>(static_cast<gameid::UNIT_ID>(unit),
                                               static_cast<gameid::RACE_ID>(race), 0, x, z, 100.0, false);
  }
  // The race is fixed to kRace, so the table must hold a record for it or the result is null.
  std::shared_ptr<actor_t> Add(std::int32_t unit, std::int32_t x = 3, std::int32_t z = 2) {
    return view_->add_actor(Init(unit, kRace, x, z));
  }

  // The comma operator runs UseTemporaryHomeOnce before the folder is created.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  battle_test::GridSizeGuard grid_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<int> life_;
  std::unique_ptr<velkor::core::has_3d_t> host_;
  std::shared_ptr<implement_t> view_;
};

}  // namespace actor_test
