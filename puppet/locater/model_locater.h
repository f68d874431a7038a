#pragma once
// An attach point on a frame of a model. It observes its owner (the puppet, or the accessory that
// carries the model) weakly: once the owner is gone the frame may be freed, so the point answers
// the identity placement and neutral parts instead of reading it.
#include <memory>

#include "puppet/locater/locater.h"
#include "puppet/motion/motion_pool.h"

struct D3DFrame;

namespace velkor::puppet {

// Every swing's trail makes two: they take their blocks from the motion pool, as the motions do.
class model_locater_t final : public locater_t, public motion_pooled_t {
 public:
  model_locater_t(std::weak_ptr<const void> owner, const D3DFrame* frame);

  const D3DXMATRIX* matrix() override;
  const D3DXVECTOR3* position() override;
  const D3DXVECTOR3* direction() override;
  const D3DXVECTOR3* scale() override;
  const D3DXQUATERNION* rotation() override;
  const D3DXVECTOR3* translation() override;
  bool decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override;
  std::unique_ptr<locater_t> clone() const override;

 private:
  struct parts_t {
    D3DXVECTOR3 scale;
    D3DXQUATERNION rotation;
    D3DXVECTOR3 translation;
  };

  bool alive() const { return !owner_.expired(); }
  const D3DXMATRIX& current_matrix() const;
  parts_t parts();

  std::weak_ptr<const void> owner_;
  const D3DFrame* frame_;
  D3DXVECTOR3 position_{};
  D3DXVECTOR3 direction_{};
  D3DXVECTOR3 scale_{};
  D3DXQUATERNION rotation_{};
  D3DXVECTOR3 translation_{};
};

}  // namespace velkor::puppet
