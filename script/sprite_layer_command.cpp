/*
 * Creates a sprite layer for one script command, places it on the game area and starts its
 * animation if one is given.
 */
#include "script/sprite_layer_command.h"

#include <cstdio>
#include <string>

#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"

int32_t g_SpriteNameCounter = 0;

namespace {

// ASCII letters only: a double-byte character's second byte may look like one.
std::string UpperCaseAscii(const char* text) {
  std::string upper = text ? text : "";
  bool trail = false;
  for (char& c : upper) {
    const auto byte = static_cast<unsigned char>(c);
    // In the pair 0x83 0x61 the second byte equals "a" and must stay as it is, or the character
    // would change.
    if (trail) {
      trail = false;
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      trail = true;
    } else if (byte >= 'a' && byte <= 'z') {
      c = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return upper;
}

}  // namespace

void RunSpriteCommand(const SpriteLayerArgs& args) {
  const std::string file = UpperCaseAscii(args.file);
  std::string name = args.name ? args.name : "";
  if (name.empty()) {
    char generated[16];
    // The first name is sp0000; past 9999 the number simply takes more digits.
    std::snprintf(generated, sizeof generated, "sp%04d", g_SpriteNameCounter++);
    name = generated;
  }
  if (CSprite* sprite = CreateSpriteLayer(file.c_str(), name.c_str())) {
    const double s = g_SceneScreenScale;
    // With scale 1.5 and offset 0, x 0.5 gives 960.
    sprite->x = static_cast<float>(args.x * 1280.0 * s + g_SceneScreenOffsetX);
    sprite->y = static_cast<float>(args.y * 720.0 * s + g_SceneScreenOffsetY);
    if (args.animation && *args.animation) sprite->SetAnimation(args.animation, args.loop ? 24u : 8u, 0.0);
  }
  // Set even when no sprite was created.
  g_LastLayerName = name;
}
