#pragma once
// The sample scene's two link sprites, a door and a window: a picture strip with four frames
// (normal, two hovered glows, decided) and a sprite animation file with the animations
// "normal", "hover" and "decided", centred on the sprite's position.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

struct LinkSprite {
  std::string name;  // "LINKDOOR", "LINKWIN"
  Canvas strip;
  std::vector<uint8_t> animation_file;
};

std::vector<LinkSprite> LinkSprites();

}  // namespace sample_art
