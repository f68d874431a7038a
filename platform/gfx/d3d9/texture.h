#pragma once
// Textures of the device: plain (a chain of mip levels) and cube (six faces, each a chain).
// Levels are surfaces; locking a level locks that surface.
#include "platform/gfx/d3d9/surface.h"

class IDirect3DBaseTexture9 : public IUnknown {
 public:
  virtual D3DRESOURCETYPE GetType() = 0;  // D3DRTYPE_TEXTURE or D3DRTYPE_CUBETEXTURE
  virtual uint32_t GetLevelCount() = 0;
  // Mip levels are made again from level 0 (textures made with D3DUSAGE_AUTOGENMIPMAP).
  virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked,
                           const platform::win::RECT* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(uint32_t level) = 0;
  // `rect` null marks the whole texture.
  virtual HRESULT AddDirtyRect(const platform::win::RECT* rect) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level,
                                    IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                           const platform::win::RECT* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) = 0;
  virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const platform::win::RECT* rect) = 0;
};
