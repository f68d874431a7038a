#pragma once
// An X-file model with animation sets placed in the 3D scene: loaded into a field map of its
// own, placed and coloured from the object's transform every update, switched between sets by
// name with a short cross-fade, and advanced and drawn by the object itself.
#include <memory>
#include <string>

#include "scene3d/brannit/object.h"

class CFieldMap;
class CModel;

namespace brannit {

class CModelObj : public CObject {
 public:
  void Unload() override;
  bool Load(const char* name) override;
  void ResetAnimation() override;
  // Not looping plays the set once; then an update of -start moves the new set to `start`.
  void PlayAnimation(const char* name, bool loop, double start) override;
  double GetAnimationLength(const char* name) override;
  bool HasAnimation(const char* name) override;
  void Update(double dt) override;

  // The loaded model, or null.
  CModel* Model() const;

  std::shared_ptr<CFieldMap> map;
  std::string current_animation;
  std::string requested_animation;
};

}  // namespace brannit
