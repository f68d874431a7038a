#pragma once
// The holder of an articulated 2D figure: direction variants and mirroring as for sprites; the
// figure is visible only while its holder draws it.
#include <cstdint>
#include <memory>

#include "model/articulated/articulated.h"
#include "puppet/holder/holder.h"

namespace velkor::puppet {

class articulated_t final : public holder_t {
 public:
  articulated_t(std::int32_t pattern, std::shared_ptr<articulated::CArticulated> figure);
  // The figure may outlive the holder in a resource list: its hooks go first.
  ~articulated_t() override;

  void collect_resources(resource_list_t& list) override;
  bool is_drawn_late() const override { return drawn_late_; }
  void set_drawn_late(bool late) override { drawn_late_ = late; }
  double motion_length(const velkor::string_t& key) override;
  double animation_length(const velkor::string_t& name) override;
  bool play(const velkor::string_t& key, bool random_start) override;
  bool play_at(const velkor::string_t& key, double start) override;
  bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) override;
  void stop() override;
  void update(double dt) override;
  void place(const placement_t& placement) override;
  void render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) override;

  articulated::SAnimeRef select_animation(const velkor::string_t& key);

  articulated::CArticulated* figure() const { return figure_.get(); }
  // The figure's screen rectangle at its last placement with a draw context: where its draws
  // clear the stencil.
  const articulated::SFigureBounds& screen_bounds() const { return bounds_; }

 private:
  void set_end_hook(articulated::CArticulated::Handler hook);
  void show_new_direction();
  void measure(const placement_t& placement);

  std::int32_t pattern_;
  std::shared_ptr<articulated::CArticulated> figure_;
  articulated::SAnimeRef current_animation_;
  // The figure's end hook as the holder installed it, put aside across a direction switch.
  articulated::CArticulated::Handler end_hook_;
  articulated::SFigureBounds bounds_;
  bool drawn_late_ = false;
};

}  // namespace velkor::puppet
