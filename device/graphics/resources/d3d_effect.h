#pragma once
// The engine's reference-counted effect: one effect object of the platform's built-in effects,
// found by the file name the game loads it by, registered so that the device reset can tell it
// about the lost and reset device. At most one effect is active (between Begin and End) at a time.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "device/graphics/application/d3d_resource_registry.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/d3d9/unknown.h"

class D3DEffect final : public D3DDeviceResource {
 public:
  // Registers itself in the effect set with a count of 1.
  D3DEffect();
  D3DEffect(const D3DEffect&) = delete;
  D3DEffect& operator=(const D3DEffect&) = delete;

  // Makes the effect for `name`: the built-in effect named by its file part without the
  // extension. A failure is logged with the effect's own text and the name.
  HRESULT Load(const char* name);

  // The first effect in the effect set loaded by `name`, ignoring case; no reference added.
  static D3DEffect* Find(const char* name);

  // Makes this the active effect, ending the one that was active (with a log line naming it).
  HRESULT Begin();
  // Ends the effect; it is no longer the active one.
  HRESULT End();

  void AddRef() { ++refCount; }
  // Drops one reference; at 0 the effect is destroyed. Returns the count left.
  int Release();

  // The display name, or "(no name)".
  const char* NameForLog() const;

  // D3DDeviceResource
  void ReleaseForReset() override;
  HRESULT RestoreAfterReset() override;
  int DropReference() override { return Release(); }

  std::atomic<int32_t> refCount{1};
  std::optional<std::string> fileName;
  std::optional<std::string> displayName;
  ComPtr<ID3DXEffect> effect;

 private:
  ~D3DEffect();
};

// The effect between Begin and End, or null; guarded by the device lock.
extern D3DEffect* g_ActiveEffect;

// A new registered effect loaded from `name` into `out`; on failure the effect is destroyed,
// `out` is null and the error is returned.
HRESULT LoadEffect(const char* name, D3DEffect** out);
