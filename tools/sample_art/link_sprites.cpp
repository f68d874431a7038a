/*
 * Builds the door and window link sprites, each a strip of four looks plus the animation file that
 * plays them. Make calls a drawer once per look, moving it one frame to the right each time, then
 * writes the animations for the same frame size. The order of Look ties the two together.
 */
#include "tools/sample_art/link_sprites.h"

#include <utility>

#include "tools/sample_art/shapes.h"
#include "tools/sample_art/sprite_writer.h"

namespace sample_art {

namespace {

constexpr int kLinkFrames = 4;

// The value is the frame's place in the strip. The animations count from 1, so kGlowBright is p2
// and kDecided is p4; reordering these needs new animation strings as well.
enum Look { kNormal, kGlowBright, kGlowSoft, kDecided };

// One alpha-blended texture, one cell per frame centred on the position, and the three
// animations.
std::vector<uint8_t> LinkAnimationFile(const std::string& texture, int width, int height) {
  SpriteFileParts parts;
  parts.textures = {texture};
  parts.texture_blend = 1;
  // Half the size as a negative offset centres the cell: the door's 120 x 180 gives (-60, -90).
  parts.cells = StripCells(kLinkFrames, width, height, -width / 2, -height / 2);
  parts.animations = {{"normal", "s1000 p1"}, {"hover", "s300 p2,3"}, {"decided", "s80 p4,2,4,2,4"}};
  return SpriteFileBytes(parts);
}

uint32_t GlowColour(Look look) {
  switch (look) {
    case kGlowBright:
      return Argb(255, 255, 220, 90);
    case kGlowSoft:
      return Argb(255, 230, 180, 60);
    case kDecided:
      return Argb(255, 255, 255, 255);
    // Only kNormal comes here: a dark rim without glow.
    default:
      return Argb(255, 40, 28, 20);
  }
}

void DrawDoor(Canvas& canvas, int left, Look look) {
  const uint32_t wood = look == kDecided ? Argb(255, 200, 150, 100) : Argb(255, 120, 72, 40);
  RoundedBox(canvas, left + 4, 4, left + 116, 176, 10, look == kNormal ? 3 : 6, wood, GlowColour(look));
  RoundedBox(canvas, left + 18, 18, left + 102, 82, 6, 2, Argb(255, 96, 56, 30), Argb(255, 60, 36, 20));
  RoundedBox(canvas, left + 18, 96, left + 102, 162, 6, 2, Argb(255, 96, 56, 30), Argb(255, 60, 36, 20));
  RoundedBox(canvas, left + 88, 84, left + 100, 96, 6, 1, Argb(255, 230, 200, 80), Argb(255, 120, 90, 30));
}

void DrawWindow(Canvas& canvas, int left, Look look) {
  const uint32_t glass = look == kDecided ? Argb(255, 230, 240, 255) : Argb(255, 70, 110, 170);
  RoundedBox(canvas, left + 4, 4, left + 156, 116, 8, look == kNormal ? 4 : 7, glass, GlowColour(look));
  // The bars are drawn after the glass so that they lie on top of it.
  canvas.fill_rect(left + 76, 8, left + 84, 112, Argb(255, 90, 60, 40));
  canvas.fill_rect(left + 8, 56, left + 152, 64, Argb(255, 90, 60, 40));
}

template <typename Draw>
LinkSprite Make(const std::string& name, int width, int height, Draw draw) {
  // The drawers hold fixed coordinates, so the width and height passed in must be those they were
  // drawn for; a narrower frame would let one look spill into the next.
  LinkSprite sprite{name, Canvas(width * kLinkFrames, height), {}};
  for (int look = kNormal; look <= kDecided; ++look) draw(sprite.strip, look * width, static_cast<Look>(look));
  sprite.animation_file = LinkAnimationFile(name + ".png", width, height);
  return sprite;
}

}  // namespace

std::vector<LinkSprite> LinkSprites() {
  std::vector<LinkSprite> sprites;
  sprites.push_back(Make("LINKDOOR", 120, 180, DrawDoor));
  sprites.push_back(Make("LINKWIN", 160, 120, DrawWindow));
  return sprites;
}

}  // namespace sample_art
