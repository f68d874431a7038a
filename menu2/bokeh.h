#pragma once
// The blurred, darkened backdrop behind menus drawn over the game screen: a part of the back
// buffer copied into one shared texture and drawn back nine times, slightly displaced.
#include <memory>

#include "platform/gfx/d3d9/surface.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

class D3DTexture;

namespace menu2 {

class CVirtual {
 public:
  virtual ~CVirtual() = default;
};

class bokeh_t : public CVirtual {
 public:
  struct shared_t {
    shared_t();
    virtual ~shared_t();
    shared_t(const shared_t&) = delete;
    shared_t& operator=(const shared_t&) = delete;

    std::shared_ptr<D3DTexture> texture;
    // The texture's level 0, kept so that a draw asks the device for nothing new.
    ComPtr<IDirect3DSurface9> surface;
    uint8_t rebuild = 1;
    int required_width = 0;
    int required_height = 0;
  };

  bokeh_t();
  // Draws the backdrop over `area` (back-buffer pixels) with `alpha` 0..1; false when nothing
  // was drawn.
  bool Draw(const platform::win::RECT* area, float alpha);

  std::shared_ptr<shared_t> shared;
  shared_t* state;
};

// Makes the holder's object a backdrop when it is not one, then draws it.
bool DrawBokeh(std::shared_ptr<CVirtual>& holder, const platform::win::RECT* area, float alpha);

// The vertex colour of one displaced copy: the table colour's alpha times `alpha`.
uint32_t BokehCopyColour(uint32_t colour, float alpha);

}  // namespace menu2
