// The game-mode root: construction, destruction, window messages, settings callbacks and the
// boost and input controls the modes call.
#include "scene/core/core.h"

#include <algorithm>
#include <memory_resource>
#include <utility>

#include "platform/clock/elapsed_time.h"
#include "scene/core/core_draw_nodes.h"
#include "scene/core/core_registry.h"
#include "scene/links/scene_links.h"
#include "scene/process/process_stack.h"
#include "scene/toplevel/toplevel_listeners.h"
#include "vlib/kept_pool.h"

namespace velkor::core {
namespace {

constexpr uint32_t kActivateMessage = 0x0006;
constexpr uint32_t kSettingsChangedMessage = 0x0416;
constexpr double kSettleSeconds = 0.25;

// Held weakly, so the state lasts only as long as some core holds it. Cores that overlap share one
// state, and after the last is gone the next core starts with a new one.
std::weak_ptr<core_t::state_maker_t>& shared_state() {
  static std::weak_ptr<core_t::state_maker_t> state;
  return state;
}

std::shared_ptr<core_t::state_maker_t> take_state_maker() {
  if (auto state = shared_state().lock()) return state;
  auto state = std::make_shared<core_t::state_maker_t>();
  const HWND main = scene_links::shell().main_window();
  // Without a main window the state starts in the background, even if the foreground window is
  // null too.
  state->foreground = main != nullptr && scene_links::shell().foreground_window() == main;
  shared_state() = state;
  return state;
}

// The blockers stay in one vector whose capacity outlives them, rather than in a queue that
// gives its blocks back as it drains.
void drop_expired_front(std::vector<std::weak_ptr<void>>& blockers) {
  // Only the expired run at the front goes: expired, live, expired becomes live, expired. Entries
  // behind a live one wait until it expires.
  const auto live = std::find_if(blockers.begin(), blockers.end(),
                                 [](const std::weak_ptr<void>& blocker) { return !blocker.expired(); });
  blockers.erase(blockers.begin(), live);
}

// A turn asks for a booster or two; their blocks are kept for the next ones. Never destroyed,
// since a booster may still be held while the process ends.
struct booster_pool_tag;
std::pmr::memory_resource* booster_pool() { return kept_pool<booster_pool_tag>(); }

}  // namespace

// An empty stack has no top, so the answer is then false for any pointer, null included.
bool is_top_process(const CProcess* process) {
  const auto& stack = ProcessStack();
  return !stack.empty() && stack.back() == process;
}

void core_t::state_maker_t::add_boost_blocker(std::weak_ptr<void> blocker) {
  if (blocker.expired()) return;
  drop_expired_front(boost_blockers);
  while (!boost_blockers.empty() && boost_blockers.back().expired()) boost_blockers.pop_back();
  boost_blockers.push_back(std::move(blocker));
}

// After the trim, a vector that is not empty begins with a live blocker, so testing for emptiness
// is enough even if later entries have expired.
bool core_t::state_maker_t::boost_blocked() {
  drop_expired_front(boost_blockers);
  return !boost_blockers.empty();
}

core_t::core_t(std::weak_ptr<core_t> self, has_3d_t* has_3d, has_adv_t* has_adv)
    : enable_pre_shared_from_this(std::move(self)), has_3d(has_3d), has_adv(has_adv) {
  state = take_state_maker();
  life = std::make_unique<life_t>();
  owned = std::make_unique<suicider::owner_list_t>();
  draws = std::make_unique<draw::container_t>();
  advancers = std::make_unique<advancer::container_t>();
  inputs = std::make_unique<inputter::container_t>();
  input_info = std::make_unique<input_info::input_inf_t>();
  // This points into `input_info`, so that object must not be replaced while the cursor pointer is
  // in use.
  cursor = &input_info->cursor;
  // The debug object receives a raw pointer to the draw container, which therefore has to exist
  // first.
  debug = std::make_shared<debugdraw::debug_t>(draws.get());
  inputs->insert(debug->implement);
  created_at = GetElapsedTime();
  immediate_present = scene_links::shell().immediate_present();

  const auto [width, height] = scene_links::shell().back_buffer_size();
  platform::win::RECT first{}, second{};
  if (letterbox_rects(scene_links::shell().content_rect(), width, height, &first, &second)) {
    auto letterbox = std::make_shared<letterbox_t>(first, second);
    draws->insert(letterbox);
    owned->attach(letterbox);
  }
  auto restore = std::make_shared<restore_t>();
  draws->insert(restore);
  owned->attach(restore);

  AddToplevelListener(&core_t::on_toplevel, this);
  registry_t& cores = registry();
  // A core already registered is only moved to the front; adding it as well would list it twice.
  if (!cores.bring_to_front(this)) cores.add(weak_this);
  cores.reset_cursor_requests();
}

core_t::~core_t() {
  // The listener holds a raw pointer to this core, so it is removed before anything is torn down.
  RemoveToplevelListener(&core_t::on_toplevel, this);
  // Each list is moved into a local before its objects are released. A destructor that parks
  // something new then adds to the emptied member and not to the vector being cleared; a later
  // round picks it up.
  auto release_parked = [this] {
    std::vector<std::shared_ptr<void>> parked = std::move(deferred);
    deferred.clear();
    parked.clear();
    std::vector<timed_t> timers = std::move(timed);
    timed.clear();
    timers.clear();
    std::vector<std::shared_ptr<void>> keep = std::move(kept);
    kept.clear();
    keep.clear();
  };
  release_parked();
  owned->clear();
  // Releasing objects can create or attach new ones; the rounds catch those.
  for (int round = 0; round < 10; ++round) {
    life->tokens.clear();
    life->prune_at = 8;
    advancers->empty_all();
    inputs->empty_all();
    draws->empty_all();
    release_parked();
    owned->clear();
  }
  // The debug object is let go after the containers are emptied but while `draws` still exists,
  // because it was given a pointer to it.
  booster.reset();
  debug.reset();
  owned->clear();
}

void core_t::activate() {
  if (has_3d != nullptr && three_d.attach != nullptr) three_d.attach(*has_3d);
  scene_links::input().sync_key_state(scene_links::shell().paused());
}

void core_t::clear_initial() { initial = false; }
void core_t::on_boost(bool) {}
double core_t::boost_factor() { return 5.0; }

// Opening a toplevel window suppresses input at once, and closing it starts the quarter-second
// settle time. `user` is the core passed at registration.
void core_t::on_toplevel(bool opening, bool, void* user, int32_t) {
  auto* core = static_cast<core_t*>(user);
  if (opening) {
    core->state->suppress_input = true;
  } else {
    core->state->settle = kSettleSeconds;
  }
}

bool core_t::on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message == kActivateMessage) {
    if (window != scene_links::shell().main_window()) return true;
    state->foreground = wparam != 0;
    if (wparam != 0) {
      state->settle = kSettleSeconds;
    } else {
      state->suppress_input = true;
    }
  } else if (message == kSettingsChangedMessage) {
    // A callback may add callbacks: walk by index and re-check the size.
    for (size_t i = 0; i < settings_callbacks.size();) {
      if (settings_callbacks[i].token.expired()) {
        settings_callbacks.erase(settings_callbacks.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // The callback runs from a copy, since adding another one may reallocate the vector and
      // destroy the stored function during its own call. A callback added at the end is reached in
      // this same pass.
      const std::function<void()> callback = settings_callbacks[i].callback;
      callback();
      ++i;
    }
    scene_links::shell().empty_sound_cache();
  }
  return true;
}

// The returned token is the registration: once the caller drops its last copy, the entry counts as
// expired and is removed by a later call or settings message. An empty callback still gets a token
// but registers nothing.
std::shared_ptr<int> core_t::add_settings_callback(std::function<void()> callback) {
  while (!settings_callbacks.empty() && settings_callbacks.back().token.expired()) settings_callbacks.pop_back();
  auto token = std::make_shared<int>(0);
  if (callback) settings_callbacks.push_back({token, std::move(callback)});
  return token;
}

void core_t::boost(double seconds) {
  if (auto live = booster.lock()) {
    if (live->suicider::node_t::owner != nullptr) {
      // Still counting: keep sub-stepping at least as long as asked.
      if (seconds > live->remaining) live->remaining = seconds;
      return;
    }
    // It finished and only waits in `deferred`: a new booster carries the request.
  }
  auto fresh = make_shared_in<advance_booster_t>(booster_pool(), this, seconds);
  // `booster` only observes the object; the advancer and owner lists take it next, before the
  // local reference ends.
  booster = fresh;
  advancers->insert(fresh);
  owned->attach(fresh);
}

// In the background only the `fresh` mark is cleared; suppression and settle time are left as they
// are.
void core_t::swallow_input() {
  if (state->foreground) {
    state->suppress_input = true;
    state->settle = kSettleSeconds;
  }
  if (state->current_state != nullptr) state->current_state->fresh = false;
}

// Time counts only in running frames. With 0.05 seconds left and frames of 0.016, the remainder
// goes 0.034, 0.018, 0.002 and then below zero, so the fourth frame ends the boost.
void core_t::advance_booster_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  remaining -= frame.elapsed;
  if (remaining > 0.0) return;
  // Parking a reference first keeps the object alive through `suicide`, which may release the
  // owner's reference while this method is still running.
  core->deferred.push_back(shared_from_this());
  suicide();
}

}  // namespace velkor::core
