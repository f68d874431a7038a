#include "tools/sample_art/battle_sprite_art.h"

#include "tools/sample_art/shapes.h"
#include "tools/sample_art/sprite_writer.h"

namespace sample_art {

namespace {

constexpr int kBattleFrames = 3;

// One alpha-blended texture with a cell per frame, its bottom centre on the position. A battle
// figure's holder asks for the motion's own name, since the figure is drawn from one side only;
// the flat shapes ask for the first direction's.
std::vector<uint8_t> BattleAnimationFile(const std::string& texture, int width, int height) {
  SpriteFileParts parts;
  parts.textures = {texture};
  parts.texture_blend = 1;
  parts.cells = StripCells(kBattleFrames, width, height, -width / 2, -height);
  parts.animations = {{"STAND_1", "s500 p1,2"}, {"RUN_1", "s150 p1,3"}, {"BASIC_1", "s1000 p1"},
                      {"STAND", "s500 p1,2"},   {"RUN", "s150 p1,3"},   {"BASIC", "s1000 p1"}};
  return SpriteFileBytes(parts);
}

// Frame 1 at rest, frame 2 with its rune lit, frame 3 leaning.
void DrawMarker(Canvas& canvas, int left, int frame) {
  const double lean = frame == 3 ? 3.0 : 0.0;
  FillTriangle(canvas, left + 6, 62, left + 42, 62, left + 24 + lean, 50, Argb(255, 70, 66, 60));
  RoundedBox(canvas, left + 10 + lean, 8, left + 38 + lean, 60, 8, 2, Argb(255, 128, 122, 112),
             Argb(255, 60, 56, 50));
  const uint32_t rune = frame == 2 ? Argb(255, 140, 230, 255) : Argb(255, 70, 110, 130);
  canvas.fill_rect(left + 22 + static_cast<int>(lean), 18, left + 26 + static_cast<int>(lean), 44, rune);
  canvas.fill_rect(left + 16 + static_cast<int>(lean), 28, left + 32 + static_cast<int>(lean), 32, rune);
}

// Frame 1 at rest, frame 2 glinting, frame 3 hopping.
void DrawPouch(Canvas& canvas, int left, int frame) {
  const int lift = frame == 3 ? 3 : 0;
  RoundedBox(canvas, left + 5, 12 - lift, left + 27, 31 - lift, 9, 2, Argb(255, 176, 120, 60),
             Argb(255, 90, 56, 26));
  canvas.fill_rect(left + 11, 8 - lift, left + 21, 13 - lift, Argb(255, 150, 96, 44));
  canvas.fill_rect(left + 10, 12 - lift, left + 22, 14 - lift, Argb(255, 220, 190, 80));
  if (frame == 2) canvas.fill_rect(left + 20, 17, left + 23, 20, Argb(255, 255, 255, 230));
}

template <typename Draw>
BattleSprite Make(const std::string& folder, const std::string& name, int width, int height, Draw draw) {
  BattleSprite sprite{"sprite/" + folder + "/" + name, Canvas(width * kBattleFrames, height), {}};
  for (int frame = 1; frame <= kBattleFrames; ++frame) draw(sprite.strip, (frame - 1) * width, frame);
  sprite.animation_file = BattleAnimationFile(name + ".png", width, height);
  return sprite;
}

}  // namespace

std::vector<BattleSprite> BattleSprites() {
  std::vector<BattleSprite> sprites;
  sprites.push_back(Make("UNIT", "CH001", 48, 64, DrawMarker));
  sprites.push_back(Make("BATTLE", "ITEM", 32, 32, DrawPouch));
  return sprites;
}

}  // namespace sample_art
