/*
 * Makes and frees the field material effect, sharing an already loaded one where possible, and
 * hands it the device's projection.
 */
#include "model/field/field_shader.h"

#include <memory>
#include <new>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "vlib/files/resource_names.h"

SFieldShader* CreateFieldShader() {
  // The smart pointer frees the half-made shader when the load fails.
  std::unique_ptr<SFieldShader> shader(new (std::nothrow) SFieldShader);
  if (!shader) return nullptr;
  const char* path = GetResourcePathA(12, "NormalMap");
  if (D3DEffect* loaded = D3DEffect::Find(path)) {
    // The shader owns a reference either way, which DestroyFieldShader later drops.
    loaded->AddRef();
    shader->effect = loaded;
  } else if (FAILED(LoadEffect(path, &shader->effect))) {
    return nullptr;
  }
  return shader.release();
}

void DestroyFieldShader(SFieldShader* shader) {
  if (shader == nullptr) return;
  if (shader->effect != nullptr) shader->effect->Release();
  delete shader;
}

// SetParameters does not supply this matrix, so call this again after the projection changes.
void SetFieldShaderProjection(SFieldShader& shader) {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (device == nullptr || shader.effect == nullptr || !shader.effect->effect) return;
  D3DXMATRIX projection;
  if (FAILED(device->GetTransform(D3DTS_PROJECTION, &projection))) return;
  shader.effect->effect->SetMatrix("mP", &projection);
}
