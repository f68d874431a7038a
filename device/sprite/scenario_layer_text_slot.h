#pragma once
// The scenario player's two text slots: records the player fills with its message texts, fonts
// and display objects. Only their defaults and what they own are fixed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/text/d3d_font.h"

class CLayer;
class D3DTexture;

// Base of the display objects the player keeps in a slot; owned through shared handles.
class ScenarioDisplayObject {
 public:
  virtual ~ScenarioDisplayObject() = default;
};

// Shared handles that own one counted reference each; null stays empty.
std::shared_ptr<D3DFont> ShareFont(D3DFont* font);
std::shared_ptr<CLayer> ShareLayer(CLayer* layer);

struct ScenarioTextSlot {
  // `font` is the message font record as it stands.
  explicit ScenarioTextSlot(const D3DFont::SDescription& font = {});

  // Drops the fonts and objects, empties the texts and restores the defaults, the font being
  // the message font record in force at a height of (int)(baseFontHeight x 1.1).
  void Reset(const D3DFont::SDescription& messageFont, int baseFontHeight);

  std::string text1;
  std::string text2;
  std::vector<std::string> lines;
  D3DFont::SDescription stored_font{};  // the layer's font description
  std::shared_ptr<D3DFont> layer_font;  // the font the layer draws its text with
  std::shared_ptr<D3DFont> other_fonts[2];
  std::shared_ptr<ScenarioDisplayObject> object;
  std::shared_ptr<CLayer> text_plane;  // the layer's text, at its screen position
  std::shared_ptr<D3DTexture> texture;
  std::shared_ptr<ScenarioDisplayObject> objects[3];
  int32_t index1 = -1;
  int32_t index2 = -1;
  int32_t index3 = -1;
  bool follow_font = true;  // the stored description follows the font in use
  std::string text3;
};

// The two slots, made with the program's static data and destroyed at exit.
extern ScenarioTextSlot g_ScenarioTextSlots[2];
