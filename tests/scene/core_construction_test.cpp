// The game-mode root: built-in draw nodes, the shared state, messages, settings callbacks,
// listeners and destruction.
#include <gtest/gtest.h>

#include <memory>

#include "scene/core/core_draw_nodes.h"
#include "scene/toplevel/toplevel_listeners.h"
#include "tests/scene/core_fixture.h"

namespace {

using scene_test::CoreTest;

// Builds cores under different window layouts and checks what construction, window messages,
// listeners and destruction do to them. Cores that live at the same time share one state object,
// which goes with the last of them. Callbacks and menu listeners are tied to lifetimes: a settings
// callback lasts as long as its handle, a listener as long as its core. The last test drops a core
// while its nodes and kept objects still have destructors to run.
struct LetterboxCase {
  const char* name;
  platform::win::RECT content;
  int width, height;
  bool created;
  platform::win::RECT first, second;
};

bool SameRect(const platform::win::RECT& a, const platform::win::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(CoreTest, LetterboxFollowsTheContentRectangle) {
  const LetterboxCase cases[] = {
      {"exact fit keeps an empty letterbox", {0, 0, 1280, 720}, 1280, 720, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"a picture beyond the back buffer needs none", {-10, -10, 1300, 740}, 1280, 720, false, {}, {}},
      {"pillars left and right", {160, 0, 1120, 720}, 1280, 720, true, {0, 0, 160, 720}, {1120, 0, 1280, 720}},
      {"bars above and below", {0, 60, 1280, 660}, 1280, 720, true, {0, 0, 1280, 60}, {0, 660, 1280, 720}},
  };
  for (const LetterboxCase& c : cases) {
    SCOPED_TRACE(c.name);
    fakes_.shell.content = c.content;
    fakes_.shell.width = c.width;
    fakes_.shell.height = c.height;
    // The letterbox is made during construction, so the fake shell must have its sizes before this
    // call.
    auto core = make_core();
    velkor::core::letterbox_t* letterbox = nullptr;
    int restores = 0;
    for (const auto& entry : core->draws->list) {
      auto node = entry.lock();
      // An expired entry locks to null, and dynamic_cast of null gives null, so no separate check
      // is needed.
      if (auto* found = dynamic_cast<velkor::core::letterbox_t*>(node.get())) letterbox = found;
      if (auto* restore = dynamic_cast<velkor::core::restore_t*>(node.get())) {
        ++restores;
        EXPECT_EQ(restore->priority, 1);
      }
    }
    EXPECT_EQ(restores, 1);
    ASSERT_EQ(letterbox != nullptr, c.created);
    if (letterbox) {
      // One below the largest int. Nodes are drawn in ascending priority, so the bars come after
      // practically everything else.
      EXPECT_EQ(letterbox->priority, 0x7ffffffe);
      // In the pillar case the content spans 160 to 1120 of 1280, leaving 0 to 160 on the left and
      // 1120 to 1280 on the right.
      EXPECT_TRUE(SameRect(letterbox->rects[0], c.first));
      EXPECT_TRUE(SameRect(letterbox->rects[1], c.second));
    }
  }
}

TEST_F(CoreTest, CoresShareOneStateMakerWhileAnyLives) {
  auto second = make_core();
  EXPECT_EQ(second->state, core_->state);
  second->state->time_scale = 0.5;
  EXPECT_EQ(core_->state->time_scale, 0.5);
  second.reset();
  // A weak pointer, so the test itself does not keep the state alive past the last core.
  std::weak_ptr<velkor::core::core_t::state_maker_t> shared = core_->state;
  core_.reset();
  EXPECT_TRUE(shared.expired());
  core_ = make_core();
  // A fresh state has its defaults back; the 0.5 set above went with the old one.
  EXPECT_EQ(core_->state->time_scale, 1.0);
  EXPECT_TRUE(core_->state->skip_once);
}

TEST_F(CoreTest, SettingsMessageCallsLiveCallbacksInOrderAndEmptiesTheSoundCache) {
  std::vector<int> calls;
  // The returned handle keeps the callback registered. Dropping it is the way to unregister.
  auto first = core_->add_settings_callback([&] { calls.push_back(1); });
  auto dropped = core_->add_settings_callback([&] { calls.push_back(2); });
  auto third = core_->add_settings_callback([&] { calls.push_back(3); });
  dropped.reset();
  EXPECT_TRUE(core_->on_message(nullptr, 0x0416, 0, 0));
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  // The message also removed the dropped entry from the list.
  EXPECT_EQ(core_->settings_callbacks.size(), 2u);
  EXPECT_EQ(fakes_.shell.sound_cache_empties, 1);
  // An empty function still yields a handle, but nothing is added to the list.
  auto empty = core_->add_settings_callback(nullptr);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(core_->settings_callbacks.size(), 2u);
}

TEST_F(CoreTest, ActivationOfTheMainWindowSettlesAndDeactivationSuppressesInput) {
  core_->on_message(scene_test::FakeMainWindow(), 0x0006, 0, 0);
  EXPECT_TRUE(core_->state->suppress_input);
  EXPECT_FALSE(core_->state->foreground);
  core_->state->suppress_input = false;
  // The low word of wParam holds the activation and the high word the minimized flag. Only the low
  // word may decide here, so the set high word must not matter.
  core_->on_message(scene_test::FakeMainWindow(), 0x0006, 0x00010001, 0);
  EXPECT_TRUE(core_->state->foreground);
  EXPECT_DOUBLE_EQ(core_->state->settle, 0.25);
  // Cleared so that a message for another window would be noticed if it started the wait again.
  core_->state->settle = 0.0;
  core_->on_message(reinterpret_cast<HWND>(0x1234), 0x0006, 1, 0);  // another window
  EXPECT_DOUBLE_EQ(core_->state->settle, 0.0);
}

TEST_F(CoreTest, SystemMenuListenersSuppressInputOnOpenAndSettleOnClose) {
  NotifyToplevelListeners(true, false);
  EXPECT_TRUE(core_->state->suppress_input);
  NotifyToplevelListeners(false, false);
  EXPECT_DOUBLE_EQ(core_->state->settle, 0.25);
  velkor::core::core_t* gone = core_.get();
  core_.reset();
  // The destructor has already taken the listener out, so there is nothing left to remove. The old
  // pointer serves as a key only and is not dereferenced here.
  EXPECT_FALSE(RemoveToplevelListener(nullptr, gone));
  NotifyToplevelListeners(true, false);  // the destroyed core is no longer called
}

struct Tracked : velkor::suicider::node_t, velkor::suicider::has_on_suicide {
  explicit Tracked(std::vector<bool>* log) : log(log) {}
  void on_suicide(bool by_owner) override { log->push_back(by_owner); }
  std::vector<bool>* log;
};

struct Respawner {
  velkor::core::core_t* core;
  int* created;
  ~Respawner() {
    // The limit ends the chain; without it every destroyed object would put another into the list.
    if (*created < 3) {
      ++*created;
      core->kept.push_back(std::make_shared<Respawner>(Respawner{core, created}));
    }
  }
};

TEST_F(CoreTest, DestructionClearsOwnedNodesAndCatchesObjectsMadeWhileReleasing) {
  std::vector<bool> log;
  auto tracked = std::make_shared<Tracked>(&log);
  core_->owned->attach(tracked);
  // Leaves the core's owner node holding the only reference, so the node ends with the core and
  // logs true for by_owner.
  tracked.reset();
  int created = 0;
  core_->kept.push_back(std::make_shared<Respawner>(Respawner{core_.get(), &created}));
  core_.reset();
  EXPECT_EQ(log, (std::vector<bool>{true}));
  EXPECT_EQ(created, 3);
}

}  // namespace
