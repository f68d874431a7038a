/*
 * Opens a small hidden Direct3D 9 scene, steps the program's effects in it and reads the picture
 * back. Open has to succeed first, since Draw and Pixels go straight through g_D3DApplication;
 * after that Step advances the effect list, Draw renders it and Pixels copies the result. The
 * window is the object's one field, while the device and the effects are reached through globals,
 * so two stages alive at once would share them.
 */
#include "tools/data/effect_stage.h"

#include <cstring>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_blend.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "effect/library/library_arms.h"
#include "effect/resources/effect_view_install.h"
#include "platform/win/window.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_archive.h"

namespace {

constexpr uint32_t kBackground = 0xFF303840;
// The limit holds for each wait in turn, not for the whole mount.
constexpr uint32_t kArchiveWaitMs = 10000;
constexpr char kStageWindowClass[] = "effect-stage";

void MountProgramArchives() {
  const std::wstring pattern = GetProgramFolder() + L"*.pak";
  MountArchives(pattern.c_str());
  for (const auto& ready : ArchiveReadyEvents()) ready->wait(kArchiveWaitMs);
}

void PlaceCamera() {
  const D3DVIEWPORT9 viewport = {0, 0, effect_stage_t::kWidth, effect_stage_t::kHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  D3D_SetPerspective(0.8f, static_cast<float>(effect_stage_t::kWidth) / effect_stage_t::kHeight, 1.0f, 1000.0f);
  // The eye is 18 units in front of the target and 7 above it, so the view tilts down by about 21
  // degrees.
  const D3DXVECTOR3 eye(0.0f, 8.0f, -18.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
}

}  // namespace

// Effects go first, while the device still exists, and the window last, because the device was set
// up on it. The null checks let this run after an Open that stopped halfway.
effect_stage_t::~effect_stage_t() {
  efEffect::ClearEffects();
  if (g_D3DApplication != nullptr) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  if (window_ != nullptr) platform::win::DestroyWindow(window_);
}

bool effect_stage_t::Open(std::string& error) {
  platform::win::PreferHeadlessVideo();
  platform::win::RegisterClassExA({0, platform::win::DefWindowProc, kStageWindowClass});
  window_ = platform::win::CreateWindowExA(0, kStageWindowClass, "effect", 0, 0, 0, kWidth, kHeight, nullptr, nullptr);
  if (window_ == nullptr) {
    error = "no display for the headless device: " + platform::win::GetLastWindowError();
    return false;
  }
  if (!CreateDirect3D(false)) {
    error = "no display for the headless device: the Direct3D object cannot be created";
    return false;
  }
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  // Pixels locks the back buffer directly, which Direct3D 9 refuses without this flag.
  params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  if (FAILED(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, window_))) {
    error = "the headless device cannot be created";
    return false;
  }
  MountProgramArchives();
  InstallEffectViewHooks();
  PlaceCamera();
  if (!efEffect::RegisterEffectLibraryArms(efEffect::EffectArms())) {
    error = "the effect library's arms cannot be registered";
    return false;
  }
  return true;
}

void effect_stage_t::Step(double dt) { efEffect::UpdateEffects(dt); }

// The battle scene's order of effect layers with the blend each pass draws with, then the late
// layer over everything.
uint32_t effect_stage_t::Draw() {
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  // The counter keeps running across frames, so the result is a difference; unsigned arithmetic
  // keeps it right over a wrap, as 3 - 0xFFFFFFFE gives 5.
  const uint32_t before = g_billboardDrawCalls;
  device->BeginScene();
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  // Depth is tested but not written, so a near effect does not cut away a blended one drawn later
  // behind it.
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  efEffect::PrepareEffectView();
  // Array order is draw order, so a later pass blends over the earlier ones.
  constexpr struct {
    int blend;
    int layer;
  } kPasses[] = {{1, 0}, {3, 6}, {1, 2}, {2, 5}};
  for (const auto& pass : kPasses) {
    velkor::graphic::blend_ex_preset(pass.blend)->apply();
    efEffect::DrawEffects(pass.layer, efEffect::kEffectAllGroups);
  }
  velkor::graphic::blend_ex_preset(0)->apply();
  device->SetRenderState(D3DRS_ZENABLE, 0);
  efEffect::DrawEffects(8, efEffect::kEffectAllGroups);
  efEffect::MarkEffectViewStale();
  device->EndScene();
  return g_billboardDrawCalls - before;
}

std::vector<uint32_t> effect_stage_t::Pixels() const {
  std::vector<uint32_t> pixels;
  ComPtr<IDirect3DSurface9> surface;
  if (FAILED(g_D3DApplication->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()))) return pixels;
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || locked.pBits == nullptr) return pixels;
  pixels.resize(size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Rows are copied one at a time because Pitch may be larger than the 2560 bytes that 640
    // pixels take.
    std::memcpy(&pixels[size_t(y) * kWidth], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                size_t{kWidth} * 4);
  }
  surface->UnlockRect();
  // Alpha is forced to opaque whatever blending left there: 0x00303840 becomes 0xFF303840.
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}
