/*
 * Keeps texture and surface levels in memory and brings OpenGL copies of them up to date on
 * demand. Locks and dirty marks record which rectangle of which level changed; PrepareGl then
 * makes the OpenGL object if there is none yet, uploads the marked rectangles and rebuilds
 * generated mip levels. The levels and their flags are shared between threads under the storage's
 * mutex, while two atomic flags tell PrepareGl whether there is work. Names of destroyed resources
 * are queued on the device link, since the destroying thread may have no context.
 */
#include "platform/gfx/resources/resource_storage.h"

#include <algorithm>

#include "platform/gfx/resources/pixel_conversion.h"

namespace platform::gfx {
namespace {

// Keeps the texture bound to the active unit's `target` and makes it current again on leaving.
class TextureBindingKeeper {
 public:
  // Reads the binding at construction, so it must exist before the new texture is bound. The
  // active unit must be the same on destruction, or the old name is put back on another unit.
  TextureBindingKeeper(const GlApi& gl, GLenum target) : gl_(gl), target_(target) {
    GLint bound = 0;
    gl_.GetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP
                                                  : GL_TEXTURE_BINDING_2D,
                    &bound);
    previous_ = static_cast<GLuint>(bound);
  }
  ~TextureBindingKeeper() { gl_.BindTexture(target_, previous_); }
  TextureBindingKeeper(const TextureBindingKeeper&) = delete;
  TextureBindingKeeper& operator=(const TextureBindingKeeper&) = delete;

 private:
  const GlApi& gl_;
  GLenum target_;
  GLuint previous_ = 0;
};

// Each entry names the stored channel that a sampled channel reads. With kLuminanceAlpha a texel
// stored as red 0.5, green 0.25 is sampled as (0.5, 0.5, 0.5, 0.25); with kAlpha a stored red of
// 0.25 is sampled as (0, 0, 0, 0.25).
void ApplySwizzle(const GlApi& gl, GLenum target, Sampling sampling) {
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  switch (sampling) {
    case Sampling::kRgba:
      break;
    case Sampling::kRgbOpaque:
      swizzle[3] = GL_ONE;
      break;
    case Sampling::kLuminance:
      swizzle[0] = swizzle[1] = swizzle[2] = GL_RED;
      swizzle[3] = GL_ONE;
      break;
    case Sampling::kAlpha:
      swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO;
      swizzle[3] = GL_RED;
      break;
    case Sampling::kLuminanceAlpha:
      swizzle[0] = swizzle[1] = swizzle[2] = GL_RED;
      swizzle[3] = GL_GREEN;
      break;
    case Sampling::kRedOnly:
      swizzle[1] = swizzle[2] = swizzle[3] = GL_ONE;
      break;
  }
  gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
  gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
  gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
  gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

}  // namespace

// Halves the longer side, rounding down, until it reaches 1: 100 x 40 goes 100, 50, 25, 12, 6, 3,
// 1 and gives 7 levels. A size of 0 gives 1.
uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t size = std::max(width, height);
  uint32_t levels = 1;
  while (size > 1) {
    size >>= 1;
    ++levels;
  }
  return levels;
}

bool RectInside(const platform::win::RECT& rect, uint32_t width, uint32_t height) {
  // Right and bottom are exclusive, so they may equal the width and height. Widening to 64 bits
  // keeps the comparison with the unsigned sizes signed.
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<int64_t>(rect.right) <= width && static_cast<int64_t>(rect.bottom) <= height;
}

ResourceStorage::ResourceStorage(std::shared_ptr<DeviceLink> link, const ResourceDesc& desc)
    : link_(std::move(link)), desc_(desc) {
  const bool texture =
      desc_.kind == ResourceKind::kTexture || desc_.kind == ResourceKind::kCubeTexture;
  inMemory_ = (texture && !renderTarget()) || desc_.kind == ResourceKind::kPlainSurface;
  if (!inMemory_) return;
  // Levels of one face lie next to each other: in a cube with 3 levels, face 2 level 1 is entry 7.
  // Storage that lives only in OpenGL returns before this and has no entries, so image() must not
  // be called on it.
  images_.resize(static_cast<size_t>(faces()) * desc_.levels);
  for (uint32_t face = 0; face < faces(); ++face) {
    for (uint32_t level = 0; level < desc_.levels; ++level) {
      Image& im = image(face, level);
      im.width = LevelWidth(level);
      im.height = LevelHeight(level);
      im.layout = LayoutOf(format(), im.width, im.height);
      im.bytes.assign(im.layout.bytes(), 0);
      // Images start out dirty, so with the full rectangle the first PrepareGl uploads the whole
      // level. CreateGl relies on this, as it allocates these levels without contents.
      im.dirtyRect = platform::win::RECT{0, 0, static_cast<int32_t>(im.width),
                                         static_cast<int32_t>(im.height)};
    }
  }
}

// Only queues the names; ReleaseDeadNames deletes them later with the context current. The link's
// mutex keeps the device check and the queueing together.
ResourceStorage::~ResourceStorage() {
  std::lock_guard<std::mutex> lock(link_->mutex);
  if (!link_->device) return;  // the names went with the device's context
  if (texture_) link_->deadTextures.push_back(texture_);
  if (renderbuffer_) link_->deadRenderbuffers.push_back(renderbuffer_);
  if (texture_ || renderbuffer_) link_->namesDied.store(true, std::memory_order_release);
}

uint32_t ResourceStorage::LevelWidth(uint32_t level) const {
  // The shorter side stays at 1 once it is used up: for 64 x 4, level 4 is 4 x 1. The level must
  // be below 32 for the shift to be defined.
  return std::max<uint32_t>(1, desc_.width >> level);
}

uint32_t ResourceStorage::LevelHeight(uint32_t level) const {
  return std::max<uint32_t>(1, desc_.height >> level);
}

D3DSURFACE_DESC ResourceStorage::SurfaceDesc(uint32_t level) const {
  return D3DSURFACE_DESC{desc_.format->format, D3DRTYPE_SURFACE,   desc_.usage,
                         desc_.pool,           D3DMULTISAMPLE_NONE, 0,
                         LevelWidth(level),    LevelHeight(level)};
}

HRESULT ResourceStorage::Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked,
                              const platform::win::RECT* rect, uint32_t flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  // Cleared before the checks, so a refused lock leaves a null pointer and a zero pitch.
  locked->Pitch = 0;
  locked->pBits = nullptr;
  if (!inMemory_ || face >= faces() || level >= desc_.levels || !link_->alive()) {
    return D3DERR_INVALIDCALL;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Image& im = image(face, level);
  platform::win::RECT area{0, 0, static_cast<int32_t>(im.width), static_cast<int32_t>(im.height)};
  if (rect) {
    if (!RectInside(*rect, im.width, im.height)) return D3DERR_INVALIDCALL;
    area = *rect;
  }
  const FormatInfo& f = format();
  size_t offset = 0;
  if (f.compressed()) {
    // A right or bottom edge may leave the grid only where the level itself ends: in a level 10
    // wide, 4, 8 and 10 are accepted, 6 is not.
    auto onGrid = [](int32_t value, uint32_t edge) {
      return value % 4 == 0 || static_cast<uint32_t>(value) == edge;
    };
    if (area.left % 4 != 0 || area.top % 4 != 0 || !onGrid(area.right, im.width) ||
        !onGrid(area.bottom, im.height)) {
      return D3DERR_INVALIDCALL;
    }
    // The pitch spans one row of blocks here, hence the division of both coordinates. With a pitch
    // of 256 and 16-byte blocks, left 8 and top 4 give 1 * 256 + 2 * 16 = 288.
    offset = static_cast<size_t>(area.top / 4) * im.layout.pitch +
             static_cast<size_t>(area.left / 4) * f.blockBytes;
  } else {
    offset = static_cast<size_t>(area.top) * im.layout.pitch +
             static_cast<size_t>(area.left) * f.bytesPerPixel;
  }
  if (im.locked) return D3DERR_INVALIDCALL;
  // This flag, not the mutex, guards the bytes while the caller writes through the pointer: the
  // mutex is let go on return, and PrepareGl passes over locked levels.
  im.locked = true;
  // Marked now because Unlock is not told the rectangle. The upload still waits for the unlock.
  if (!(flags & D3DLOCK_READONLY)) MarkDirty(im, area);
  locked->Pitch = static_cast<int32_t>(im.layout.pitch);
  locked->pBits = im.bytes.data() + offset;
  return D3D_OK;
}

HRESULT ResourceStorage::Unlock(uint32_t face, uint32_t level) {
  if (!inMemory_ || face >= faces() || level >= desc_.levels) return D3DERR_INVALIDCALL;
  const bool alive = link_->alive();
  std::lock_guard<std::mutex> lock(mutex_);
  Image& im = image(face, level);
  if (!im.locked) return D3DERR_INVALIDCALL;
  // The level is unlocked even when the device is gone; only the result reports the loss.
  im.locked = false;
  return alive ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT ResourceStorage::AddDirtyRect(uint32_t face, const platform::win::RECT* rect) {
  if (!inMemory_ || (face >= faces() && face != ~0u) || !link_->alive()) {
    return D3DERR_INVALIDCALL;
  }
  if (rect && !RectInside(*rect, desc_.width, desc_.height)) return D3DERR_INVALIDCALL;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t f = 0; f < faces(); ++f) {
    if (face != ~0u && f != face) continue;
    for (uint32_t level = 0; level < desc_.levels; ++level) {
      Image& im = image(f, level);
      const platform::win::RECT whole{0, 0, static_cast<int32_t>(im.width),
                                      static_cast<int32_t>(im.height)};
      // The rectangle is in level 0 coordinates, so smaller levels are marked whole instead of
      // scaling it.
      MarkDirty(im, level == 0 && rect ? *rect : whole);
    }
  }
  return D3D_OK;
}

bool ResourceStorage::anyLocked() {
  return std::any_of(images_.begin(), images_.end(), [](const Image& im) { return im.locked; });
}

void ResourceStorage::MarkDirty(Image& im, const platform::win::RECT& rect) {
  uploadsDue_.store(true, std::memory_order_release);
  // The old rectangle means nothing once the level was uploaded, so the first mark replaces it and
  // later ones grow it. Marks of (0, 0, 8, 8) and (32, 32, 40, 40) give (0, 0, 40, 40), including
  // the untouched area between.
  if (!im.dirty) {
    im.dirty = true;
    im.dirtyRect = rect;
    return;
  }
  im.dirtyRect.left = std::min(im.dirtyRect.left, rect.left);
  im.dirtyRect.top = std::min(im.dirtyRect.top, rect.top);
  im.dirtyRect.right = std::max(im.dirtyRect.right, rect.right);
  im.dirtyRect.bottom = std::max(im.dirtyRect.bottom, rect.bottom);
}

void ResourceStorage::CreateGl(const GlApi& gl) {
  const FormatInfo& f = format();
  if (depthStencil()) {
    gl.GenRenderbuffers(1, &renderbuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, f.internalFormat, static_cast<GLsizei>(desc_.width),
                           static_cast<GLsizei>(desc_.height));
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    return;
  }
  const GLenum target = glTarget();
  TextureBindingKeeper keeper(gl, target);
  gl.GenTextures(1, &texture_);
  gl.BindTexture(target, texture_);
  // Tightly packed rows, as the zero buffer below has no padding.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const bool autogen = (desc_.usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
  // The caller sees one level of an autogen texture, but GenerateMipmap needs the whole chain.
  const uint32_t levels = autogen ? FullChainLength(desc_.width, desc_.height) : desc_.levels;
  // What lives only in OpenGL starts cleared; the memory copies are uploaded next.
  std::vector<uint8_t> zeros;
  for (uint32_t face = 0; face < faces(); ++face) {
    for (uint32_t level = 0; level < levels; ++level) {
      const uint32_t width = LevelWidth(level);
      const uint32_t height = LevelHeight(level);
      const void* data = nullptr;
      if (!inMemory_) {
        zeros.assign(static_cast<size_t>(width) * height * f.bytesPerPixel, 0);
        data = zeros.data();
      }
      gl.TexImage2D(FaceTarget(face), static_cast<GLint>(level),
                    static_cast<GLint>(f.internalFormat), static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), 0, f.pixelFormat, f.pixelType, data);
    }
  }
  gl.TexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // OpenGL's default maximum level is 1000; without this limit a shorter chain would be incomplete
  // under mipmap filtering.
  gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ApplySwizzle(gl, target, f.sampling);
  if (autogen) mipsStale_ = true;
}

void ResourceStorage::UploadImage(const GlApi& gl, uint32_t face, uint32_t level, Image& im) {
  const FormatInfo& f = format();
  // Converted formats upload the whole level, whatever the dirty rectangle. The converted pixels
  // no longer have the memory copy's layout, so the row length goes back to 0.
  if (f.conversion != PixelConversion::kNone) {
    const std::vector<uint8_t> converted =
        ConvertForUpload(f, im.bytes.data(), im.layout.pitch, im.width, im.height);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0,
                     static_cast<GLsizei>(im.width), static_cast<GLsizei>(im.height),
                     f.pixelFormat, f.pixelType, converted.data());
    return;
  }
  const platform::win::RECT& r = im.dirtyRect;
  // Lets OpenGL step over the rest of each row when only part of it is sent. The length counts
  // pixels, so the pitch must equal width times bytesPerPixel.
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(im.width));
  const uint8_t* start = im.bytes.data() + static_cast<size_t>(r.top) * im.layout.pitch +
                         static_cast<size_t>(r.left) * f.bytesPerPixel;
  gl.TexSubImage2D(FaceTarget(face), static_cast<GLint>(level), r.left, r.top, r.right - r.left,
                   r.bottom - r.top, f.pixelFormat, f.pixelType, start);
}

bool ResourceStorage::PrepareGl(const GlApi& gl) {
  if (!texture_ && !renderbuffer_) CreateGl(gl);
  if (depthStencil()) return renderbuffer_ != 0;
  if (!texture_) return false;
  const bool autogen = (desc_.usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
  const GLenum target = glTarget();
  std::unique_ptr<TextureBindingKeeper> keeper;
  // Binds on first need, so a call with nothing to upload or generate leaves the binding alone.
  auto bind = [&] {
    if (keeper) return;
    keeper = std::make_unique<TextureBindingKeeper>(gl, target);
    gl.BindTexture(target, texture_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  };
  if (inMemory_ && uploadsDue_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the scan, so that a locked level found below can set it again.
    uploadsDue_.store(false, std::memory_order_relaxed);
    for (uint32_t face = 0; face < faces(); ++face) {
      for (uint32_t level = 0; level < desc_.levels; ++level) {
        Image& im = image(face, level);
        if (!im.dirty) continue;
        // A level being written by another thread keeps its last upload until it is unlocked.
        if (im.locked) {
          uploadsDue_.store(true, std::memory_order_relaxed);
          continue;
        }
        bind();
        UploadImage(gl, face, level, im);
        im.dirty = false;
        if (level == 0 && autogen) mipsStale_ = true;
      }
    }
  }
  // Runs after the uploads because the smaller levels are computed from level 0. The exchange
  // clears the flag before generating, so a change reported meanwhile is kept for the next call.
  if (autogen && mipsStale_.exchange(false)) {
    bind();
    gl.GenerateMipmap(target);
  }
  // UploadImage may have left a level's width here, which would skew the rows of later uploads.
  if (keeper) gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return true;
}

}  // namespace platform::gfx
