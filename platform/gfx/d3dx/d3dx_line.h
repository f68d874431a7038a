#pragma once
// Screen-space lines of any width, optionally antialiased, drawn through the device interface as
// pre-transformed triangles. Between Begin and End the line owns the device states it draws
// with; End (or a Draw outside Begin) puts back what the caller had.
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/device.h"

class ID3DXLine : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9Ex** device) = 0;

  // Saves the states a line draw changes and sets its own; D3DERR_INVALIDCALL when begun already.
  virtual HRESULT Begin() = 0;
  // A polyline through `count` screen points (pixel centres on integers). Outside Begin/End it
  // begins and ends by itself. Fewer than two points draw nothing.
  virtual HRESULT Draw(const D3DXVECTOR2* points, uint32_t count, D3DCOLOR color) = 0;
  // The same through `transform` (points times the matrix give clip space), mapped into the
  // device's viewport; segment parts in front of the near plane (z < 0) are cut off. Depth comes
  // from the transform, so the caller's depth states apply.
  virtual HRESULT DrawTransform(const D3DXVECTOR3* points, uint32_t count,
                                const D3DXMATRIX* transform, D3DCOLOR color) = 0;
  virtual HRESULT End() = 0;

  // Width in pixels, 1 by default; negative or non-finite widths are refused.
  virtual HRESULT SetWidth(float width) = 0;
  virtual float GetWidth() = 0;
  // Antialiasing fades a one-pixel fringe on each side of the line; off by default.
  virtual HRESULT SetAntialias(int32_t antialias) = 0;
  virtual int32_t GetAntialias() = 0;
  // The stipple pattern and its scale are kept and read back; lines are drawn solid.
  virtual HRESULT SetPattern(uint32_t pattern) = 0;
  virtual uint32_t GetPattern() = 0;
  virtual HRESULT SetPatternScale(float scale) = 0;
  virtual float GetPatternScale() = 0;

  // The line holds no default-pool resources. OnLostDevice ends a pending Begin, putting the
  // caller's states back and dropping the reference to the texture it saved.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// D3DERR_INVALIDCALL for a null device or output.
HRESULT D3DXCreateLine(IDirect3DDevice9Ex* device, ID3DXLine** line);
