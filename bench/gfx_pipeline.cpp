// A frame of 10,000 textured pre-transformed quads drawn in 200 batches, each after a state
// change (blending, texture factor, stage operation, alpha test, texture), on the headless
// device. Reports frames per second and the programs compiled after the first frame (which
// must stay 0: every state combination of the frame is cached by then).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/direct3d.h"
#include "platform/gfx/drawing_side.h"
#include "platform/win/window_object.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 10000;
constexpr int kBatches = 200;
constexpr int kQuadsPerBatch = kQuads / kBatches;

struct Vertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// xorshift32: the same scene on every machine.
uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::vector<Vertex> MakeQuads() {
  std::vector<Vertex> vertices;
  vertices.reserve(kQuads * 6);
  uint32_t seed = 0x2545F491;
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(Next(seed) % (kWidth - 32));
    const float y = static_cast<float>(Next(seed) % (kHeight - 32));
    const float size = 8.0f + static_cast<float>(Next(seed) % 24);
    const D3DCOLOR color = 0x80000000u | (Next(seed) & 0xFFFFFF);
    const Vertex a{x, y, 0.5f, 1, color, 0, 0};
    const Vertex b{x + size, y, 0.5f, 1, color, 1, 0};
    const Vertex c{x, y + size, 0.5f, 1, color, 0, 1};
    const Vertex d{x + size, y + size, 0.5f, 1, color, 1, 1};
    vertices.insert(vertices.end(), {a, b, c, c, b, d});
  }
  return vertices;
}

// A small checker texture, or null while the device makes none.
ComPtr<IDirect3DTexture9> MakeTexture(IDirect3DDevice9Ex* device, D3DCOLOR a, D3DCOLOR b) {
  ComPtr<IDirect3DTexture9> texture;
  if (FAILED(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr))) {
    return nullptr;
  }
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 16; ++x) row[x] = ((x / 4 + y / 4) & 1) ? a : b;
  }
  texture->UnlockRect(0);
  return texture;
}

void BM_TexturedQuadFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  SDL_Window* sdl = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  platform::win::Window window;
  window.sdl = sdl;
  ComPtr<IDirect3D9Ex> d3d;
  ComPtr<IDirect3DDevice9Ex> device;
  D3DPRESENT_PARAMETERS params{};
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (!sdl || FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d.put())) ||
      FAILED(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, nullptr, device.put()))) {
    state.SkipWithError("no device");
    return;
  }
  const std::vector<Vertex> vertices = MakeQuads();
  std::array<ComPtr<IDirect3DTexture9>, 2> textures = {
      MakeTexture(device.get(), 0xFFFFFFFF, 0xFF8080FF),
      MakeTexture(device.get(), 0x80FFFF00, 0xFF00FFFF)};
  const bool textured = textures[0] && textures[1];
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);

  auto frame = [&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device->BeginScene();
    for (int batch = 0; batch < kBatches; ++batch) {
      switch (batch % 5) {
        case 0: device->SetRenderState(D3DRS_ALPHABLENDENABLE, (batch / 5) & 1); break;
        case 1: device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | batch * 0x010305u); break;
        case 2:
          device->SetTextureStageState(0, D3DTSS_COLOROP,
                                       (batch / 5) & 1 ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
          break;
        case 3: device->SetRenderState(D3DRS_ALPHATESTENABLE, (batch / 5) & 1); break;
        default:
          device->SetTexture(0, textured ? textures[(batch / 5) & 1].get() : nullptr);
          break;
      }
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuadsPerBatch * 2,
                              &vertices[static_cast<size_t>(batch) * kQuadsPerBatch * 6],
                              sizeof(Vertex));
    }
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  platform::gfx::FixedFunctionDevice* drawing = platform::gfx::DrawingSide(device.get());
  frame();
  const uint64_t afterFirst = drawing->programsCompiled();
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations());  // frames: items_per_second is frames per second
  state.counters["programs_after_first_frame"] =
      static_cast<double>(drawing->programsCompiled() - afterFirst);
  state.counters["programs_total"] = static_cast<double>(drawing->programsCompiled());
  state.SetLabel(textured ? "textured" : "untextured (no textures from the device yet)");
  device->SetTexture(0, nullptr);
  textures = {};
  device.reset();
  d3d.reset();
  SDL_DestroyWindow(sdl);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_TexturedQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
