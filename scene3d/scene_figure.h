#pragma once
// A render node that stands for a model of its own (a figure kept at one size on screen). The
// field renderer draws every model with the field; a scene without a field draws these itself.
class CModel;

namespace velkor::core {

class scene_figure_t {
 public:
  // Null while the node has no loaded model.
  virtual CModel* figure_model() const = 0;

 protected:
  ~scene_figure_t() = default;
};

}  // namespace velkor::core
