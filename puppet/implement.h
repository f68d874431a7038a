#pragma once
// The puppet object: the figure that the battle view shows for one unit or one effect. It is an
// advancer node of the game-mode core and a render node of its 3D host. Its records of the
// puppet table are declared here and defined in table/.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/math/d3dx_color.h"
#include "platform/gfx/math/d3dx_math.h"
#include "puppet/factor_list.h"
#include "puppet/render/render_param.h"
#include "scene/node/advancer.h"
#include "scene/node/render.h"
#include "vlib/text/basic_string.h"

class CModel;
class D3DTexture;

namespace velkor::core {
class core_t;
class has_3d_t;
}  // namespace velkor::core

namespace velkor::graphic {
class stage_state_guard_t;
}

namespace velkor::puppet {

class holder_motions_t;
class holder_t;
class locater_t;
class motion_face_t;
class puppet_t;
struct anime_part_t;
struct play_result_t;

struct render_callback_param_t;

class implement_t : public advancer::node_t,
                    public render::node_t,
                    public render_param_t,
                    public std::enable_shared_from_this<implement_t> {
 public:
  struct shared_t;
  struct table_entry_t;
  struct anime_inf_t;
  struct anime_source_t;
  struct locus_default_t;
  struct locus_param_t;
  struct face_table_t;
  struct face_animation_t;
  struct face_frame_t;
  struct player_t;
  struct motion_store_t;
  struct accessory_t;
  struct shadow_t;
  struct passive_t;
  class face_controller_t;
  class locus_t;
  struct locus_list_t;

  // What the part callback answers the player (player_t::plaied, values in player.h).
  enum plaied : std::int32_t;
  // Called by the player with each part whose time has come, and with null once the motion ended.
  using part_callback_t = std::function<plaied(const anime_part_t*)>;

  // Told the code and value of a motion's callback events, with the puppet's handle.
  using event_callback_t = std::function<void(puppet_t*, std::int32_t, double)>;
  // Indexed by accessory slot; entries may be empty.
  using accessory_list_t = std::vector<std::shared_ptr<accessory_t>>;

  // Answers true when it has drawn the model's subsets itself.
  using render_callback_t = std::function<bool(render_callback_param_t*)>;

  // What the effect holder is made from.
  struct effect_arguments_t {
    std::uint32_t id = 0;
    bool own_mask = false;
    std::int32_t parameter = 0;
    float first_value = 0.0f;
    float second_value = 0.0f;
  };

  // { scaled vertical offset, horizontal scale, vertical scale, placed position }
  struct alt_placement_t {
    float vertical_offset = 0.0f;
    float horizontal_scale = 0.0f;
    float vertical_scale = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  };

  static constexpr std::int32_t kAdvanceOrder = 0x7ffffffa;

  // A bare puppet without holder, host or core.
  explicit implement_t(float base_scale);
  // A figure of the puppet table; the standing motions are requested at once.
  implement_t(puppet_t* owner, core::core_t* core, core::has_3d_t* host, char category, const velkor::string_t& name,
              float base_scale, bool turn);
  // A puppet that is only an effect.
  implement_t(puppet_t* owner, core::core_t* core, core::has_3d_t* host, char category, const velkor::string_t& name,
              float base_scale, const effect_arguments_t& effect);
  ~implement_t();
  implement_t& operator=(const implement_t&) = delete;

  // A copy drawn by a copy of the holder, or none when the holder cannot be copied.
  std::shared_ptr<implement_t> duplicate() const;

  // None for an empty name, without a main holder, or when the holder has no such frame.
  std::unique_ptr<locater_t> make_locater(const velkor::string_t& name);
  // The current player's store, made on first use; null without a current player.
  motion_store_t* motion_store();
  // A size not above 0, or no host, leaves the puppet without shadow.
  void set_shadow(float size, float opacity_percent, const D3DXVECTOR3& offset);
  // An empty name, a slot beyond the figure's accessory slots or an attach point the figure lacks
  // empties the slot.
  void set_accessory(std::uint32_t slot, const velkor::string_t& name);
  void remove_accessory(std::uint32_t slot);
  // Keeps every accessory model loaded while the list holds it.
  void collect_accessory_models(std::vector<std::shared_ptr<void>>& list) const;
  // Starts a trail along two attach points of the figure (owner -1) or of an accessory slot.
  void begin_locus(std::int32_t owner, std::shared_ptr<const locus_param_t> param);
  // Trail textures by upper-case name, shared while any trail holds them; none when it fails.
  static std::shared_ptr<D3DTexture> locus_texture(const velkor::string_t& name);
  // Samples the current motion's trail, then steps every trail and drops the dead ones.
  void step_loci(double step);
  // The current motion's trail, when it still lives.
  std::shared_ptr<locus_t> current_locus() const;

  // The motion for a name, compiled; supplied and cached when the figure has none. Never fails.
  anime_inf_t& get_anime_inf(const velkor::string_t& name, bool loop);
  // The once-mode length of the motion, 0 when it has no parts.
  double anime_length(const velkor::string_t& name);

  // An empty name gives a handle to no request.
  std::shared_ptr<passive_t> add_passive(const velkor::string_t& name, std::int32_t priority, bool random_start,
                                         bool allow_duplicate, std::int32_t face, std::int32_t face_hold);
  // "BASIC" and "STAND", lowest of all, held for the puppet's whole life.
  void add_standing_requests();
  void update_passive(bool force);
  bool start_anime(const anime_inf_t& motion, std::int32_t face, std::int32_t face_hold);
  plaied play_part(const anime_part_t* part);
  part_callback_t part_callback();
  // Plays the motion once, ahead of the passive motions, for at least `minimum_length` seconds.
  play_result_t play(const velkor::string_t& name, std::int32_t face, std::int32_t face_hold, std::int32_t flag,
                     double minimum_length);
  // The motion side of one update step: the player, then the selection when the playing request went.
  void advance_motion(double step);

  void recompute_scale();
  // A NaN base keeps the previous one; a NaN second value is taken as 0.
  void set_scale(float base, float second_value);

  void push_invert(const std::shared_ptr<bool>& flag);
  // The newest live flag; false without one.
  bool is_inverted() const override;

  // Slot 0 of the advancer node: sub-steps of the holder's (or the live trail's) rate.
  void advance(const inputter::state_t& state) override;
  // One update step: holder, its observers (with `frame`, when there is one), face, accessories,
  // trails. Negative steps count as 0.
  void update(double step, const inputter::state_t* frame = nullptr);
  // The combined look, the scales, the order value, and the holder placed for this frame; false
  // when the puppet stays undrawn (transparent), so that its shadow and accessories are skipped.
  bool place_and_draw(const render::view_capture_t& view);
  void pre_render(const render::view_capture_t& view) override;
  void render(render::context_t& context) override;

  bool has_alt_placement() const override { return alternative.has_value(); }
  void alt_placement(D3DXVECTOR3* position, D3DXVECTOR2* size) const override;

  // The model pass callback's body: the inverted draw groups and the render callback.
  int model_draw(CModel* model, int phase, std::int32_t draw_group, std::int32_t sub_layer, std::uint32_t pass_mask);

  core::has_3d_t* host = nullptr;
  core::core_t* core = nullptr;
  puppet_t* owner = nullptr;
  event_callback_t event_callback;
  render_callback_t render_callback;
  std::unique_ptr<graphic::stage_state_guard_t> stage_guard;
  char category = 0;
  std::shared_ptr<shared_t> table;
  table_entry_t* entry = nullptr;
  std::unique_ptr<holder_t> main_holder;
  // The main holder's motion operations; without them no motion starts and lengths are 0.
  holder_motions_t* holder_motions = nullptr;
  std::unique_ptr<shadow_t> shadow;
  std::unique_ptr<accessory_list_t> accessories;
  std::unique_ptr<motion_face_t> face_controller;
  std::unique_ptr<locus_list_t> loci;
  std::unique_ptr<player_t> player;
  std::weak_ptr<passive_t> current_passive;
  std::deque<std::weak_ptr<passive_t>> passives;
  bool passives_dirty = false;
  bool visible = false;
  D3DCOLOR colour = 0xffffffff;
  float brightness = 1.0f;
  float opacity = 1.0f;
  std::unique_ptr<factor_list_t<D3DXCOLOR>> colour_factors;
  std::unique_ptr<factor_list_t<float>> brightness_factors;
  std::unique_ptr<factor_list_t<double>> alpha_factors;
  std::uint32_t alpha = 0;
  mutable std::vector<std::weak_ptr<bool>> inversions;
  std::int32_t inversion_changes = 1;
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 placed{0.0f, 0.0f, 0.0f};
  float base_scale;
  float horizontal_factor = 1.0f;
  float vertical_factor = 1.0f;
  float horizontal_scale = 0.0f;
  float vertical_scale = 0.0f;
  float rotation = 0.0f;
  float pivot_height = 0.0f;
  float display_scale = 1.0f;
  std::unique_ptr<std::vector<std::weak_ptr<float>>> scale_overrides;
  std::unique_ptr<std::vector<std::weak_ptr<float>>> scale_additions;
  float effective_base_scale = 1.0f;
  float base_display_scale = 1.0f;
  float motion_scale_override = std::numeric_limits<float>::quiet_NaN();
  float second_scale = 0.0f;
  std::optional<alt_placement_t> alternative;
  float ground = std::numeric_limits<float>::quiet_NaN();
  std::shared_ptr<passive_t> stand_request;
  std::shared_ptr<passive_t> basic_request;

 protected:
  // The copy of `duplicate`, drawn by `holder`.
  implement_t(const implement_t& source, std::unique_ptr<holder_t> holder);

 private:
  void attach_table(const velkor::string_t& name);
  void set_holder(std::unique_ptr<holder_t> holder);
  // Only for a model figure whose table entry has faces and whose model has their material.
  void make_face_controller(const velkor::string_t& model_name);
  void pulled_placement(D3DXVECTOR3& at, float& horizontal, float& vertical, float lift) const;
  const accessory_t* accessory_in_slot(std::int32_t slot) const;
  void render_shadow_and_accessories();
  // The shadow and the accessories of `source`, made again on this copy.
  void copy_attachments(const implement_t& source);

  // Motions of a figure the table does not list are supplied into this entry.
  table_entry_t& motion_entry();
  std::unique_ptr<table_entry_t> unlisted_entry_;
  // Set while the selection starts a motion: a restarting motion that ends as it starts begins
  // again at the next step, not over and over within this one.
  bool starting_passive_ = false;
};

}  // namespace velkor::puppet
