#pragma once
// The scenario scene's picture: the game mode under the player, the background colour of the
// game area, every layer in priority order (rule-image wipes included) and the curtain bars.
#include <cstdint>

#include "device/sprite/scene_layers.h"

// Counted down by the player; the bars come in and stay while `direction` is set.
struct SceneCurtain {
  double time = 0.0;
  int32_t direction = 0;
};
extern SceneCurtain g_SceneCurtain;

// The bars' colour and the part of each margin they cover at a curtain time; false when no
// bars show.
struct CurtainShade {
  uint32_t colour = 0;
  float cover = 0.0f;
};
bool CurtainShadeAt(double time, int32_t direction, CurtainShade* shade);

// Between BeginScene and EndScene; `scale` multiplies the game-area viewport.
void DrawSceneLayers(float scale);

// One frame of the fading widgets shown over the game (the battle's operation guide): the scene
// drawing steps them, and the frame does while another process than the scenario's is on top.
void StepSceneOverlays();
