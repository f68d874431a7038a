#pragma once
// A trail: a ribbon between two attach points, sampled while its motion plays; each segment grows
// wider and fades out on its own clock. A render node of the puppet's host.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "puppet/implement.h"
#include "puppet/motion/motion_pool.h"
#include "scene/node/render.h"

class D3DTexture;

namespace velkor::puppet {

class implement_t::locus_t final : public render::node_t {
 public:
  struct texture_setting_t {
    std::shared_ptr<D3DTexture> texture;
    std::int32_t mode = 0;
    float scale = 1.0f;
  };
  struct sample_t {
    D3DXVECTOR3 direction;
    float length = 0.0f;
    double growth = 0.0;
    double fade = 0.0;
    double birth = 0.0;
  };
  struct vertex_t {
    D3DXVECTOR3 position;
    std::uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
  };
  static_assert(sizeof(vertex_t) == 24);

  static constexpr std::size_t kMaximumSamples = 4096;

  // Inserted into the host's render container (none without a host), which refers to it weakly.
  static std::shared_ptr<locus_t> make(core::has_3d_t* host, std::unique_ptr<locater_t> first,
                                       std::unique_ptr<locater_t> second, std::shared_ptr<const locus_param_t> param,
                                       texture_setting_t texture);
  locus_t(std::unique_ptr<locater_t> first, std::unique_ptr<locater_t> second,
          std::shared_ptr<const locus_param_t> param, texture_setting_t texture);
  ~locus_t();

  void sample(double dt);
  // False once every sample has faded and the trail samples no more.
  bool update(double dt);
  // The trail is no longer its motion's trail: it never samples again.
  void stop_sampling() { stopped_ = true; }
  void render(render::context_t& context) override;

  bool sampling() const { return !stopped_ && clock_ < end_of_sampling_; }
  const locus_param_t& param() const { return *param_; }
  const std::pmr::vector<sample_t>& samples() const { return samples_; }
  const std::pmr::vector<vertex_t>& coloured() const { return coloured_; }
  const std::pmr::vector<vertex_t>& white() const { return white_; }
  std::size_t first_live() const { return first_live_; }
  const texture_setting_t& texture() const { return texture_; }
  // The sampler address modes of stage 0 while the trail draws, u then v.
  std::pair<std::uint32_t, std::uint32_t> address_modes() const;

 private:
  void make_room();
  void draw_strip(const std::pmr::vector<vertex_t>& vertices) const;

  std::unique_ptr<locater_t> first_;
  std::unique_ptr<locater_t> second_;
  std::shared_ptr<const locus_param_t> param_;
  texture_setting_t texture_;
  double clock_ = 0.0;
  double end_of_sampling_;
  std::size_t sample_limit_;
  bool stopped_ = false;
  bool limit_logged_ = false;
  // Every swing makes a trail: it and its lists take their blocks from the motion pool.
  std::pmr::vector<sample_t> samples_{motion_pool()};
  std::pmr::vector<vertex_t> coloured_{motion_pool()};
  std::pmr::vector<vertex_t> white_{motion_pool()};
  std::size_t first_live_ = 0;
};

struct implement_t::locus_list_t {
  std::deque<std::shared_ptr<locus_t>> live;
  std::shared_ptr<D3DTexture> default_texture;
  std::int32_t default_mode = 0;
  float default_scale = 1.0f;
  bool defaults_set = false;
};

}  // namespace velkor::puppet
