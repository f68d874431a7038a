#pragma once
// A camp system over small record tables for the side panels: its facility opens no menu and
// makes the panels a test asks for; frames run its advancers with time running.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/facilitator.h"
#include "camp/system/camp_system.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "tests/data/game_tables_fixture.h"

namespace camp_panels {

class PanelFacility : public velkor::camp::facilitator_t {
 public:
  explicit PanelFacility(bool no_battle_hook = true) : facilitator_t(no_battle_hook, false) {}

  void open(velkor::camp::system_t&) override {}
};

class CampPanelsTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    load_bt_text();
  }
  void TearDown() override {
    system_.reset();
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  velkor::camp::system_t& MakeSystem(std::shared_ptr<velkor::camp::facilitator_t> facility = nullptr,
                                     std::shared_ptr<velkor::data::io_t> io = nullptr) {
    if (!facility) facility = std::make_shared<PanelFacility>();
    if (!io) io = std::make_shared<velkor::camp::camp_io_t>();
    system_.reset();
    system_ = velkor::pre_shared::make<velkor::camp::system_t>(std::move(facility), std::move(io));
    return *system_;
  }
  // Runs the system's advancers for `count` frames of `dt` seconds.
  void Frames(int count, double dt = 1.0 / 60.0, bool running = true) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = dt;
    state.running = running;
    for (int i = 0; i < count; ++i) system_->advancers->advance_all(state);
  }
  static void Text(int32_t group, int32_t id, const char* text) { get_bt_text_group(group)[id] = text; }

  std::shared_ptr<velkor::camp::system_t> system_;
};

}  // namespace camp_panels
