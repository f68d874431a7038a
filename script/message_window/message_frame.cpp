/*
 * Builds the frame sprite of a message window and works out the four anchor points its layout
 * starts from. BuildFrame first sets default points computed from the line height, then creates
 * the sprite and lets the points stored in it replace them. For the lower window it also makes the
 * button sprites and passes the bar its reference heights. DropMessageFrames clears all of this,
 * and the zero text_top and anchors it leaves behind make the next layout build everything again.
 */
#include "script/message_window/message_frame.h"

#include "device/sprite/sprite.h"
#include "device/sprite/sprite_data.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/screen_metrics.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kSpriteResourceKind = 5;

// The file is looked up on the first call only, and the answer holds until the program ends.
bool DefaultFrameExists() {
  static const bool exists = [] {
    FileFindDataA info{};
    return FindFileInfo(GetResourcePathA(kSpriteResourceKind, "message"), &info, nullptr);
  }();
  return exists;
}

int Baseline(int layer) {
  const ScenarioMessageArea& area = g_MessageArea;
  const int p = MessageLineHeight();
  const int q = static_cast<int>(1.45 * p);
  if (layer == 0) return area.bottom;
  // With a line height of 26, q is 37 and the upper window's baseline lies 148 + 18 + 78 - 13 =
  // 231 below the top of the area.
  return area.top + 4 * q + q / 2 + 3 * p - p / 2;
}

void SetDefaultAnchors(MessageWindowRecord& window, int b) {
  const ScenarioMessageArea& area = g_MessageArea;
  const int w = ScreenMetrics().width;
  const int p = MessageLineHeight();
  const int q = static_cast<int>(1.45 * p);
  // Centres 28 characters on the screen: a width of 1280 and p = 26 give (1280 - 728) / 2 = 276.
  const int left = (w - 28 * p) / 2;
  window.anchors[0] = {left + 29 * p, static_cast<int>(b - q / 2 + 2 * area.scale)};
  window.anchors[1] = {left, b - 4 * q - q / 2 + p / 2};
  window.anchors[2] = {left, b - 3 * q - q / 2};
  window.anchors[3] = {area.left, b};
  window.anchors_from_frame = false;
}

void ReadFrameAnchors(MessageWindowRecord& window, const ISprite& sprite, int b) {
  if (!sprite.data) return;
  const SpriteAnchors anchors = sprite.data->GetAnchors(sprite.frame);
  if (anchors.count == 0 || !anchors.points) return;
  const ScenarioMessageArea& area = g_MessageArea;
  const double scale = area.scale;
  const int p = MessageLineHeight();
  // A sprite with fewer than four points leaves the remaining anchors at the values they had.
  for (uint32_t k = 0; k < anchors.count && k < 4; ++k) {
    const int x = static_cast<int16_t>(anchors.points[k] & 0xFFFF);
    // Each point packs two signed 16-bit numbers, x in the low half: 0xFFF60014 is x 20, y -10,
    // which lies above the baseline.
    const int y = static_cast<int16_t>(anchors.points[k] >> 16);
    const int sx = static_cast<int>(x * scale);
    const int sy = b + static_cast<int>(y * scale);
    switch (k) {
      case 0: window.anchors[0] = {area.left + sx, sy}; break;
      case 1: window.anchors[1] = {sx, sy - p / 2}; break;
      case 2: window.anchors[2] = {sx, sy}; break;
      default: window.anchors[3] = {area.left + sx, sy}; break;
    }
  }
  window.anchors_from_frame = true;
}

void PlaceSprite(ISprite& sprite, int x, int y) {
  const double scale = g_MessageArea.scale;
  sprite.scaleX = sprite.scaleY = static_cast<float>(scale);
  sprite.textureFilter = scale == 1.0 ? 1 : 2;
  sprite.x = static_cast<float>(x);
  sprite.y = static_cast<float>(y);
  sprite.ownerDriven = true;
}

bool BuildFrame(int layer) {
  MessageWindowRecord& window = g_MessageWindows[layer];
  const ScenarioMessageArea& area = g_MessageArea;
  const int b = Baseline(layer);
  window.baseline = b;
  // Must come before the early returns below, since the layout reads the anchors of a window
  // without a sprite too.
  if (window.anchors[2].y == 0) SetDefaultAnchors(window, b);
  // Goes one level deep at most, as the call for layer 0 does not get here. While the lower window
  // has no sprite, each build of the upper one tries it again.
  if (layer == 1 && !g_MessageWindows[0].frame_sprite) BuildFrame(0);
  if (layer == 0) ClearButtonBarCaches();

  const std::string& name = window.frame_name;
  if (!name.empty() && name[0] == '*') return false;
  if (name.empty() && !DefaultFrameExists()) return false;
  const char* resource = name.empty() ? "message" : name.c_str();
  window.frame_sprite.reset(ISprite::Create(resource, 1));
  if (!window.frame_sprite) return false;
  ISprite& frame = *window.frame_sprite;
  frame.SetAnimation("FRAME", 8, 0.0);
  PlaceSprite(frame, area.left, b);

  if (layer == 0) {
    CreateButtonSprites(resource);
    GetBarRect();
    LayoutButtonBar();
  }
  ReadFrameAnchors(window, frame, b);
  if (layer == 0) {
    const int p = MessageLineHeight();
    const int q = static_cast<int>(1.45 * p);
    // Has to follow ReadFrameAnchors, which may have moved the anchors.
    g_ButtonBar.side_reference_y = window.anchors[2].y + q;
    // Mirrors the bottom of the area at the higher of the two anchors: an anchor at 500 and a
    // bottom of 700 give 300.
    g_ButtonBar.second_reference_y = 2 * std::min(window.anchors[1].y, window.anchors[2].y) - area.bottom;
  }
  return true;
}

}  // namespace

bool CreateMessageFrame() { return BuildFrame(CurrentMessageWindowIndex()); }

void DropMessageFrames() {
  for (MessageWindowRecord& window : g_MessageWindows) {
    window.frame_sprite.reset();
    window.background.reset();
    window.anchors[0] = window.anchors[1] = window.anchors[2] = window.anchors[3] = {};
    window.enter_cursor = {};
    window.text_top = 0;
    window.window_top = 0;
    window.text_x = 0;
  }
  DropButtonSprites();
}
