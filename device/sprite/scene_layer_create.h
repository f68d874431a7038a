#pragma once
// The ways a scenario layer is made: a colour fill and a picture (from a file, or a copy of
// another layer). Each first removes the layers of the same name.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"

// A `width` x `height` fill (times the screen scale) at the game area's corner. Null name: "BG".
HRESULT CreateColorLayer(const char* name, uint32_t argb, int32_t priority, int32_t width, int32_t height);
// `image` is a picture file, or "#" and the name of the plane layer whose picture and placement
// are copied. The picture repeats `repeatX` x `repeatY` times across its quad; kind 1 is not
// scaled by the screen scale.
HRESULT CreateImageLayer(const char* name, int32_t kind, const char* image, int32_t priority, float repeatX,
                         float repeatY, bool fromVisual);
// A picture of the back buffer (null source) or of the plane layer named `source`, `scale` times
// its size, centred on the game area; S_FALSE without the source layer.
HRESULT CreateCaptureLayer(const char* name, const char* source, float scale, int32_t priority);
// Stretches the whole back buffer into the layer's texture with linear filtering.
class CLayer;
HRESULT CopyBackBufferToLayer(CLayer& layer);
// A sprite layer (priority 110) from the sprite file, or a copy of the sprite layer named after
// "#"; null when neither can be had (the layers of the name are cleared all the same).
class CSprite;
CSprite* CreateSpriteLayer(const char* file, const char* name);

// A layer made from a shared picture copies it into its own texture before it is drawn (and
// again after each patch). True when a copy was made.
class CLayer;
bool CopyPendingLayerPicture(CLayer& layer);
