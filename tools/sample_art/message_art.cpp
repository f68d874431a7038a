#include "tools/sample_art/message_art.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/sample_art/canvas.h"
#include "tools/sample_art/shapes.h"
#include "tools/sample_art/sprite_writer.h"

namespace sample_art {

namespace {

constexpr const char* kButtons[8] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
constexpr const char* kLooks[4] = {"ENABLE", "OVER", "DOWN", "DISABLE"};
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 200;
constexpr int kMessageButtonWidth = 64;
constexpr int kMessageButtonHeight = 24;

uint32_t LookFill(int look) {
  switch (look) {
    case 0: return Argb(220, 40, 60, 90);
    case 1: return Argb(230, 70, 110, 160);
    case 2: return Argb(240, 20, 30, 50);
    default: return Argb(140, 70, 70, 70);
  }
}

// A button: a rounded box and index + 1 small marks, so the eight can be told apart.
void DrawButton(Canvas& canvas, int left, int top, int index, int look) {
  RoundedBox(canvas, left + 1, top + 1, left + kMessageButtonWidth - 1, top + kMessageButtonHeight - 1, 6, 1.5, LookFill(look),
             look == 3 ? Argb(160, 120, 120, 120) : Argb(255, 200, 220, 255));
  const uint32_t mark = look == 3 ? Argb(160, 150, 150, 150) : Argb(255, 255, 255, 255);
  for (int k = 0; k <= index; ++k) {
    const int x = left + 8 + k * 6;
    canvas.fill_rect(x, top + 9, x + 4, top + 15, mark);
  }
}

bool WriteMessageSprite(const std::string& root, std::string& error) {
  const int atlas_height = kFrameHeight + 4 * kMessageButtonHeight;
  Canvas atlas(kFrameWidth, atlas_height, 0);
  // The frame: a thin bright rule along the window's top and a plate for the name.
  atlas.fill_rect(16, 8, kFrameWidth - 16, 10, Argb(200, 230, 240, 255));
  // The plate sits around the name line of a 1280 x 720 screen: centred 343 pixels from the
  // left, the name's line beginning 38 pixels below the frame's top.
  RoundedBox(atlas, 208, 32, 478, 68, 8, 1.5, Argb(160, 30, 40, 70), Argb(220, 230, 240, 255));
  SpriteFileParts parts;
  parts.textures.push_back("message.png");
  parts.cells.push_back({0, 1, 0, 0, kFrameWidth, kFrameHeight, 0, static_cast<int16_t>(-kFrameHeight)});
  parts.animations.push_back({"FRAME", "s100 p1"});
  uint16_t frame = 2;
  for (int i = 0; i < 8; ++i) {
    for (int look = 0; look < 4; ++look) {
      const int left = i * kMessageButtonWidth;
      const int top = kFrameHeight + look * kMessageButtonHeight;
      DrawButton(atlas, left, top, i, look);
      const int16_t x = static_cast<int16_t>(kFrameWidth - 8 * (kMessageButtonWidth + 6) + i * (kMessageButtonWidth + 6));
      parts.cells.push_back({0, frame, static_cast<int16_t>(left), static_cast<int16_t>(top), kMessageButtonWidth,
                             kMessageButtonHeight, x, -kMessageButtonHeight - 6});
      char script[16];
      std::snprintf(script, sizeof script, "s100 p%d", frame);
      parts.animations.push_back({std::string(kButtons[i]) + "_" + kLooks[look], script});
      ++frame;
    }
  }
  const std::vector<uint8_t> bytes = SpriteFileBytes(parts);
  if (bytes.empty()) {
    error = "message.spr does not fit its fields";
    return false;
  }
  return atlas.write_png(root + "/sprite/message.png", error) &&
         WriteFile(root + "/sprite/message.spr", bytes, error);
}

// The enter cursor: a downward triangle; white standing, green for auto, orange for skip; the
// openings and closings grow and shrink it over two frames.
bool WriteCursorSprite(const std::string& root, std::string& error) {
  constexpr int kCell = 24;
  const uint32_t colours[3] = {Argb(255, 255, 255, 255), Argb(255, 120, 230, 120), Argb(255, 255, 170, 60)};
  Canvas atlas(kCell * 3, kCell * 2, 0);
  for (int c = 0; c < 3; ++c) {
    for (int size = 0; size < 2; ++size) {
      const double half = size == 0 ? 10.0 : 6.0;
      const double cx = c * kCell + kCell / 2.0;
      const double top = size * kCell + 12 - half;
      FillTriangle(atlas, cx - half, top, cx + half, top, cx, top + half * 1.6, colours[c]);
    }
  }
  SpriteFileParts parts;
  parts.textures.push_back("vexo.png");
  for (int c = 0; c < 3; ++c) {
    for (int size = 0; size < 2; ++size) {
      parts.cells.push_back({0, static_cast<uint16_t>(1 + c * 2 + size), static_cast<int16_t>(c * kCell),
                             static_cast<int16_t>(size * kCell), kCell, kCell, -kCell / 2, -kCell});
    }
  }
  parts.animations = {{"STANDARD", "s400 p1-2"}, {"AUTO_BEGIN", "s80 p4,3"},  {"AUTO", "s300 p3-4"},
                      {"AUTO_END", "s80 p3,4"},  {"SKIP_BEGIN", "s80 p6,5"}, {"SKIP", "s150 p5-6"},
                      {"SKIP_END", "s80 p5,6"}};
  const std::vector<uint8_t> bytes = SpriteFileBytes(parts);
  return atlas.write_png(root + "/sprite/vexo.png", error) && WriteFile(root + "/sprite/vexo.spr", bytes, error);
}

// The window's background: dark and translucent, lighter towards the top.
Canvas MessageBackground() {
  Canvas canvas(kFrameWidth, kFrameHeight, 0);
  for (int y = 0; y < kFrameHeight; ++y) {
    const int alpha = 120 + y * 80 / kFrameHeight;
    canvas.fill_rect(0, y, kFrameWidth, y + 1, Argb(alpha, 10, 14, 30));
  }
  return canvas;
}

// A face: a round head with hair, eyes and a smile, 160 x 200.
Canvas FacePicture() {
  Canvas canvas(160, 200, 0);
  RoundedBox(canvas, 20, 20, 140, 190, 60, 0, Argb(255, 120, 60, 40), Argb(255, 120, 60, 40));
  RoundedBox(canvas, 35, 50, 125, 180, 45, 0, Argb(255, 250, 220, 200), Argb(255, 250, 220, 200));
  RoundedBox(canvas, 55, 100, 70, 118, 7, 0, Argb(255, 40, 60, 120), Argb(255, 40, 60, 120));
  RoundedBox(canvas, 90, 100, 105, 118, 7, 0, Argb(255, 40, 60, 120), Argb(255, 40, 60, 120));
  FillTriangle(canvas, 65, 145, 95, 145, 80, 158, Argb(255, 200, 80, 90));
  return canvas;
}

}  // namespace

bool WriteMessageArt(const std::string& root, std::string& error) {
  return WriteMessageSprite(root, error) && WriteCursorSprite(root, error) &&
         MessageBackground().write_png(root + "/sprite/MsgBack.png", error) &&
         FacePicture().write_png(root + "/bmp/face/rina.png", error);
}

}  // namespace sample_art
