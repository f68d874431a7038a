#pragma once
// Textures whose last user lets go stay loaded for a while, so that what ends and starts again
// (an effect's particles, one effect after another) finds its textures by name instead of
// decoding the file each time. The set is bounded by count and by bytes, oldest out first. What
// it keeps belongs to the device generation it was kept in and is let go once that moves on, and
// the whole set is let go before the application's resources are torn down.
#include <cstddef>
#include <cstdint>

class D3DTexture;

inline constexpr size_t kKeptTextureLimit = 32;
inline constexpr uint64_t kKeptTextureByteLimit = uint64_t{32} << 20;

// Takes over one reference to `texture` (null is ignored). The reference is dropped at once while
// others still hold the texture, or when no name lookup could ever find it again; otherwise the
// texture is kept, letting go of the oldest kept ones as the bounds require. A texture larger
// than the byte bound is never kept.
void ReleaseKeepingTexture(D3DTexture* texture);
// Lets go of everything kept when the device generation has moved on since it was kept.
void ForgetKeptTexturesOfOldDevices();
// Lets go of every kept texture.
void ClearKeptTextures();

size_t KeptTextureCount();
uint64_t KeptTextureBytes();
