#include "tools/sample_art/link_sprites.h"

#include <utility>

#include "tools/sample_art/shapes.h"

namespace sample_art {

namespace {

constexpr int kFrames = 4;

enum Look { kNormal, kGlowBright, kGlowSoft, kDecided };

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

void PutName(std::vector<uint8_t>& out, const std::string& name, size_t field) {
  std::string padded = name;
  padded.resize(field, '\0');
  out.insert(out.end(), padded.begin(), padded.end());
}

// An "SPA4" file: one alpha-blended texture, one cell per frame centred on the position, no
// anchor points, and the three animations.
std::vector<uint8_t> AnimationFile(const std::string& texture, int width, int height) {
  const std::pair<const char*, const char*> animations[] = {
      {"normal", "s1000 p1"}, {"hover", "s300 p2,3"}, {"decided", "s80 p4,2,4,2,4"}};
  std::vector<uint8_t> out{'S', 'P', 'A', '4'};
  Put16(out, 1);
  Put16(out, kFrames);
  Put16(out, 0);
  Put16(out, 3);
  PutName(out, texture, 252);
  Put32(out, 1);
  for (int frame = 1; frame <= kFrames; ++frame) {
    const int16_t cell[8] = {0, static_cast<int16_t>(frame), static_cast<int16_t>((frame - 1) * width), 0,
                             static_cast<int16_t>(width), static_cast<int16_t>(height),
                             static_cast<int16_t>(-width / 2), static_cast<int16_t>(-height / 2)};
    for (int16_t value : cell) Put16(out, static_cast<uint16_t>(value));
  }
  uint32_t script_at = static_cast<uint32_t>(out.size()) + 36u * 3u;
  for (const auto& [name, script] : animations) {
    PutName(out, name, 32);
    Put16(out, static_cast<uint16_t>(script_at));
    Put16(out, static_cast<uint16_t>(std::string(script).size()));
    script_at += static_cast<uint32_t>(std::string(script).size());
  }
  for (const auto& [name, script] : animations) {
    const std::string text = script;
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

uint32_t GlowColour(Look look) {
  switch (look) {
    case kGlowBright:
      return Argb(255, 255, 220, 90);
    case kGlowSoft:
      return Argb(255, 230, 180, 60);
    case kDecided:
      return Argb(255, 255, 255, 255);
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
  canvas.fill_rect(left + 76, 8, left + 84, 112, Argb(255, 90, 60, 40));
  canvas.fill_rect(left + 8, 56, left + 152, 64, Argb(255, 90, 60, 40));
}

template <typename Draw>
LinkSprite Make(const std::string& name, int width, int height, Draw draw) {
  LinkSprite sprite{name, Canvas(width * kFrames, height), {}};
  for (int look = kNormal; look <= kDecided; ++look) draw(sprite.strip, look * width, static_cast<Look>(look));
  sprite.animation_file = AnimationFile(name + ".png", width, height);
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
