/*
 * Wraps a D3DX effect with a reference count, a name to find it by and a place in the resource
 * registry. LoadEffect creates and loads one; Begin and End then bracket its use, with
 * g_ActiveEffect recording whose turn it is. Begin and the destructor call End while already
 * holding g_DeviceLock, so that lock must let the same thread enter again.
 */
#include "device/graphics/resources/d3d_effect.h"

#include <new>

#include "device/graphics/application/current_device.h"
#include "vlib/text/cp932_case.h"
#include "vlib/text/cp932_file_part.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

D3DEffect* g_ActiveEffect = nullptr;

D3DEffect::D3DEffect() { RegisterD3DResource(D3DResourceKind::Effect, this); }

D3DEffect::~D3DEffect() {
  DeviceLockGuard lock(g_DeviceLock);
  // Ended before anything is released, so that the log line names it and End has its effect.
  if (g_ActiveEffect == this) {
    LogPrintf("%s: %s", "D3DEffect::destructor", NameForLog());
    End();
  }
  effect.reset();
  displayName.reset();
  fileName.reset();
  UnregisterD3DResource(D3DResourceKind::Effect, this);
}

int D3DEffect::Release() {
  // The decrement's own result is tested, so when two threads drop the last two references only
  // one sees 0. Nothing may touch the object after the delete.
  const int32_t left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

const char* D3DEffect::NameForLog() const {
  return displayName ? displayName->c_str() : "(no name)";
}

HRESULT D3DEffect::Load(const char* name) {
  effect.reset();
  IDirect3DDevice9Ex* device =
      g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  ComPtr<ID3DXBuffer> messages;
  HRESULT hr = E_FAIL;
  if (device != nullptr && name != nullptr) {
    hr = D3DXCreateEffectFromResourceName(device, name,
                                          D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION,
                                          effect.put(), messages.put());
  }
  if (FAILED(hr)) {
    effect.reset();
    if (messages && messages->GetBufferSize() > 0) {
      // Printed by its length, so the text need not end in a null.
      const auto* text = static_cast<const char*>(messages->GetBufferPointer());
      LogPrintf("%.*s", static_cast<int>(messages->GetBufferSize()), text);
    }
    LogPrintf("%s: %s \"%s\"", "D3DEffect::Load", D3DErrorText(hr), name ? name : "(NULL)");
    return hr;
  }
  // Kept as passed, since Find compares against the whole name; a display name set earlier is left
  // alone.
  fileName = std::string(name);
  if (!displayName) displayName = FilePartCp932(name);
  return S_OK;
}

D3DEffect* D3DEffect::Find(const char* name) {
  if (name == nullptr) return nullptr;
  // Folded once, before the lock is taken, to keep the locked scan shorter.
  const std::string wanted = LowerCaseCp932(name);
  DeviceLockGuard lock(g_DeviceLock);
  for (D3DDeviceResource* resource : D3DEffectSet()) {
    auto* candidate = static_cast<D3DEffect*>(resource);
    if (candidate->fileName && LowerCaseCp932(*candidate->fileName) == wanted) return candidate;
  }
  return nullptr;
}

HRESULT D3DEffect::Begin() {
  DeviceLockGuard lock(g_DeviceLock);
  if (!effect) return E_FAIL;
  if (g_ActiveEffect != nullptr && g_ActiveEffect != this) {
    LogPrintf("%s: %s", "D3DEffect::Begin", g_ActiveEffect->NameForLog());
    g_ActiveEffect->End();
  }
  g_ActiveEffect = this;
  return effect->Begin(nullptr, 0);
}

HRESULT D3DEffect::End() {
  DeviceLockGuard lock(g_DeviceLock);
  // Another effect's active mark is left in place when this one is not the active effect.
  if (g_ActiveEffect == this) g_ActiveEffect = nullptr;
  return effect ? effect->End() : E_FAIL;
}

void D3DEffect::ReleaseForReset() {
  // The effect object itself survives the reset; only its device resources are let go, and
  // OnResetDevice brings them back.
  if (effect) effect->OnLostDevice();
}

HRESULT D3DEffect::RestoreAfterReset() { return effect ? effect->OnResetDevice() : D3D_OK; }

HRESULT LoadEffect(const char* name, D3DEffect** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  D3DEffect* created = new (std::nothrow) D3DEffect();
  if (created == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = created->Load(name);
  if (FAILED(hr)) {
    // Drops the constructor's only reference, which destroys and unregisters the effect.
    created->Release();
    return hr;
  }
  *out = created;
  return hr;
}
