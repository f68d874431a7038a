#pragma once
// Icon sheets for the icon tag of marked-up text: one texture cut into square cells, icon n at
// column n mod columns, row n / columns. The default sheet is what scripts load and release.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/hresult.h"

class D3DTexture;

// The record scripts see of an icon sheet.
struct USERICONINF {
  int32_t div_x = 16;  // columns
  int32_t div_y = 16;  // rows
  int32_t size = 16;   // cell edge in pixels
};

class D3DFont_UserIcon {
 public:
  // Loads `textureName`; columns and rows follow from the texture's size (1 and 1 when the
  // texture is missing).
  D3DFont_UserIcon(const char* textureName, int cellSize);
  // A sheet of given columns and rows.
  D3DFont_UserIcon(const char* textureName, int columns, int rows, int cellSize);
  ~D3DFont_UserIcon();
  D3DFont_UserIcon(const D3DFont_UserIcon&) = delete;
  D3DFont_UserIcon& operator=(const D3DFont_UserIcon&) = delete;

  // Draws icon `index` over `dest` (left, top, right, bottom).
  HRESULT Draw(const float* dest, uint32_t index, D3DCOLOR color) const;

  D3DTexture* Texture() const { return texture_; }
  USERICONINF Info() const { return info_; }

 private:
  void Load(const char* textureName);

  D3DTexture* texture_ = nullptr;
  USERICONINF info_;
};

// `_LoadUserIcon`: under the font lock, replaces the default sheet. True when it holds a texture.
bool SetDefaultIconSheet(const char* textureName, int columns, int rows, int cellSize);
// `_ReleaseUserIcon`: under the font lock, drops the default sheet's texture; columns, rows and
// size read 16 again.
void ClearDefaultIconSheet();
// The default sheet's record (16, 16, 16 without one).
USERICONINF DefaultIconSheetInfo();
