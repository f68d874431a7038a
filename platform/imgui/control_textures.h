#pragma once
// The OpenGL textures of the images controls show (SetDlgItemImage), for one dialog window's
// context. Each image is uploaded once and again only when the control gets a new one.
#include <imgui.h>

#include <cstdint>
#include <map>

#include "platform/win/dialog_object.h"

namespace platform::imgui {

class ControlTextures {
 public:
  ControlTextures() = default;
  // Deletes nothing: the textures go with the window's OpenGL context, which is gone (or not
  // current) by the time this runs.
  ~ControlTextures() = default;
  ControlTextures(const ControlTextures&) = delete;
  ControlTextures& operator=(const ControlTextures&) = delete;

  // The texture of the control's image, uploaded when new; null when it has none or OpenGL
  // fails. The window's context must be current.
  ImTextureID Get(const win::DialogControl& control);
  // Deletes the textures no control asked for since the last call (their controls are gone or
  // show no image any more). Called once per frame, with the context current.
  void EndFrame();

 private:
  struct Entry {
    unsigned int texture = 0;
    uint64_t serial = 0;
    bool used = false;
  };
  std::map<const win::DialogControl*, Entry> entries_;
};

}  // namespace platform::imgui
