#pragma once
// An animated sprite of the scenario screen: a sprite with the name the player knows it by and
// its own list of animation pages.
#include <string>
#include <vector>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/sprite.h"

class CSprite : public ISprite {
 public:
  CSprite() = default;
  ~CSprite() override;

  std::string name;
  std::vector<AnimePage> pages;
  float basePositionX = 0.0f, basePositionY = 0.0f;  // the position without shake
  float shakeX = 0.0f, shakeY = 0.0f;
  double shakeClock = 0.0;
};
