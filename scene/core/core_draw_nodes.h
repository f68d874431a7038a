#pragma once
// The two draw nodes every game mode inserts: the letterbox that blacks out the back buffer
// around the picture, and the world-transform reset at priority 1.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/win/types.h"
#include "scene/node/draw.h"
#include "scene/node/suicider.h"

namespace velkor::core {

class letterbox_t : public draw::node_t, public suicider::node_t {
 public:
  letterbox_t(const platform::win::RECT& first, const platform::win::RECT& second);
  void draw(const draw::bone_t& parent) override;

  platform::win::RECT rects[2];
};

class restore_t : public draw::node_t, public suicider::node_t {
 public:
  restore_t();
  void draw(const draw::bone_t& parent) override;
};

// The letterbox rectangles for a content rectangle inside a back buffer of width x height; false
// when the picture covers the whole back buffer and no letterbox is needed.
bool letterbox_rects(const platform::win::RECT& content, int width, int height, platform::win::RECT* first,
                     platform::win::RECT* second);

}  // namespace velkor::core
