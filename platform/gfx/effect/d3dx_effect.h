#pragma once
// Effect objects: named techniques of passes, each pass a program of ours with render states,
// and named parameters the program reads. The installation's effect files cannot be compiled
// here; an effect is made by name from the built-in effects (d3dx_effect_registry.h).
#include <cstddef>
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/device.h"

// A technique or parameter of one effect, or null. Wherever an effect takes a handle it also
// takes the technique's or parameter's name as a string.
using D3DXHANDLE = const char*;

// Begin flags: what Begin does not save (and End does not restore).
inline constexpr uint32_t D3DXFX_DONOTSAVESTATE = 0x1;
inline constexpr uint32_t D3DXFX_DONOTSAVESHADERSTATE = 0x2;
inline constexpr uint32_t D3DXFX_DONOTSAVESAMPLERSTATE = 0x4;
// Creation flags, accepted and of no consequence here.
inline constexpr uint32_t D3DXSHADER_SKIPVALIDATION = 0x2;
inline constexpr uint32_t D3DXFX_NOT_CLONEABLE = 0x800;

// A block of bytes; effect creation hands its error text back in one (NUL-terminated).
class ID3DXBuffer : public IUnknown {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual uint32_t GetBufferSize() = 0;
};

// A zeroed buffer of `size` bytes; D3DERR_INVALIDCALL for a null output.
HRESULT D3DXCreateBuffer(uint32_t size, ID3DXBuffer** buffer);

class ID3DXEffect : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9Ex** device) = 0;

  // Techniques. A new effect has its first technique selected. Null for names and indices the
  // effect does not have.
  virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
  virtual D3DXHANDLE GetTechnique(uint32_t index) = 0;
  virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
  virtual D3DXHANDLE GetCurrentTechnique() = 0;
  virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;
  // The first valid technique after `technique` (from the start for null); null in `next`
  // when there is none.
  virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;

  // Parameters, by name (`parent` must be null: the effects have no structures). Setters
  // convert between float, integer and boolean parameters; a parameter takes what fits and
  // ignores the rest. Wrong kinds (a matrix into a texture, ...) give D3DERR_INVALIDCALL.
  virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
  virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, uint32_t bytes) = 0;
  virtual HRESULT SetBool(D3DXHANDLE parameter, int32_t value) = 0;
  virtual HRESULT SetInt(D3DXHANDLE parameter, int32_t value) = 0;
  virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
  virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, uint32_t count) = 0;
  virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
  virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices,
                                 uint32_t count) = 0;
  virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
  // How many times a setter has changed a parameter's value since the effect was made: a caller
  // that remembers what it set can tell whether anyone has set anything else since.
  virtual uint64_t ValueChanges() = 0;
  virtual HRESULT GetFloat(D3DXHANDLE parameter, float* value) = 0;
  virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
  virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;

  // Drawing: Begin (optionally giving the current technique's pass count) saves the device
  // states its passes set unless told not to; BeginPass sets a pass's states and makes the
  // device draw with its program and the parameter values as they are now; CommitChanges
  // hands later parameter changes to the pass; EndPass returns the device to its own programs;
  // End ends a pass still open and puts the saved states back.
  virtual HRESULT Begin(uint32_t* passes, uint32_t flags) = 0;
  virtual HRESULT BeginPass(uint32_t pass) = 0;
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;

  // The programs live as long as the device's context, which a reset keeps; losing the device
  // ends a Begin still open.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// The built-in effect named by the file part of `name` without its extension, compared without
// regard to case ("shader\\Transition.fxo" finds "transition"). `flags` are the creation flags
// above. An unknown name fails with D3DERR_NOTAVAILABLE and, when `errors` is given, the text
// "unknown effect <name>"; a program that does not build fails with E_FAIL and its build log.
// `errors` is set to null on success.
HRESULT D3DXCreateEffectFromResourceName(IDirect3DDevice9Ex* device, const char* name,
                                         uint32_t flags, ID3DXEffect** effect,
                                         ID3DXBuffer** errors);
