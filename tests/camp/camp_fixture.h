#pragma once
// A camp on the fake shell: a facility that records its life and opens a test node or menu,
// processes that stand for the scenario and the battle beneath, and a clean process slot.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/facility/facilitator.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "camp/system/camp_system.h"
#include "scene/node/pre_shared.h"
#include "scene/process/process_stack.h"
#include "tests/scene/scene_fakes.h"

namespace camp_test {

// Records what it sees of the stack while it is updated.
class ProbeProcess : public CProcess {
 public:
  explicit ProbeProcess(const char* name) : CProcess(name) {}
  bool update(double dt) override {
    ++updates;
    last_dt = dt;
    saw_itself_on_top = GetTopProcess() == this;
    CProcess* camp = FindProcessByName("Camp");
    saw_camp_active = camp != nullptr && camp->active != 0;
    if (during_update) during_update();
    return true;
  }

  int updates = 0;
  double last_dt = -1.0;
  bool saw_itself_on_top = false;
  bool saw_camp_active = true;
  std::function<void()> during_update;
};

// A list menu of `rows` rows whose decide answers `answer` through the menu result.
class TestMenu : public velkor::camp::menu_node_t {
 public:
  TestMenu(std::weak_ptr<velkor::camp::node_t> self, velkor::camp::system_t* system, const path_t& parent, int rows)
      : menu_node_t(std::move(self), system, parent), rows(rows) {}

  void build() override {
    ++builds;
    open_default_menu([this](velkor::widget::menu::menu_t& menu, velkor::camp::cursor_memory_t&) {
      for (int i = 0; i < rows; ++i) menu.add_row(0, "row" + std::to_string(i), any::CAny(100 + i), 0xffffffffu, 0);
    });
  }
  void decide(const item_t*, const any::CAny& payload, const velkor::inputter::state_t& state, bool) override {
    decided.push_back(static_cast<int>(payload.int_value()));
    apply_result(answer, state);
  }

  int rows;
  int builds = 0;
  int32_t answer = velkor::camp::result_none;
  std::vector<int> decided;
};

struct FacilityLog {
  bool destroyed = false;
  int opens = 0;
};

class TestFacility : public velkor::camp::facilitator_t {
 public:
  TestFacility(bool no_battle_hook, bool hooks_scenario, FacilityLog* log)
      : facilitator_t(no_battle_hook, hooks_scenario), log(log) {}
  ~TestFacility() override { log->destroyed = true; }

  std::shared_ptr<velkor::camp::balloon_viewer_t> make_balloon_viewer(velkor::camp::system_t&) override {
    return nullptr;
  }
  // Opens a plain node that keeps the camp running, or nothing.
  void open(velkor::camp::system_t& system) override {
    ++log->opens;
    if (!opens_node) return;
    auto node = velkor::pre_shared::make<velkor::camp::node_t>(&system, velkor::camp::node_t::path_t{});
    node->attach(true);
    root = node;
  }

  FacilityLog* log;
  bool opens_node = true;
  std::weak_ptr<velkor::camp::node_t> root;
};

class CampTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ProcessStack().empty()); }
  void TearDown() override {
    velkor::camp::camp_process().release_body();
    velkor::widget::menu::default_outline_colour_setting = 0;
    velkor::camp::focus_stack.clear();
    velkor::camp::current_system.reset();
    EXPECT_EQ(velkor::camp::detail::node_t::live_count, 0);
    EXPECT_TRUE(ProcessStack().empty());
  }

  std::shared_ptr<TestFacility> facility(bool no_battle_hook, bool hooks_scenario, bool opens_node = true,
                                         FacilityLog* log = nullptr) {
    auto made = std::make_shared<TestFacility>(no_battle_hook, hooks_scenario, log != nullptr ? log : &log_);
    made->opens_node = opens_node;
    return made;
  }
  // Starts a camp over the facility; its interface is none.
  velkor::camp::system_t* start(std::shared_ptr<TestFacility> made) {
    facility_ = made;
    EXPECT_EQ(velkor::camp::start_camp_process(std::move(made), nullptr), 1);
    return velkor::camp::running_camp_system();
  }
  CProcess* camp_body() { return velkor::camp::camp_process().body; }
  // One frame of the camp process: update, then draw; false once the camp ended.
  bool frame(double dt = 1.0 / 60.0) {
    CProcess* body = camp_body();
    if (body == nullptr) return false;
    body->update(dt);
    body->draw();
    return camp_body() != nullptr;
  }

  scene_test::ScopedFakes fakes_;
  FacilityLog log_;
  std::weak_ptr<TestFacility> facility_;
};

}  // namespace camp_test
