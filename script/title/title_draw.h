#pragma once
// Painting the title's item list: sixteen layers, then the hovered and the selected item with
// their own images. Each item is a quad shaped by its animation tracks, with an optional drop
// shadow, dimmed normal look and pulsing glow; a hovered entry opens its balloon after a while.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "script/title/title_items.h"

class CBalloon;
class D3DTexture;
class IDirect3DDevice9Ex;

extern std::unique_ptr<CBalloon> TitleBalloon;

// What an item's tracks make of it at their current time.
struct TitleItemPose {
  float dx = 0.0f;
  float dy = 0.0f;
  float sx = 1.0f;
  float sy = 1.0f;
  float turns = 0.0f;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // r, g, b, a
  float angle() const;
};
// `state`: 0 normal, 1 hover, 2 pressed.
TitleItemPose EvaluateTitleTracks(const std::vector<TitleAnimTrack>& tracks, int state);

// A colour factor as a channel 0..255.
uint32_t TitleChannel(float factor);

// Advances every active track of the list by dt; a track ends when its delay and duration
// have passed.
void AdvanceTitleTracks(CTitleItems& list, double dt);

void DrawTitle();
// Stage 0 of the title and the staff roll: the picture modulated by the vertex colour, clamped,
// filtered by points at the base scale and linearly otherwise.
void SetTitleTextureStage(IDirect3DDevice9Ex* device);
void DrawTitleItem(const CTitleItem& item, double time, int state, int glow_alpha);
void DrawTitleQuad(D3DTexture* texture, const float rect[4], const platform::win::RECT* source, D3DCOLOR colour,
                   float sx, float sy, float angle);
