/*
 * Gives attach-point tests a holder without a device or motions: it makes frame locaters on a real
 * frame tree and answers everything else with zero, false or no action. A holder and its clones
 * share one figure, so a frame found through one is the same frame in the other.
 */
#pragma once
// A model figure's holder as far as attach points go: the frames of the in-memory figure of
// figure_fixture.h, shared by its clones.
#include <memory>
#include <utility>

#include "puppet/holder/holder.h"
#include "puppet/locater/frame_locater.h"
#include "tests/puppet/figure_fixture.h"

namespace puppet_test {

class figure_holder_t final : public velkor::puppet::holder_t {
 public:
  explicit figure_holder_t(std::shared_ptr<D3DObject> figure = make_figure()) : figure_(std::move(figure)) {}
  std::unique_ptr<velkor::puppet::locater_t> make_locater(std::weak_ptr<velkor::puppet::implement_t> owner,
                                                          const char* name) override {
    // The locater gets a plain pointer to the figure, not a share of it.
    return velkor::puppet::make_frame_locater(std::move(owner), figure_.get(), name);
  }
  std::unique_ptr<velkor::puppet::holder_t> clone() const override {
    auto copy = std::make_unique<figure_holder_t>(figure_);
    // The new holder only received the figure; the state kept in the base class has to be copied
    // separately.
    copy_base_to(*copy);
    return copy;
  }
  void collect_resources(velkor::puppet::resource_list_t&) override {}
  // Zero and false say that no motion exists, so a caller cannot wait for one to end.
  double motion_length(const velkor::string_t&) override { return 0.0; }
  double animation_length(const velkor::string_t&) override { return 0.0; }
  bool play(const velkor::string_t&, bool) override { return false; }
  bool play_at(const velkor::string_t&, double) override { return false; }
  bool play_repeat(const velkor::string_t&, double, std::int32_t) override { return false; }
  void stop() override {}
  void update(double) override {}
  void place(const velkor::puppet::placement_t&) override {}
  void render(const velkor::puppet::render_pass_t&, std::uint32_t, const velkor::puppet::render_param_t&) override {}

 private:
  // Released with the last holder or other owner that shares it.
  std::shared_ptr<D3DObject> figure_;
};

}  // namespace puppet_test
