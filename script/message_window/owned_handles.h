#pragma once
// Owning handles of the message windows' and the backlog's planes, textures and sprites.
#include <memory>

class D3DPlane;
class D3DTexture;
class ISprite;

struct PlaneRelease {
  void operator()(D3DPlane* plane) const;
};
using PlaneHandle = std::unique_ptr<D3DPlane, PlaneRelease>;
struct TextureRelease {
  void operator()(D3DTexture* texture) const;
};
using TextureHandle = std::unique_ptr<D3DTexture, TextureRelease>;
struct SpriteDelete {
  void operator()(ISprite* sprite) const;
};
using SpriteHandle = std::unique_ptr<ISprite, SpriteDelete>;
