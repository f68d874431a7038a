#pragma once
// A 2D sprite animation placed in the 3D scene as a billboard character. An animation name may
// be a pattern ending in "%d": every update turns the angle between the object's facing and the
// field camera into a direction number and a mirror flag, and switches to the numbered animation,
// keeping its running time when only the number changed.
#include <memory>
#include <string>

#include "scene3d/brannit/object.h"

class ISprite;

namespace brannit {

class CSpriteObj : public CObject {
 public:
  void Unload() override;
  bool Load(const char* name) override;
  void ResetAnimation() override;
  void PlayAnimation(const char* name, bool loop, double start) override;
  double GetAnimationLength(const char* name) override;
  bool HasAnimation(const char* name) override;
  void Update(double dt) override;
  void Draw(int pass, int group) override;

  std::shared_ptr<ISprite> sprite;
  float last_angle = 0.0f;
  std::string current_animation;
  std::string animation_pattern;
};

// The "CharReduce" setting (a texture reduction exponent), installed by the start-up; 0 until
// then.
void SetCharReduceLink(int (*char_reduce)());

// `pattern` with only its trailing "%d" replaced by `number`, cut to 31 bytes on a character
// boundary.
std::string FormatAnimationName(const std::string& pattern, int number);

}  // namespace brannit
