#pragma once
// A unit as the battle screen shows it: its puppet and everything the view hangs on it. The
// actor is passive; the nodes that change it over time hold it weakly. When it dies it leaves a
// snapshot of its geometry so that effects still aimed at the unit can place themselves.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/core/actor_init.h"
#include "battle/core/game_ids.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/pre_shared.h"
#include "vlib/noncopyable.h"

namespace velkor::puppet {
class puppet_t;
}
namespace velkor::effect {
class CBtUnit;
}

namespace velkor::Interface {

struct actorinf_t;
class implement_t;
class actor_t;
class conditions_t;
class footer_t;
class aura_t;
class floating_t;
class hug_t;
class fader_t;

// Read-only geometry of a unit on screen, for effects and commands.
class action_informer_t {
 public:
  virtual ~action_informer_t() = default;
  virtual const actorinf_t* info() const = 0;
  virtual const D3DXVECTOR3& display_point() const = 0;
  virtual const D3DXVECTOR3& effect_point() const = 0;
  virtual const D3DXVECTOR3& position() const = 0;
  // { x scale, y scale }
  virtual const float* size() const = 0;
  virtual float width() const = 0;
  virtual float height() const = 0;
  virtual float base_scale() const = 0;
  virtual float lift() const = 0;
};

// What an actor leaves behind when it dies.
class residuum_t final : public action_informer_t {
 public:
  explicit residuum_t(const actor_t& actor);

  const actorinf_t* info() const override { return info_; }
  const D3DXVECTOR3& display_point() const override { return display_point_; }
  const D3DXVECTOR3& effect_point() const override { return display_point_; }
  const D3DXVECTOR3& position() const override { return position_; }
  const float* size() const override { return size_.data(); }
  float width() const override { return width_; }
  float height() const override { return height_; }
  float base_scale() const override { return base_scale_; }
  float lift() const override { return lift_; }

 private:
  std::int32_t reserved_ = 0;
  const actorinf_t* info_;
  D3DXVECTOR3 display_point_;
  D3DXVECTOR3 position_;
  std::array<float, 2> size_;
  float width_;
  float height_;
  float base_scale_;
  float lift_;
};

using residua_t = std::map<std::int32_t, residuum_t>;

// The floor-marker state of a unit.
struct marker_t {
  class watcher_t;
  static constexpr std::int32_t kNoCell = static_cast<std::int32_t>(0x80000000u);

  std::int32_t kind = 0;
  std::int32_t effective_kind = 0;
  bool lit = false;
  bool in_sight = false;
  bool revealed = false;
  std::vector<std::weak_ptr<const void>> hide_list;
  std::vector<std::weak_ptr<const void>> watch_list;
  std::int32_t cell[2] = {kNoCell, kNoCell};
  // -2: never looked up; -1: in no room.
  std::int32_t room = -2;
  gameid::UNIT_ID unit{};
  std::weak_ptr<actor_t> actor;
  std::weak_ptr<watcher_t> watcher;
};

// Raised by the actor on every move while someone watches it.
struct move_watch_t {
  bool moved = false;
};


// Everything the actor's constructor takes besides the creation record.
struct actor_creation_t {
  implement_t* view = nullptr;
  const actorinf_t* info = nullptr;
  std::int32_t cell[2] = {marker_t::kNoCell, marker_t::kNoCell};
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  float facing = 0.0f;
  bool figure_flag = false;
  bool pre_roll = false;
};

class actor_t final : public pre_shared::enable_pre_shared_from_this<actor_t>,
                      public action_informer_t,
                      public noncopyable {
 public:
  // The take-along holders of colour inversion and pose freeze.
  class invert_color_t;
  class stop_passive_t;

  actor_t(std::weak_ptr<actor_t> self, const unit_actor_init_t& record, const actor_creation_t& creation);
  ~actor_t() override;

  const actorinf_t* info() const override { return info_record; }
  const D3DXVECTOR3& display_point() const override { return display_point_; }
  const D3DXVECTOR3& effect_point() const override { return display_point_; }
  const D3DXVECTOR3& position() const override { return position_; }
  const float* size() const override;
  float width() const override;
  float height() const override;
  float base_scale() const override { return base_scale_; }
  float lift() const override;

  void set_position(const D3DXVECTOR3& point);
  void update_display_point();
  bool is_hugged() const;
  // This actor hugs the partner; a hug of the same partner goes on, any other ends at once.
  void start_hug(actor_t& partner, bool at_once);
  void hug_at_once(actor_t& partner);
  std::shared_ptr<float> add_scale_factor(float value);
  void update_scale();
  std::shared_ptr<double> add_opacity_factor(double value);
  void passive(std::uint32_t kind, bool on, bool restart);
  void invert(std::shared_ptr<const void> key, bool stop);
  bool passive_stopped();
  void modify(gameid::RACE_ID new_race, float new_scale, float opacity, std::int32_t kind);

  std::shared_ptr<puppet::puppet_t> puppet;
  std::shared_ptr<double> height_opacity;
  bool figure_flag = false;
  double shadow_param = 0.0;
  std::weak_ptr<residua_t> residua;
  // Never set by the view; effect code may hang its unit object here.
  std::shared_ptr<effect::CBtUnit> bt_unit;
  D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 display_point_{0.0f, 0.0f, 0.0f};
  float facing_base = 0.0f;
  float lean = 0.0f;
  float facing = 0.0f;
  std::shared_ptr<move_watch_t> move_watch;
  std::weak_ptr<void> fade_node;
  std::shared_ptr<double> fade_factor;
  bool flag_a = false;
  std::unique_ptr<std::unordered_map<std::int32_t, std::shared_ptr<const void>>> passives;
  std::vector<std::shared_ptr<const void>> keep_alive;
  std::shared_ptr<conditions_t> conditions;
  std::shared_ptr<footer_t> footer;
  std::array<std::shared_ptr<aura_t>, 22> auras;
  std::vector<std::shared_ptr<const void>> reserved_list;
  // Aura kind to (scale, particle size): the auras the shown conditions imply.
  std::map<std::int32_t, std::pair<float, float>> condition_set;
  float aura_params[2] = {1.0f, 1.0f};
  std::shared_ptr<floating_t> floating;
  gameid::RACE_ID race{};
  const actorinf_t* info_record = nullptr;
  std::weak_ptr<hug_t> hug;
  std::shared_ptr<double> creation_opacity;
  float base_scale_ = 1.0f;
  float scale = 1.0f;
  float target_scale = 1.0f;
  float scale_ratio = 1.0f;
  std::vector<std::weak_ptr<float>> scale_factors;
  std::weak_ptr<stop_passive_t> stop_passive_holder;
  std::weak_ptr<invert_color_t> invert_holder;
  struct render_saves_t {
    std::int32_t light = -1;
    bool light_saved = false;
    std::uint32_t ambient = 0;
    bool ambient_saved = false;
  } render_saves;
  implement_t* view = nullptr;
  gameid::UNIT_ID unit{};
  bool footer_flag = false;
  std::int32_t size_cells = 1;
  marker_t marker;
  std::vector<std::shared_ptr<const void>> holds;
  std::vector<std::weak_ptr<void>> movers;
  bool flag_b = false;
  bool pre_roll = false;
  std::shared_ptr<void> reserved_shared;
  double run_time = 0.0;
  std::vector<std::shared_ptr<const void>> motions;
  std::shared_ptr<fader_t> fader;
  std::vector<std::weak_ptr<D3DXVECTOR3>> anchors;
  std::shared_ptr<const void> face;

 private:
  // What `size` last reported.
  mutable std::array<float, 2> shown_size_{1.0f, 1.0f};
};

}  // namespace velkor::Interface
