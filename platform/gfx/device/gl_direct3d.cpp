/*
 * Starts video and OpenGL, lists the displays as Direct3D adapters, and answers questions about
 * modes, formats and capabilities before a device exists. Direct3DCreate9Ex leads to
 * GlDirect3D::Create, which probes OpenGL and reads the adapters once; the other methods look up
 * their adapter in that list and refuse numbers outside it. Answers about formats come from the
 * shared format table, and CreateDeviceEx passes the chosen adapter on to GlDevice.
 */
#include "platform/gfx/device/gl_direct3d.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/gfx/device/adapter_report.h"
#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/device/gl_device.h"

namespace platform::gfx {
namespace {

// Alpha variants of a display format count as the same layout.
D3DFORMAT WithoutAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5:
      return D3DFMT_X1R5G5B5;
    default:
      return format;
  }
}

// The video subsystem and the OpenGL library stay loaded for the rest of the process once a
// Direct3D object was made: drivers do not survive being unloaded and loaded again cleanly.
bool StartVideoForProcess() {
  // The lock keeps two threads creating Direct3D objects at once from both running the start-up.
  static std::mutex mutex;
  static bool started = false;
  std::lock_guard<std::mutex> lock(mutex);
  // SDL is asked as well as the flag, so video is started again if something else has shut the
  // subsystem down. A failed library load leaves the flag false, and the next call tries again.
  if (started && SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  started = SDL_GL_LoadLibrary(nullptr) == 0;
  return started;
}

// Exactly one of the three mode bits must be set. Clearing the lowest bit of a single one leaves
// 0: 0x40 & 0x3F is 0 and passes, while two modes, 0x60 & 0x5F, leave 0x40 and fail.
bool OneVertexProcessingMode(uint32_t flags) {
  const uint32_t modes =
      flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
               D3DCREATE_MIXED_VERTEXPROCESSING);
  return modes != 0 && (modes & (modes - 1)) == 0;
}

}  // namespace

HRESULT GlDirect3D::Create(IDirect3D9Ex** object) {
  if (!object) return D3DERR_INVALIDCALL;
  *object = nullptr;
  if (!StartVideoForProcess()) return D3DERR_NOTAVAILABLE;
  ComPtr<GlDirect3D> created = ComPtr<GlDirect3D>::Adopt(new GlDirect3D());
  created->probe_ = ProbeOpenGl();
  if (!created->probe_.available) return D3DERR_NOTAVAILABLE;
  const int displays = SDL_GetNumVideoDisplays();
  // A display whose modes cannot be read is skipped, so adapter numbers can differ from SDL's: if
  // display 0 fails, display 1 becomes adapter 0. A negative count, SDL's error result, skips the
  // loop and ends in the empty check below.
  for (int display = 0; display < displays; ++display) {
    AdapterModes adapter;
    if (ReadAdapterModes(display, &adapter)) created->adapters_.push_back(std::move(adapter));
  }
  if (created->adapters_.empty()) return D3DERR_NOTAVAILABLE;
  // This reference is the caller's; the local pointer gives up its own on return, which would
  // otherwise destroy the object being handed out.
  created->AddRef();
  *object = created.get();
  return D3D_OK;
}

const AdapterModes* GlDirect3D::Adapter(uint32_t adapter) const {
  return adapter < adapters_.size() ? &adapters_[adapter] : nullptr;
}

uint32_t GlDirect3D::GetAdapterCount() { return static_cast<uint32_t>(adapters_.size()); }

HRESULT GlDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t,
                                         D3DADAPTER_IDENTIFIER9* identifier) {
  const AdapterModes* modes = Adapter(adapter);
  if (!modes || !identifier) return D3DERR_INVALIDCALL;
  *identifier = BuildIdentifier(*modes, probe_);
  return D3D_OK;
}

// An unknown adapter and a format without modes both give 0. The count comes from the same list
// EnumAdapterModes indexes, so valid indices run from 0 to the count minus 1.
uint32_t GlDirect3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) {
  const AdapterModes* modes = Adapter(adapter);
  return modes ? static_cast<uint32_t>(ModesOfFormat(*modes, format).size()) : 0;
}

HRESULT GlDirect3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                                     D3DDISPLAYMODE* mode) {
  const AdapterModes* modes = Adapter(adapter);
  if (!modes || !mode) return D3DERR_INVALIDCALL;
  const std::vector<D3DDISPLAYMODE> list = ModesOfFormat(*modes, format);
  // No modes in this format is D3DERR_NOTAVAILABLE, while an index past the end of a real list is
  // D3DERR_INVALIDCALL, so a caller can tell the two apart.
  if (list.empty()) return D3DERR_NOTAVAILABLE;
  if (index >= list.size()) return D3DERR_INVALIDCALL;
  *mode = list[index];
  return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) {
  const AdapterModes* modes = Adapter(adapter);
  if (!modes || !mode) return D3DERR_INVALIDCALL;
  *mode = CurrentDisplayMode(*modes);
  return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, int32_t windowed) {
  const AdapterModes* modes = Adapter(adapter);
  if (!modes) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  if (windowed) {
    // A window shows any back-buffer format on the desktop as it is.
    if (displayFormat != modes->desktop.Format) return D3DERR_NOTAVAILABLE;
    // An unknown back-buffer format is fine in a window, since ResolvePresentation fills in the
    // desktop format.
    if (backBufferFormat == D3DFMT_UNKNOWN) return D3D_OK;
    return HasUsage(backBufferFormat, kUsageBackBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (ModesOfFormat(*modes, displayFormat).empty()) return D3DERR_NOTAVAILABLE;
  // Full screen ties the back buffer to the display format, alpha aside: A8R8G8B8 goes with an
  // X8R8G8B8 display, but X1R5G5B5 does not. Only the back buffer's alpha is dropped, so the
  // display format has to be named without it.
  if (!HasUsage(backBufferFormat, kUsageBackBuffer) ||
      WithoutAlpha(backBufferFormat) != displayFormat) {
    return D3DERR_NOTAVAILABLE;
  }
  return D3D_OK;
}

// Answers from the format table: what this layer can make of each format, per resource type
// and usage. Usage bits that change no answer (dynamic, write-only) are ignored.
HRESULT GlDirect3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                      uint32_t usage, D3DRESOURCETYPE resourceType,
                                      D3DFORMAT checkFormat) {
  if (!Adapter(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  if (!HasUsage(adapterFormat, kUsageBackBuffer)) return D3DERR_NOTAVAILABLE;
  const FormatInfo* info = FindFormat(checkFormat);
  if (!info) return D3DERR_NOTAVAILABLE;
  const bool texture = resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_CUBETEXTURE;
  if (!texture && resourceType != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
  // Depth usage is settled first and returns here, so the tests below see only colour and texture
  // use. Asking for depth and render target together is refused.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    // Depth-stencil buffers are surfaces only; no depth textures.
    return !texture && (info->usage & kUsageDepthStencil) && !(usage & D3DUSAGE_RENDERTARGET)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && !texture) return D3DERR_NOTAVAILABLE;
  // A render target needs just the render-target bit of the format, even for a texture; anything
  // else, plain surfaces included, needs the texture bit.
  const uint32_t needed = (usage & D3DUSAGE_RENDERTARGET) ? kUsageRenderTarget : kUsageTexture;
  return (info->usage & needed) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (!Adapter(adapter) || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  *caps = BuildCaps(adapter, probe_);
  // Only render target 0 is drawn into.
  caps->NumSimultaneousRTs = 1;
  return D3D_OK;
}

HRESULT GlDirect3D::CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow,
                                   uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                   D3DDISPLAYMODEEX* fullscreenMode, IDirect3DDevice9Ex** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  const AdapterModes* modes = Adapter(adapter);
  // Only the adapter, the presence of parameters and the processing mode are checked here; the
  // parameters' values are left to GlDevice::Create. The result was set to null first, so these
  // refusals leave no stale pointer.
  if (!modes || !params || !OneVertexProcessingMode(behaviorFlags)) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  return GlDevice::Create(this, *modes, focusWindow, params, fullscreenMode, device);
}

// Always null, as there is no Direct3D 12 path; callers must test the result before calling
// through it.
Direct3DCreate9On12ExProc FindDirect3DCreate9On12Ex() { return nullptr; }

}  // namespace platform::gfx

HRESULT Direct3DCreate9Ex(uint32_t sdkVersion, IDirect3D9Ex** object) {
  // Cleared before the version test so that a mismatch also leaves null. A null `object` gets past
  // this line and is refused in GlDirect3D::Create.
  if (object) *object = nullptr;
  if (sdkVersion != D3D_SDK_VERSION) return D3DERR_NOTAVAILABLE;
  return platform::gfx::GlDirect3D::Create(object);
}
