/*
 * Builds 2D and cube textures from an image file in memory, and remakes mip levels of existing
 * textures. A file load resolves the filters, decodes the image, settles size, level count and
 * format, then creates the texture and fills it level by level. The create and fill steps are
 * passed as callables to shared templates, so both kinds of texture use the same retry through
 * system memory and the same hand-over. Levels are filled from 0 downwards, because a level the
 * file lacks is filtered from the one just written. The caller's texture pointer is cleared early
 * and set only once everything has succeeded.
 */
#include <bit>
#include <functional>

#include "platform/gfx/d3dx/d3dx_load.h"
#include "platform/gfx/d3dx/d3dx_texture.h"

namespace {

using platform::image::Image;
using SurfaceOf = std::function<HRESULT(uint32_t level, IDirect3DSurface9** surface)>;

uint32_t RoundUpPow2(uint32_t value) { return value <= 1 ? 1 : std::bit_ceil(value); }

// For an image 300 wide, D3DX_DEFAULT gives 512, D3DX_FROM_FILE gives 300, and an explicit 100
// stays 100. The special values must be replaced here, before the size reaches the device.
uint32_t ResolveSize(uint32_t requested, uint32_t imageSize) {
  if (requested == 0 || requested == D3DX_DEFAULT) return RoundUpPow2(imageSize);
  if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return imageSize;
  return requested;
}

// Level by level: a level the file holds at exactly the texture level's size is taken as it is
// (so DXT blocks are copied); level 0 is otherwise scaled from the file's largest level with
// `filter`; the other levels are made from the level above with `mipFilter`.
HRESULT FillChain(const SurfaceOf& surfaceOf, uint32_t levels, const Image& image, uint32_t face,
                  uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey) {
  // The level filled in the previous round, kept referenced as the source for the next one. It is
  // empty only at level 0, which never reads it.
  ComPtr<IDirect3DSurface9> above;
  for (uint32_t level = 0; level < levels; ++level) {
    ComPtr<IDirect3DSurface9> surface;
    HRESULT hr = surfaceOf(level, surface.put());
    if (FAILED(hr)) return hr;
    D3DSURFACE_DESC desc{};
    hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    int match = -1;
    // Matching goes by size, not by level number: a 256 x 256 file with a full chain loaded into a
    // 128 x 128 texture fills level 0 from the file's mip 1, and no scaling is done.
    for (uint32_t mip = 0; mip < image.mipLevels && match < 0; ++mip) {
      const platform::image::ImageLevel& held = image.Level(face, mip);
      if (held.width == desc.Width && held.height == desc.Height) match = static_cast<int>(mip);
    }
    if (match >= 0) {
      hr = platform::gfx::LoadSurfacePixels(surface.get(), nullptr,
                                            platform::gfx::LevelMemory(image, face, match), nullptr,
                                            D3DX_FILTER_NONE, colorKey);
    } else if (level == 0) {
      hr = platform::gfx::LoadSurfacePixels(surface.get(), nullptr,
                                            platform::gfx::LevelMemory(image, face, 0), nullptr,
                                            filter, colorKey);
    } else if ((mipFilter & 0xFF) == D3DX_FILTER_NONE) {
      // Ends the fill with success at the first level the file does not hold; that level and the
      // ones below it are left unwritten.
      return D3D_OK;
    } else {
      // No colour key is passed, because it was already applied when the pixels came from the
      // file.
      hr = D3DXLoadSurfaceFromSurface(surface.get(), nullptr, nullptr, above.get(), nullptr, nullptr,
                                      mipFilter, 0);
    }
    if (FAILED(hr)) return hr;
    above = surface;
  }
  return D3D_OK;
}

// The caller's filter choices after ResolveRequest has replaced the defaults, so the fill
// functions can use them directly.
struct LoadRequest {
  uint32_t filter;
  uint32_t mipFilter;
  D3DCOLOR colorKey;
};

HRESULT FillTexture(IDirect3DTexture9* texture, const Image& image, const LoadRequest& request) {
  return FillChain(
      [texture](uint32_t level, IDirect3DSurface9** surface) {
        return texture->GetSurfaceLevel(level, surface);
      },
      texture->GetLevelCount(), image, 0, request.filter, request.mipFilter, request.colorKey);
}

HRESULT FillCube(IDirect3DCubeTexture9* texture, const Image& image, const LoadRequest& request) {
  // Each face gets its own chain, so mip levels are filtered only from the same face. The first
  // failure stops the load.
  for (uint32_t face = 0; face < 6; ++face) {
    const HRESULT hr = FillChain(
        [texture, face](uint32_t level, IDirect3DSurface9** surface) {
          return texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, surface);
        },
        texture->GetLevelCount(), image, face, request.filter, request.mipFilter, request.colorKey);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT ResolveRequest(uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey, LoadRequest* request) {
  // The default for scaling is triangle with dithering, and for mip levels box without it. A
  // filter that cannot be resolved fails the load before any decoding is done.
  if (!platform::gfx::ResolveFilter(filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &request->filter) ||
      !platform::gfx::ResolveFilter(mipFilter, D3DX_FILTER_BOX, &request->mipFilter))
    return D3DERR_INVALIDCALL;
  request->colorKey = colorKey;
  return D3D_OK;
}

// A texture the device will not let us lock (a default-pool one) is filled through a
// system-memory copy of it.
template <class Texture, class Create, class Fill>
HRESULT FillOrStage(IDirect3DDevice9Ex* device, Texture* target, D3DPOOL pool, Create create,
                    Fill fill) {
  // The target is tried directly first. Any failure outside system memory, not just a refused
  // lock, leads to the second attempt.
  HRESULT hr = fill(target);
  if (SUCCEEDED(hr) || pool == D3DPOOL_SYSTEMMEM) return hr;
  ComPtr<Texture> staging;
  // When the staging texture cannot be made either, the caller gets the error of the first
  // attempt.
  if (FAILED(create(D3DPOOL_SYSTEMMEM, staging.put()))) return hr;
  const HRESULT filled = fill(staging.get());
  if (FAILED(filled)) return filled;
  // Needs a source in system memory with the target's format and size, which holds because both
  // textures come from the same `create`.
  return device->UpdateTexture(staging.get(), target);
}

// D3DFMT_FROM_FILE: the layout the pixels are held in; unknown: the file's own format.
D3DFORMAT SourceFormat(D3DFORMAT requested, const Image& image) {
  if (requested == D3DFMT_FROM_FILE) return static_cast<D3DFORMAT>(image.format);
  if (requested == D3DFMT_UNKNOWN || static_cast<uint32_t>(requested) == D3DX_DEFAULT)
    return static_cast<D3DFORMAT>(image.info.format);
  return requested;
}

// Other values, such as 0 for a full chain, go on unchanged.
uint32_t ResolveLevels(uint32_t requested, const Image& image) {
  return requested == D3DX_FROM_FILE ? image.mipLevels : requested;
}

// The filters asked for and the decoded file, the first steps of every file loader.
HRESULT ReadRequestAndImage(const void* data, uint32_t size, uint32_t filter, uint32_t mipFilter,
                            D3DCOLOR colorKey, LoadRequest* request, Image* image) {
  const HRESULT hr = ResolveRequest(filter, mipFilter, colorKey, request);
  if (FAILED(hr)) return hr;
  return platform::gfx::DecodeImageFile(data, size, *image);
}

// Creates the texture in `pool`, fills it (through a staging copy when it cannot be locked)
// and hands it over with one reference.
template <class Texture, class Create, class Fill>
HRESULT CreateFilled(IDirect3DDevice9Ex* device, D3DPOOL pool, Create create, Fill fill,
                     const Image& image, D3DXIMAGE_INFO* srcInfo, Texture** texture) {
  // Owns the texture until the hand-over, so every early return below releases it.
  ComPtr<Texture> made;
  HRESULT hr = create(pool, made.put());
  if (FAILED(hr)) return hr;
  hr = FillOrStage(device, made.get(), pool, create, fill);
  if (FAILED(hr)) return hr;
  // Written only after the fill has succeeded; a failed load leaves the caller's structure as it
  // was.
  if (srcInfo) *srcInfo = platform::gfx::MakeImageInfo(image.info);
  *texture = made.get();
  // `made` drops its own reference on return, so without this one the caller would receive a
  // destroyed texture.
  made.get()->AddRef();
  return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9Ex* device, const void* data,
                                            uint32_t size, uint32_t width, uint32_t height,
                                            uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, uint32_t filter, uint32_t mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, void*,
                                            IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  LoadRequest request{};
  Image image;
  HRESULT hr = ReadRequestAndImage(data, size, filter, mipFilter, colorKey, &request, &image);
  if (FAILED(hr)) return hr;

  // The two sides are resolved separately: a 300 x 200 image with default sizes asks for 512 x
  // 256.
  uint32_t w = ResolveSize(width, image.info.width);
  uint32_t h = ResolveSize(height, image.info.height);
  uint32_t levels = ResolveLevels(mipLevels, image);
  const bool exactFormat = format == D3DFMT_FROM_FILE;
  D3DFORMAT chosen = SourceFormat(format, image);
  // The device check may substitute another format, so it is skipped when the file's exact format
  // is demanded; the create call then accepts or refuses the values as they stand.
  if (!exactFormat) {
    hr = D3DXCheckTextureRequirements(device, &w, &h, &levels, usage, &chosen, pool);
    if (FAILED(hr)) return hr;
  }
  auto create = [&](D3DPOOL inPool, IDirect3DTexture9** made) {
    // The usage flags apply only to the pool the caller asked for. A staging copy gets none, since
    // flags such as render target do not go with system memory.
    return device->CreateTexture(w, h, levels, inPool == pool ? usage : 0, chosen, inPool, made, nullptr);
  };
  return CreateFilled(
      device, pool, create, [&](IDirect3DTexture9* target) { return FillTexture(target, image, request); }, image,
      srcInfo, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9Ex* device, const void* data,
                                                uint32_t size, uint32_t edge, uint32_t mipLevels,
                                                uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                                uint32_t filter, uint32_t mipFilter,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, void*,
                                                IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  LoadRequest request{};
  Image image;
  HRESULT hr = ReadRequestAndImage(data, size, filter, mipFilter, colorKey, &request, &image);
  if (FAILED(hr)) return hr;
  // FillCube reads faces 0 to 5, so an image with any other count is turned away before a texture
  // is created.
  if (image.faces != 6) {
    platform::gfx::SetImageError("the image is not a cube map");
    return D3DXERR_INVALIDDATA;
  }

  // The width alone decides the edge, as cube faces are square.
  uint32_t side = ResolveSize(edge, image.info.width);
  uint32_t levels = ResolveLevels(mipLevels, image);
  const bool exactFormat = format == D3DFMT_FROM_FILE;
  D3DFORMAT chosen = SourceFormat(format, image);
  if (!exactFormat) {
    hr = D3DXCheckCubeTextureRequirements(device, &side, &levels, usage, &chosen, pool);
    if (FAILED(hr)) return hr;
  }
  auto create = [&](D3DPOOL inPool, IDirect3DCubeTexture9** made) {
    return device->CreateCubeTexture(side, levels, inPool == pool ? usage : 0, chosen, inPool, made, nullptr);
  };
  return CreateFilled(
      device, pool, create, [&](IDirect3DCubeTexture9* target) { return FillCube(target, image, request); }, image,
      srcInfo, texture);
}

HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const void*, uint32_t srcLevel,
                          uint32_t filter) {
  if (!texture) return D3DERR_INVALIDCALL;
  uint32_t resolved = 0;
  // D3DX_FILTER_NONE is refused because it would make no levels. The low byte holds the filter
  // kind and the higher bits its options, hence the mask.
  if (!platform::gfx::ResolveFilter(filter, D3DX_FILTER_BOX, &resolved) ||
      (resolved & 0xFF) == D3DX_FILTER_NONE)
    return D3DERR_INVALIDCALL;
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  const uint32_t levels = texture->GetLevelCount();
  if (srcLevel >= levels) return D3DERR_INVALIDCALL;

  const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
  // The casts in `surfaceOf` below rely on this check; volume textures are refused here.
  if (!cube && texture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
    auto surfaceOf = [&](uint32_t level, IDirect3DSurface9** surface) {
      if (cube)
        return static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
            static_cast<D3DCUBEMAP_FACES>(face), level, surface);
      return static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface);
    };
    // Runs from large to small because each level is the source of the next: with srcLevel 2 of 5
    // levels, 3 is made from 2 and then 4 from 3. When srcLevel is the last level, nothing is done
    // and the call succeeds.
    for (uint32_t level = srcLevel + 1; level < levels; ++level) {
      ComPtr<IDirect3DSurface9> above, below;
      HRESULT hr = surfaceOf(level - 1, above.put());
      if (SUCCEEDED(hr)) hr = surfaceOf(level, below.put());
      if (SUCCEEDED(hr))
        hr = D3DXLoadSurfaceFromSurface(below.get(), nullptr, nullptr, above.get(), nullptr, nullptr,
                                        resolved, 0);
      if (FAILED(hr)) return hr;
    }
  }
  return D3D_OK;
}
