#pragma once
// The root of a game mode. A game-mode process creates one core, calls its advance step in every
// update and its draw step in every draw, forwards window messages to it, and ends the mode when
// the draw step reports that no life token is left. Everything the mode shows or runs is a node
// inserted into the core's containers and, when the mode owns it, attached to its owner list.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "device/input/input_info.h"
#include "scene/debugdraw/debug_overlay.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/inputter.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"
#include "platform/win/types.h"

class CProcess;

namespace velkor::core {

// The 3D scene node: the core only stores it until the 3D scene exists.
class has_3d_t;
class has_adv_t;

// The mode lives while at least one token is alive.
struct life_t {
  int prune_at = 8;
  std::vector<std::weak_ptr<void>> tokens;
};

class core_t : public pre_shared::enable_pre_shared_from_this<core_t>, public velkor::noncopyable {
 public:
  // Shared by every live core of the process.
  class state_maker_t {
   public:
    // Keeps an object that blocks the skip speed-up while it lives.
    void add_boost_blocker(std::weak_ptr<void> blocker);
    // Drops expired blockers from the front; true when any blocker remains.
    bool boost_blocked();

    double time_scale = 1.0;
    bool skip_once = true;
    bool suppress_input = false;
    bool foreground = false;
    bool boosted = false;
    double settle = 0.0;
    int32_t last_input_frame = 0;
    std::weak_ptr<void> pauser;
    std::vector<std::weak_ptr<void>> boost_blockers;
    inputter::state_t* current_state = nullptr;
  };

  // Splits frames into short sub-steps while it lives.
  class advance_booster_t : public advancer::node_t,
                            public suicider::node_t,
                            public std::enable_shared_from_this<advance_booster_t> {
   public:
    advance_booster_t(core_t* core, double remaining) : core(core), remaining(remaining) {}
    void advance(const inputter::state_t& state) override;

    core_t* core;
    double remaining;
  };

  struct settings_callback_t {
    std::weak_ptr<int> token;
    std::function<void()> callback;
  };
  struct timed_t {
    double remaining;
    std::shared_ptr<void> object;
  };
  // What the 3D scene node installs when it is built, so that the core reaches it without
  // knowing it. Layer 0 of `render`'s layer function is the back layer, 1 the front one.
  struct three_d_t {
    void (*attach)(has_3d_t& node) = nullptr;
    void (*render)(has_3d_t& node, const std::function<void()>& prepare,
                   const std::function<void(int)>& layer_draw) = nullptr;
  };

  core_t(std::weak_ptr<core_t> self, has_3d_t* has_3d, has_adv_t* has_adv);
  virtual ~core_t();

  virtual void activate();
  virtual void clear_initial();
  virtual void on_boost(bool boosted);
  virtual double boost_factor();

  void advance_step(CProcess* process, bool held, double dt);
  // False once no life token is alive.
  bool draw_step(CProcess* process);
  bool on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // Keeps the callback registered for message 0x0416 while the returned token is held.
  std::shared_ptr<int> add_settings_callback(std::function<void()> callback);
  void boost(double seconds);
  void swallow_input();

  // The two halves of the 2D drawing, also used by the 3D scene between its passes: layer 0
  // covers draw priorities below 0, layer 1 the rest.
  void draw_layer(int layer);
  void prepare_2d();

  has_3d_t* has_3d;
  has_adv_t* has_adv;
  three_d_t three_d;
  CProcess* process = nullptr;
  std::shared_ptr<state_maker_t> state;
  std::unique_ptr<life_t> life;
  std::unique_ptr<suicider::owner_list_t> owned;
  std::unique_ptr<draw::container_t> draws;
  std::unique_ptr<advancer::container_t> advancers;
  std::unique_ptr<inputter::container_t> inputs;
  // The mode's input state; its cursor updater is the mode's mouse tracker.
  std::unique_ptr<input_info::input_inf_t> input_info;
  input_info::input_inf_t::cursor_t* cursor = nullptr;
  std::shared_ptr<debugdraw::debug_t> debug;
  std::weak_ptr<advance_booster_t> booster;
  double created_at = 0.0;
  bool immediate_present = false;
  std::vector<settings_callback_t> settings_callbacks;
  bool boosted = false;
  bool stepped = false;
  bool initial = true;
  bool again = false;
  bool overlay = false;
  // Cleared when the mode stops; nodes that outlive it then build nothing new.
  bool running = true;
  std::vector<std::shared_ptr<void>> deferred;
  std::vector<timed_t> timed;
  std::vector<std::shared_ptr<void>> kept;

 private:
  bool run_pass(CProcess* process, inputter::state_t& state);
  void run_timers(double dt);
  void release_deferred();
  void repoll();
  inputter::state_t build_state(CProcess* process, bool suppress, bool stale, bool boosted_now, bool held,
                                double dt) const;
  draw::bone_t root_context() const;
  static void on_toplevel(bool opening, bool game_changed, void* user, int32_t menu_result);
};

// Is the calling process the top of the process stack?
bool is_top_process(const CProcess* process);

}  // namespace velkor::core
