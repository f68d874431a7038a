#pragma once
// The handle callers keep of a flat figure: a shape at a base screen position that can bob up
// and down (the record's flag bit 2) while the core's time runs.
#include <memory>

#include "interface/shape/shape.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

struct actorinf_t;

class puppet_t {
 public:
  virtual ~puppet_t() = default;
  virtual void set_opacity(double opacity) = 0;
};

class puppet_ex : public pre_shared::enable_pre_shared_from_this<puppet_ex>,
                  public advancer::node_t,
                  public puppet_t {
 public:
  // Places the shape and, for a bobbing record, enters the core's advancers.
  puppet_ex(std::weak_ptr<puppet_ex> self, core::core_t& core, const actorinf_t& record,
            std::shared_ptr<shape_t> shape, float x, float y, float scale, double opacity);
  ~puppet_ex() override;

  void set_opacity(double opacity) override;
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<shape_t> shape;
  float x;
  float y;
  double phase = 0.0;
};

std::shared_ptr<puppet_ex> make_puppet_ex(core::core_t& core, const actorinf_t& record, std::shared_ptr<shape_t> shape,
                                          float x, float y, float scale, double opacity);

}  // namespace velkor::Interface
