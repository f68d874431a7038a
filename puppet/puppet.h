#pragma once
// The battle view's handle on a puppet. The handle is the puppet's owner: events and render
// callbacks pass it back to the view, and the puppet forgets it when the handle goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/math/d3dx_color.h"
#include "puppet/implement.h"
#include "puppet/motion/play_result.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class has_3d_t;
}

namespace velkor::puppet {

class puppet_t {
 public:
  // A figure of the puppet table. Unless detached, the scene's core advances it and the scene's
  // render container draws it.
  static std::shared_ptr<puppet_t> create(core::has_3d_t* scene, char category, const velkor::string_t& name,
                                          float base_scale, bool turn, bool detached);
  // A puppet that is only the effect `id`, listed in the table under category "E" as ".EFFECT_<id>".
  static std::shared_ptr<puppet_t> create_effect(core::has_3d_t* scene, std::uint32_t id, bool own_mask,
                                                 std::int32_t parameter, float first_value, float second_value,
                                                 float base_scale, bool detached);

  // A handle on no puppet.
  puppet_t() = default;
  ~puppet_t();
  puppet_t(const puppet_t&) = delete;
  puppet_t& operator=(const puppet_t&) = delete;

  implement_t* get() const { return implement_; }
  // A copy registered like this puppet, or none.
  std::shared_ptr<puppet_t> duplicate() const;
  // The core's advancers and the scene's render container take the puppet.
  void insert_into(core::has_3d_t& scene) const;

  // Updates the figure with `seconds` (the motion stands still) and places it.
  void update_and_place(double seconds);
  std::shared_ptr<double> push_alpha(double value);
  // The figure's own alpha, made at 1.0 on first use: one value for the life of this handle, so
  // that what one command leaves the next one finds.
  std::shared_ptr<double> alpha_handle();
  void merge_colors(const std::vector<std::shared_ptr<D3DXCOLOR>>& colours);
  void merge_factors(const std::vector<std::shared_ptr<float>>& factors);
  void set_render_callback(implement_t::render_callback_t callback);

  play_result_t play(const velkor::string_t& name, std::int32_t face, std::int32_t face_hold, std::int32_t flag,
                     double minimum_length);
  double anime_length(const velkor::string_t& name);
  std::shared_ptr<implement_t::passive_t> add_passive(const velkor::string_t& name, std::int32_t priority,
                                                      bool random_start, bool allow_duplicate, std::int32_t face,
                                                      std::int32_t face_hold);

 private:
  void adopt(std::shared_ptr<implement_t> made, core::has_3d_t* scene, bool detached);

  std::shared_ptr<implement_t> shared_;
  implement_t* implement_ = nullptr;
  std::shared_ptr<double> own_alpha_;
};

}  // namespace velkor::puppet
