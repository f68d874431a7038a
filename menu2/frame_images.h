#pragma once
// The skin of menu windows: the frame metrics file "mainFrame.dat" (sixteen little-endian
// 32-bit integers), the six frame images "frame0" to "frame5" shared through a weak cache, and
// the five frame textures of the old-style callback menus.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class D3DTexture;

namespace menu2 {

inline constexpr int kFrameMetricsSize = 64;

// The metrics block, read once from "mainFrame" (all zeros when missing or of the wrong size).
const int32_t* GetFrameMetrics();
// The reader behind it: the sixteen integers, or zeros (a wrong size is logged).
std::array<int32_t, 16> LoadFrameMetrics();
// The old-style reader: fills `metrics` only from a file of exactly 64 bytes, silently.
// True when it did.
bool ReadOldStyleFrameMetrics(std::array<int32_t, 16>& metrics);

// The frame image `index` (0..5), shared while someone holds it; empty when it cannot be loaded.
std::shared_ptr<D3DTexture> GetFrameImage(int index);

// An interface image (a relative name is a kind 17 resource), loaded with mip level 1 under the
// device lock. One reference, or null.
D3DTexture* LoadMenuTexture(const char* name);

// The shared pointer's deleter: drops the texture's reference.
std::shared_ptr<D3DTexture> ShareTexture(D3DTexture* texture);

// The old-style frame textures: 0 background, 1 left/right edges, 2 top/bottom edges, 3 corners,
// 4 scroll arrows and thumb.
inline constexpr int kOldFrameTextureCount = 5;
D3DTexture* const* OldFrameTextures();
// Loads the five textures named after `path` with the slot number before its extension.
int LoadMenuFrame(const char* path);
void ReleaseOldFrameTextures();
// "frame.png" and slot 2 give "frame2.png".
std::string NumberedFrameName(const char* path, int slot);

}  // namespace menu2
