/*
 * Copies the area under a menu, with a margin, from the back buffer into a render-target texture
 * and draws it back as nine displaced, blended quads. The backdrop objects share one texture
 * through a reference-counted state that also listens for device resets. Draw clips the area,
 * makes or enlarges the texture when needed, copies, builds the vertices, and then sets the device
 * states, which it puts back on leaving. The steps before the state changes may fail and return
 * false, so an early exit leaves the device's drawing states as they were.
 */
#include "menu2/bokeh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "menu2/appearance.h"
#include "menu2/draw_state_guards.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace menu2 {
namespace {

// Displacement of one copy in pixels, with a colour whose alpha sets the weight of that copy.
struct SOffset {
  float dx, dy;
  uint32_t colour;
};

std::weak_ptr<bokeh_t::shared_t>& SharedState() {
  // Weak, so the state lives only as long as some backdrop holds it; after the last one goes, the
  // next backdrop creates a fresh one.
  static std::weak_ptr<bokeh_t::shared_t> state;
  return state;
}

// Drops the default-pool texture and the surface that also refers to it, and marks a rebuild so
// that the next Draw creates them again.
void OnDeviceReset(int, int, void* data) {
  auto* state = static_cast<bokeh_t::shared_t*>(data);
  state->surface.reset();
  state->texture.reset();
  state->rebuild = 1;
  state->required_width = 0;
  state->required_height = 0;
}

const std::array<SOffset, 9>& Offsets() {
  // Worked out once, so the content scale at first use stays in force; a scale of 2 gives
  // distances of 2.5 and 5 pixels. The order matters because each copy blends over the earlier
  // ones: first the undisplaced grey one (B2, 178 of 255) at full alpha, then four diagonal ones
  // at 3F (63), then four along the axes at 1F (31).
  static const std::array<SOffset, 9> table = [] {
    const float s = static_cast<float>(velkor::graphic::content_scale());
    const float d = 1.25f * s;
    const float a = 2.5f * s;
    return std::array<SOffset, 9>{{{0, 0, 0xFFB2B2B2u},
                                   {-d, -d, 0x3FFFFFFFu},
                                   {d, -d, 0x3FFFFFFFu},
                                   {-d, d, 0x3FFFFFFFu},
                                   {d, d, 0x3FFFFFFFu},
                                   {0, -a, 0x1FFFFFFFu},
                                   {0, a, 0x1FFFFFFFu},
                                   {-a, 0, 0x1FFFFFFFu},
                                   {a, 0, 0x1FFFFFFFu}}};
  }();
  return table;
}

std::shared_ptr<D3DTexture> MakeTexture(uint32_t size) {
  // Each failure halves the edge, so 512 is followed by 256, 128, 64 and 32 before giving up with
  // an empty pointer. A smaller texture still works because the copy is scaled to fit it.
  for (uint32_t edge = size; edge >= 32; edge /= 2) {
    D3DTexture* texture = nullptr;
    if (SUCCEEDED(CreateTexture(edge, edge, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN,
                                D3DPOOL_DEFAULT, &texture)) &&
        texture != nullptr) {
      texture->displayName = "Bokeh";
      // The shared pointer takes over the reference from creation and releases it instead of
      // deleting the object.
      return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) { t->Release(); });
    }
  }
  return {};
}

// Saves a render state, sets it, and puts it back at the end of the draw.
class SavedRenderState {
 public:
  SavedRenderState(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, uint32_t value)
      : device_(device), state_(state) {
    // If the old value cannot be read, the destructor leaves the new one in place instead of
    // writing a meaningless zero.
    ok_ = SUCCEEDED(device->GetRenderState(state, &saved_));
    device->SetRenderState(state, value);
  }
  ~SavedRenderState() {
    if (ok_) device_->SetRenderState(state_, saved_);
  }
  SavedRenderState(const SavedRenderState&) = delete;
  SavedRenderState& operator=(const SavedRenderState&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  D3DRENDERSTATETYPE state_;
  uint32_t saved_ = 0;
  bool ok_ = false;
};

class SavedSamplerState {
 public:
  SavedSamplerState(IDirect3DDevice9Ex* device, D3DSAMPLERSTATETYPE type, uint32_t value)
      : device_(device), type_(type) {
    ok_ = SUCCEEDED(device->GetSamplerState(0, type, &saved_));
    device->SetSamplerState(0, type, value);
  }
  ~SavedSamplerState() {
    if (ok_) device_->SetSamplerState(0, type_, saved_);
  }
  SavedSamplerState(const SavedSamplerState&) = delete;
  SavedSamplerState& operator=(const SavedSamplerState&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  D3DSAMPLERSTATETYPE type_;
  uint32_t saved_ = 0;
  bool ok_ = false;
};

}  // namespace

uint32_t BokehCopyColour(uint32_t colour, float alpha) {
  // The product is truncated: 0x3FFFFFFF at alpha 0.5 gives 63 * 0.5 = 31.5, so 31, and the colour
  // 0x1FFFFFFF. NaN and negative products leave the byte at 0.
  const double a = static_cast<double>(colour >> 24) * alpha;
  int byte = 0;
  if (a > 0) byte = a >= 255.0 ? 255 : static_cast<int>(a);
  return static_cast<uint32_t>(byte) << 24 | (colour & 0xFFFFFFu);
}

// The callback is registered with this object's address, so the object must stay in place and
// unregister with the same pair.
bokeh_t::shared_t::shared_t() { D3D_AddResetCallback(OnDeviceReset, this); }

bokeh_t::shared_t::~shared_t() { D3D_RemoveResetCallback(OnDeviceReset, this); }

bokeh_t::bokeh_t() {
  shared = SharedState().lock();
  if (!shared) {
    shared = std::make_shared<shared_t>();
    SharedState() = shared;
  }
  // A plain copy of the pointer, valid because `shared` keeps the object alive for as long as this
  // backdrop exists.
  state = shared.get();
}

bool DrawBokeh(std::shared_ptr<CVirtual>& holder, const platform::win::RECT* area, float alpha) {
  // An empty holder gives null here as well, so both it and a holder of another type get a new
  // backdrop; the previous object loses this owner.
  auto* bokeh = dynamic_cast<bokeh_t*>(holder.get());
  if (bokeh == nullptr) {
    auto made = std::make_shared<bokeh_t>();
    bokeh = made.get();
    holder = std::move(made);
  }
  return bokeh->Draw(area, alpha);
}

bool bokeh_t::Draw(const platform::win::RECT* area, float alpha) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr || area == nullptr) return false;
  ComPtr<IDirect3DSurface9> back_buffer;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.put()))) {
    return false;
  }
  D3DSURFACE_DESC back_desc{};
  if (FAILED(back_buffer->GetDesc(&back_desc))) return false;
  const int bw = static_cast<int>(back_desc.Width);
  const int bh = static_cast<int>(back_desc.Height);

  const int l = std::max<int>(area->left, 0);
  const int t = std::max<int>(area->top, 0);
  const int r = std::min<int>(area->right, bw);
  const int b = std::min<int>(area->bottom, bh);
  // The texture needs only half the area's size. An area that is empty, inverted or less than two
  // pixels wide or high after clipping gives 0 and is not drawn.
  const int hw = (r - l) / 2;
  const int hh = (b - t) / 2;
  if (hw <= 0 || hh <= 0) return false;

  // Acts only when a requirement grows. A texture that came out smaller than asked for is
  // therefore not recreated at every draw, and a failed creation is not repeated until a reset
  // sets `rebuild`.
  if (!state->rebuild && (hw > state->required_width || hh > state->required_height)) {
    state->required_width = std::max(state->required_width, hw);
    state->required_height = std::max(state->required_height, hh);
    if (state->texture && (static_cast<int>(state->texture->texWidth) < hw ||
                           static_cast<int>(state->texture->texHeight) < hh)) {
      state->rebuild = 1;
    }
  }
  if (state->rebuild) {
    state->surface.reset();
    state->texture.reset();
    state->rebuild = 0;
    state->required_width = hw;
    state->required_height = hh;
    // Doubles from 512 until half the area fits: an area of 1280 by 720 has halves 640 and 360 and
    // asks for 1024.
    uint32_t size = 512;
    while (size < static_cast<uint32_t>(std::max(hw, hh))) size *= 2;
    state->texture = MakeTexture(size);
  }
  if (!state->texture || state->texture->Texture2D() == nullptr) return false;
  const int tw = static_cast<int>(state->texture->texWidth);
  const int th = static_cast<int>(state->texture->texHeight);

  const bool scissor = DeviceHasScissorTest();
  const double s = velkor::graphic::content_scale();
  // With a scissor the copy reaches past the area by more than the largest displacement, so the
  // shifted quads have picture up to the edge and the overhang is clipped. Without one the margin
  // is negative: at scale 1 the quads shrink by 4 pixels a side, and a shift of 2.5 stays inside
  // the area.
  const int m = scissor ? static_cast<int>(std::ceil(4.0 * s)) : static_cast<int>(std::floor(-4.0 * s));
  const platform::win::RECT src{std::max(l - m, 0), std::max(t - m, 0), std::min(r + m, bw),
                                std::min(b + m, bh)};
  // The negative margin can turn a small area inside out.
  if (src.right <= src.left || src.bottom <= src.top) return false;
  // Copied at full size where it fits, else squeezed: 1280 pixels go into a 1024 texture as 1024.
  const platform::win::RECT dst{0, 0, std::min<int>(src.right - src.left, tw),
                                std::min<int>(src.bottom - src.top, th)};
  if (!state->surface &&
      FAILED(state->texture->Texture2D()->GetSurfaceLevel(0, state->surface.put()))) {
    return false;
  }
  if (FAILED(device->StretchRect(back_buffer.get(), &src, state->surface.get(), &dst,
                                 D3DTEXF_LINEAR))) {
    return false;
  }
  back_buffer.reset();

  // Direct3D 9 has pixel centres at whole coordinates, so the quad moves by half a pixel to line
  // texels up with pixels.
  const float x0 = static_cast<float>(src.left) - 0.5f;
  const float y0 = static_cast<float>(src.top) - 0.5f;
  const float x1 = static_cast<float>(src.right) - 0.5f;
  const float y1 = static_cast<float>(src.bottom) - 0.5f;
  // Only the filled part of the texture is sampled: 720 rows in a texture of 1024 end at v =
  // 0.703.
  const float u1 = static_cast<float>(dst.right) / static_cast<float>(tw);
  const float v1 = static_cast<float>(dst.bottom) / static_cast<float>(th);
  const SAppearanceVertex base[6] = {{x0, y0, 0, 1, 0, 0, 0},  {x1, y0, 0, 1, 0, u1, 0},
                                     {x1, y1, 0, 1, 0, u1, v1}, {x0, y0, 0, 1, 0, 0, 0},
                                     {x1, y1, 0, 1, 0, u1, v1}, {x0, y1, 0, 1, 0, 0, v1}};
  // Nine copies of two triangles, six vertices each; the draw calls below count them as 18
  // triangles.
  std::array<SAppearanceVertex, 54> vertices;
  const auto& offsets = Offsets();
  for (size_t i = 0; i < offsets.size(); ++i) {
    const uint32_t colour = BokehCopyColour(offsets[i].colour, alpha);
    for (int k = 0; k < 6; ++k) {
      SAppearanceVertex v = base[k];
      v.x += offsets[i].dx;
      v.y += offsets[i].dy;
      v.colour = colour;
      vertices[i * 6 + k] = v;
    }
  }

  // These guards restore their values when the function returns, in reverse order, so they must
  // stay named locals at this level.
  SavedSamplerState min_filter(device, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  SavedSamplerState mag_filter(device, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  SavedSamplerState address_u(device, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  SavedSamplerState address_v(device, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  SavedRenderState cull(device, D3DRS_CULLMODE, D3DCULL_NONE);
  SavedRenderState lighting(device, D3DRS_LIGHTING, 0);
  SavedRenderState z(device, D3DRS_ZENABLE, 0);
  SavedRenderState z_write(device, D3DRS_ZWRITEENABLE, 0);
  SavedRenderState z_func(device, D3DRS_ZFUNC, D3DCMP_ALWAYS);
  SavedRenderState src_blend(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SavedRenderState dest_blend(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SavedRenderState blend_op(device, D3DRS_BLENDOP, D3DBLENDOP_ADD);
  SavedRenderState blend(device, D3DRS_ALPHABLENDENABLE, 1);
  SavedRenderState alpha_test(device, D3DRS_ALPHATESTENABLE, 0);
  SavedRenderState scissor_test(device, D3DRS_SCISSORTESTENABLE, scissor ? 1 : 0);
  // The vertex format and the texture have no guard and are put back by hand, so a return added
  // below must restore them too.
  uint32_t saved_fvf = 0;
  const bool fvf_ok = SUCCEEDED(device->GetFVF(&saved_fvf));
  device->SetFVF(kAppearanceFvf);
  ComPtr<IDirect3DBaseTexture9> saved_texture;
  const bool texture_ok = SUCCEEDED(device->GetTexture(0, saved_texture.put()));
  const HRESULT hr = device->SetTexture(0, state->texture->texture.get());
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<uint32_t>(hr)));

  if (scissor) {
    platform::win::RECT saved_rect{};
    const bool rect_ok = SUCCEEDED(device->GetScissorRect(&saved_rect));
    // Clips to the area itself, without the margin, which cuts off the overhang of the displaced
    // quads.
    const platform::win::RECT clip{l, t, r, b};
    device->SetScissorRect(&clip);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices.data(), sizeof(SAppearanceVertex));
    if (rect_ok) device->SetScissorRect(&saved_rect);
  } else {
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices.data(), sizeof(SAppearanceVertex));
  }
  if (texture_ok) device->SetTexture(0, saved_texture.get());
  if (fvf_ok) device->SetFVF(saved_fvf);
  return true;
}

}  // namespace menu2
