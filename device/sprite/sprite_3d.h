#pragma once
// Sprites placed in the 3D scene: each cell of the current frame becomes a screen-facing quad
// at the projection of the sprite's position, sized by its distance from the camera and given
// depths so that the scene's depth test sorts it, optionally lit by the scene's lights and
// optionally stood upright on the ground. Drawn one blend pass at a time; the caller sets the
// blending of the pass.
#include <vector>

class ISprite;

struct SpriteScreenRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// Pass 5 draws the cells whose texture blend parameter is below 5; any other pass draws the
// cells whose effective blend equals it. Sets the sprite's drawn mark.
void DrawSprite3D(ISprite& sprite, int pass);

// Appends the screen rectangles of the current frame's cells whose effective blend equals
// `pass` and that lie inside the viewport's depth range; returns the largest depth among them
// (0 when none).
float GetSpriteScreenRects3D(const ISprite& sprite, int pass, std::vector<SpriteScreenRect>& rects);
