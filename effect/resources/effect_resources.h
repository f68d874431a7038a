#pragma once
// The counted textures and models an effect holds.
#include <vector>

class D3DObject;
class D3DTexture;

struct SEffectResources {
  std::vector<D3DTexture*> textures;  // one reference each
  std::vector<D3DObject*> models;     // one reference each
};

// Drops every reference and empties both lists.
void ReleaseEffectResources(SEffectResources& resources);
// The same, and gives the lists' storage back.
void DestroyEffectResources(SEffectResources& resources);
