/*
 * Destroys a scenario sprite, dropping its pages and name before the base sprite goes.
 */
#include "device/sprite/scenario_layer_sprite.h"

CSprite::~CSprite() {
  pages.clear();
  name.clear();
}
