#pragma once
// The interpreters of layer pages: timed moves, fades, tints, scales, rotations, shakes,
// scrolls, blending, priority, sound and voice cues, rewinds and stops.
#include "device/sprite/scenario_layer.h"
#include "device/sprite/scenario_layer_sprite.h"

// 1 keeps the layer, 0 removes it (a stop page was reached).
int RunLayerPages(CLayer& layer, double dt);
int RunSpritePages(CSprite& sprite, double dt);

// The voice page's call (stop the speaker's voices, then play the named voice); the scenario
// side installs it. Without it the page does nothing.
extern void (*g_LayerPageVoice)(const char* name);
// Called after a move page moved a sprite layer, so that a link's hover can follow it; the
// scenario side installs it.
extern void (*g_LayerSpriteMoved)(const CSprite* sprite);
