/*
 * Planes and textures end through their own Release and sprites through delete, here where the
 * included headers make the types complete.
 */
#include "script/message_window/owned_handles.h"

#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/sprite.h"

void PlaneRelease::operator()(D3DPlane* plane) const {
  if (plane) plane->Release();
}
void TextureRelease::operator()(D3DTexture* texture) const {
  if (texture) texture->Release();
}
void SpriteDelete::operator()(ISprite* sprite) const { delete sprite; }
