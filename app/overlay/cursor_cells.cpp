/*
 * Cuts one cell out of the set's image and copies it to a surface for the device cursor or to a
 * texture for the software cursor. ApplyCursorCell runs the steps in order: device, image, cell
 * rectangle, copy. The image, plane and texture are created on first use and kept in file-level
 * pointers, so later cells only cost a copy. ReleaseCursorCells must run before another set is
 * used, since nothing here notices a change of record.
 */
#include "app/overlay/cursor_cells.h"

#include <cstdint>
#include <new>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr const char* kHardwarePlaneName = "HW Cursor";
constexpr const char* kSoftwareTextureName = "SW Cursor";

D3DTexture* image = nullptr;
D3DPlane* hardwarePlane = nullptr;
D3DTexture* softwareTexture = nullptr;

IDirect3DDevice9Ex* CellsDevice() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

void LogFailure(HRESULT hr) { LogPrintf("%s: %s", "UpdateCursor", GetErrorText(static_cast<uint32_t>(hr))); }

// An image already loaded is kept whatever the arguments, so a new name or format takes effect
// only after ReleaseCursorCells. The format chosen matches the surface the cells are copied to: 32
// bits for hardware, 16 bits with one alpha bit for software.
HRESULT LoadImage(const CursorRecord& record, bool hardware) {
  if (image != nullptr) return D3D_OK;
  const char* path = GetResourcePathA(0x11, record.imageName.c_str());
  return LoadTexture(path, 0, 0, hardware ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &image);
}

// The cell's rectangle in the image; false when the record's cell size is unusable or the cell
// lies outside the image.
bool CellRect(const CursorRecord& record, int row, int frame, platform::win::RECT* rect) {
  // The arithmetic is done in 64 bits so that a large cell size from the record cannot overflow
  // before it is compared with the image.
  const int64_t width = record.cellWidth;
  const int64_t height = record.cellHeight;
  if (width <= 0 || height <= 0 || row < 0 || frame < 0) return false;
  // Frames run across and shapes run down: with 32x32 cells, row 2 and frame 3 give left 96, top
  // 64, right 128, bottom 96, so the image must be at least 128 by 96.
  const int64_t left = width * frame;
  const int64_t top = height * row;
  if (left + width > image->imageWidth || top + height > image->imageHeight) return false;
  *rect = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
           static_cast<int32_t>(top + height)};
  return true;
}

// Needs a loaded image and a rectangle accepted by CellRect. The copy fills the destination from
// its top left corner without scaling, and the final 0 turns colour keying off.
HRESULT CopyCell(IDirect3DSurface9* dest, const platform::win::RECT& cell) {
  IDirect3DTexture9* source = image->Texture2D();
  if (source == nullptr) return E_FAIL;
  ComPtr<IDirect3DSurface9> level;
  HRESULT hr = source->GetSurfaceLevel(0, level.put());
  if (FAILED(hr)) return hr;
  return D3DXLoadSurfaceFromSurface(dest, nullptr, nullptr, level.get(), nullptr, &cell, D3DX_FILTER_NONE, 0);
}

HRESULT ApplyHardware(IDirect3DDevice9Ex* device, const CursorRecord& record, int row,
                      const platform::win::RECT& cell) {
  const auto width = static_cast<uint32_t>(record.cellWidth);
  const auto height = static_cast<uint32_t>(record.cellHeight);
  // The plane takes its size from the first cell and is reused for every later one. If
  // CreateSurface fails, the pointer stays set without a usable surface, so the caller has to
  // release after kFailed.
  if (hardwarePlane == nullptr) {
    hardwarePlane = new (std::nothrow) D3DPlane();
    if (hardwarePlane == nullptr) return E_OUTOFMEMORY;
    hardwarePlane->SetName(kHardwarePlaneName);
    HRESULT hr = hardwarePlane->CreateSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                              kHardwarePlaneName);
    if (FAILED(hr)) return hr;
  }
  // The cell must be in the surface before SetCursorProperties hands it to the device; a new
  // animation frame therefore repeats both steps.
  HRESULT hr = CopyCell(hardwarePlane->surface.get(), cell);
  if (FAILED(hr)) return hr;
  // The row indexes the table unchecked; UpdateCursor passes one already limited by RowOfShape.
  const CursorRecord::HotSpot& hot = record.hotSpots[static_cast<size_t>(row)];
  return device->SetCursorProperties(static_cast<uint32_t>(hot.x), static_cast<uint32_t>(hot.y),
                                     hardwarePlane->surface.get());
}

HRESULT ApplySoftware(const CursorRecord& record, const platform::win::RECT& cell) {
  // Created once at the cell's size; later frames overwrite its top level, and DrawSoftwareCursor
  // picks up the new content through the same pointer.
  if (softwareTexture == nullptr) {
    HRESULT hr = CreateTexture(static_cast<uint32_t>(record.cellWidth), static_cast<uint32_t>(record.cellHeight), 0,
                               D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &softwareTexture);
    if (FAILED(hr)) return hr;
    softwareTexture->displayName = kSoftwareTextureName;
  }
  IDirect3DTexture9* texture = softwareTexture->Texture2D();
  if (texture == nullptr) return E_FAIL;
  ComPtr<IDirect3DSurface9> level;
  HRESULT hr = texture->GetSurfaceLevel(0, level.put());
  if (FAILED(hr)) return hr;
  return CopyCell(level.get(), cell);
}

}  // namespace

CursorCellResult ApplyCursorCell(const CursorRecord& record, int row, int frame, bool hardware) {
  IDirect3DDevice9Ex* device = CellsDevice();
  if (device == nullptr) return CursorCellResult::kNoDevice;
  HRESULT hr = LoadImage(record, hardware);
  if (FAILED(hr)) {
    LogFailure(hr);
    // Kept apart from kFailed because the caller answers it by switching to set 0 instead of
    // releasing at once.
    return CursorCellResult::kImageMissing;
  }
  platform::win::RECT cell;
  // This check has to follow the load, as it reads the image's dimensions.
  if (!CellRect(record, row, frame, &cell)) {
    LogPrintf("%s: error. cell %dx%d of shape %d frame %d outside the image %ux%u \"%s\"", "UpdateCursor",
              record.cellWidth, record.cellHeight, row, frame, image->imageWidth, image->imageHeight,
              record.imageName.c_str());
    return CursorCellResult::kFailed;
  }
  hr = hardware ? ApplyHardware(device, record, row, cell) : ApplySoftware(record, cell);
  if (FAILED(hr)) {
    LogFailure(hr);
    return CursorCellResult::kFailed;
  }
  return CursorCellResult::kApplied;
}

void ReleaseCursorCells() {
  D3DTexture::ReleaseSlot(&image);
  if (hardwarePlane != nullptr) hardwarePlane->Release();
  // A null pointer makes the next hardware cell build a new plane, which may need another size.
  hardwarePlane = nullptr;
  D3DTexture::ReleaseSlot(&softwareTexture);
}

// The texture stays owned here, so callers should fetch it anew each time and not keep it across
// ReleaseCursorCells.
D3DTexture* SoftwareCursorTexture() { return softwareTexture; }
