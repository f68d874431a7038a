/*
 * Owns the back buffer, a colour texture with an optional depth renderbuffer in one framebuffer,
 * and shows it in a window. Create builds all of it or returns null, drawing goes into the
 * framebuffer, and Present copies the picture to the window and swaps. ReadColor and WriteColor
 * move pixels between the back buffer and memory. These methods call OpenGL directly, so the
 * context must be current, and they leave some bindings and settings changed behind them.
 */
#include "platform/gfx/device/swap_chain.h"

#include "platform/win/window_frame.h"

namespace platform::gfx {

std::unique_ptr<SwapChain> SwapChain::Create(const GlApi& gl, uint32_t width, uint32_t height,
                                             D3DFORMAT colorFormat, D3DFORMAT depthFormat) {
  const FormatInfo* color = FindFormat(colorFormat);
  const FormatInfo* depth = depthFormat == D3DFMT_UNKNOWN ? nullptr : FindFormat(depthFormat);
  if (!color || !(color->usage & kUsageBackBuffer)) return nullptr;
  // D3DFMT_UNKNOWN means no depth buffer was asked for; any other format must be known and usable
  // for depth, or creation fails instead of going on without one.
  if (depthFormat != D3DFMT_UNKNOWN && (!depth || !(depth->usage & kUsageDepthStencil))) {
    return nullptr;
  }
  GLint maxSize = 0;
  gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // The zero and size tests come before any OpenGL object is made. The renderbuffer limit is
  // applied to the colour texture as well, so both buffers share one bound.
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxSize) ||
      height > static_cast<uint32_t>(maxSize)) {
    return nullptr;
  }

  // Owned from here on, so each later failure return runs the destructor, which deletes whatever
  // was made so far.
  std::unique_ptr<SwapChain> chain(new SwapChain(gl));
  chain->width_ = width;
  chain->height_ = height;
  chain->color_ = color;
  chain->depth_ = depth;
  // Earlier errors must not be taken for this creation's; a lost context keeps reporting one.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }

  gl.GenTextures(1, &chain->colorTexture_);
  gl.BindTexture(GL_TEXTURE_2D, chain->colorTexture_);
  // The null data pointer only reserves storage; the contents are undefined until something is
  // drawn or written.
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(color->internalFormat),
                static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, color->pixelFormat,
                color->pixelType, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);

  gl.GenFramebuffers(1, &chain->framebuffer_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, chain->framebuffer_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, chain->colorTexture_,
                          0);
  if (depth) {
    gl.GenRenderbuffers(1, &chain->depthBuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, chain->depthBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, depth->internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height));
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    // The attachment point comes from the format table, so the same code serves whichever
    // attachment the format calls for.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, depth->depthAttachment, GL_RENDERBUFFER,
                               chain->depthBuffer_);
  }
  // The check applies to the framebuffer bound at this moment, so it has to come before the
  // unbinding.
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || gl.GetError() != GL_NO_ERROR) return nullptr;
  return chain;
}

// Names still 0 belong to parts never made, as when creation stopped early or there is no depth
// buffer, and are skipped.
SwapChain::~SwapChain() {
  if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
  if (depthBuffer_) gl_.DeleteRenderbuffers(1, &depthBuffer_);
  if (colorTexture_) gl_.DeleteTextures(1, &colorTexture_);
}

// Copies `source`, or the whole back buffer, into `dest`, or the whole client area, stretching if
// the sizes differ. Afterwards the scissor test is off and the framebuffer bindings have changed,
// so the caller must set up its own state before drawing again.
HRESULT SwapChain::Present(SDL_Window* window, const platform::win::RECT* source,
                           const platform::win::RECT* dest) {
  platform::win::RECT from{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
  if (source) {
    // `from` still holds the full back buffer here, so its right and bottom edges serve as the
    // limits. Empty rectangles are refused along with inverted ones.
    if (source->left < 0 || source->top < 0 || source->left >= source->right ||
        source->top >= source->bottom || source->right > from.right ||
        source->bottom > from.bottom) {
      return D3DERR_INVALIDCALL;
    }
    from = *source;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  // The picture goes into the client area, below the menu bar's strip; a given rectangle is in
  // client coordinates.
  const platform::win::RECT client = platform::win::ClientAreaInDrawable(window);
  platform::win::RECT to = client;
  if (dest) {
    to = *dest;
    to.top += client.top;
    to.bottom += client.top;
  }

  // The scissor test clips blits as well, and a rectangle left over from drawing would cut the
  // picture.
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
  // Equal sizes are copied pixel for pixel; only a stretched picture is smoothed. The
  // destination's y values are turned round: in a drawable 620 high with the client area starting
  // at 20, a `dest` from 0 to 100 becomes 20 to 120 and is blitted to rows 600 down to 500.
  const bool sameSize =
      from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
  // The window's rows run bottom to top, the back buffer's top to bottom.
  gl_.BlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left,
                      drawableHeight - to.top, to.right, drawableHeight - to.bottom,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  // Painted after the blit, which could otherwise cover it, and before the swap, so that it
  // appears in the same frame.
  platform::win::PaintWindowOverlay(window);
  SDL_GL_SwapWindow(window);
  return D3D_OK;
}

// The rectangle is not checked, so it must lie inside the back buffer, with y counted from the top
// row. `pixels` needs room for width times height pixels in the colour format.
void SwapChain::ReadColor(int x, int y, int width, int height, void* pixels) {
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
  // Rows are packed without padding: three 16-bit pixels take 6 bytes, where OpenGL's default
  // alignment of 4 would step by 8 and run past a tightly sized buffer.
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(x, y, width, height, color_->pixelFormat, color_->pixelType, pixels);
}

// The counterpart of ReadColor, with the same tightly packed rows and unchecked rectangle. It
// writes through the texture, so the framebuffer binding stays as it was, but the 2D texture
// binding of the active unit ends up at 0.
void SwapChain::WriteColor(int x, int y, int width, int height, const void* pixels) {
  gl_.BindTexture(GL_TEXTURE_2D, colorTexture_);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, color_->pixelFormat, color_->pixelType,
                    pixels);
  gl_.BindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace platform::gfx
