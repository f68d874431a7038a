#pragma once
// Billboards that play a sprite sheet: the UV rectangle (after its track) is taken in units of
// the frame shown, so the track can still pan or crop inside the frame.
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/sprite_sheet.h"

class CBBSprite : public CBillboard {
 public:
  using CBillboard::CBillboard;
  bool Update(double dt) override;

  SSpriteSheet sheet;
};

class CPRSprite : public CPrimitive {
 public:
  using CPrimitive::CPrimitive;
  bool Update(double dt) override;

  SSpriteSheet sheet;
};
