#pragma once
// The field material effect: the loaded "NormalMap" effect with the technique and aspect words
// that the field material drawing sets.
#include <cstdint>

class D3DEffect;

struct SFieldShader {
  D3DEffect* effect = nullptr;  // one reference
  int32_t technique = 2;
  uint32_t size[2] = {0, 0};  // read as the "Aspect" parameter
  uint32_t reserved[4] = {0, 0, 0, 0};
};

// A new shader on the effect of the "NormalMap" shader resource: the one already loaded when
// there is one (one more reference), else a new load. Null when the effect cannot be had.
SFieldShader* CreateFieldShader();
// Drops the effect's reference and frees the shader; nothing for null.
void DestroyFieldShader(SFieldShader* shader);
// The device's projection matrix as the effect's "mP".
void SetFieldShaderProjection(SFieldShader& shader);
