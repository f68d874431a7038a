#pragma once
// What a puppet shows its figure through: one holder per figure kind (model, sprite, articulated
// figure, effect) behind one interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "puppet/holder/direction_selector.h"
#include "puppet/implement.h"
#include "puppet/locater/locater.h"
#include "puppet/motion/holder_motions.h"
#include "scene/node/advancer.h"
#include "vlib/noncopyable.h"
#include "vlib/text/basic_string.h"

class CModel;

namespace velkor::graphic {
struct raw_camera_t;
}

namespace velkor::puppet {

class puppet_t;
struct render_callback_param_t;
struct render_pass_t;
class render_param_t;

// Shared references to the resources of any holder kind.
using resource_list_t = std::vector<std::shared_ptr<void>>;
using render_callback_t = std::function<void(render_callback_param_t*)>;

// What `place` hands a holder every frame.
struct placement_t {
  const graphic::raw_camera_t* context = nullptr;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR2 size{0.0f, 0.0f};
  float rotation = 0.0f;
  float pivot = 0.0f;   // not-a-number for none
  float ground = 0.0f;  // not-a-number for none
  std::uint32_t colour = 0;  // the alpha byte is the puppet's opacity
};

class holder_t : public velkor::noncopyable, public holder_motions_t {
 public:
  virtual ~holder_t();

  virtual void collect_resources(resource_list_t& list) = 0;
  virtual void snap_direction() {}
  virtual float direction() const { return facing_angle; }
  virtual bool is_drawn_late() const { return false; }
  virtual void set_drawn_late(bool) {}
  virtual void set_render_callback(puppet_t*, render_callback_t) {}
  virtual std::unique_ptr<holder_t> clone() const { return nullptr; }
  // An attach point on the frame of that name, observing `owner`; only model figures have frames.
  virtual std::unique_ptr<locater_t> make_locater(std::weak_ptr<implement_t> /*owner*/, const char* /*name*/) {
    return nullptr;
  }
  virtual void apply_opacity(CModel*) {}
  virtual void set_fog_fade(bool) {}
  virtual bool fog_fade() const { return true; }
  virtual double motion_length(const velkor::string_t& key) = 0;
  virtual double animation_length(const velkor::string_t& name) = 0;
  virtual bool play(const velkor::string_t& key, bool random_start) = 0;
  virtual bool play_at(const velkor::string_t& key, double start) = 0;
  virtual bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) = 0;
  virtual void stop() = 0;
  // 0: any step.
  virtual std::uint32_t update_rate() const { return 0; }
  virtual void update(double dt) = 0;
  virtual void place(const placement_t& placement) = 0;
  virtual void render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) = 0;

  bool playing = false;
  direction_selector_t selector;
  velkor::string_t current_key;
  // Advanced by the puppet's update instead of by the core.
  std::unique_ptr<std::vector<std::weak_ptr<advancer::node_t>>> observers;
  // The observers a step advances, kept between steps for its room.
  std::vector<std::shared_ptr<advancer::node_t>> observer_pass;
  float facing_angle = 0.0f;
  float view_angle = kDefaultViewAngle;
  bool mirror_inversion = false;
  bool direction_mirror = false;
  bool effective_mirror = false;

 protected:
  holder_t() = default;
  // A copy of the fields a clone keeps: all but the playing flag and the observers.
  void copy_base_to(holder_t& copy) const;
  // Selects again when the angles changed; true when the chosen direction changed.
  bool reselect_direction();
  void set_direction_mirror(bool mirror);
};

// A holder for the figure kind letter ("A", "M", "S"; any other letter gives a sprite holder
// without a sprite).
std::unique_ptr<holder_t> make_holder(char letter, const velkor::string_t& name, bool turn, std::int32_t load_option,
                                      std::int32_t pattern, implement_t* owner);

}  // namespace velkor::puppet
