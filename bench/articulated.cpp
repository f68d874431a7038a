// Articulated figures on the headless device: 100 figures of six keyed parts, each advanced,
// posed and drawn in the 3D scene through one render preprocess per frame (frame time,
// allocations per frame after the first).
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "model/articulated/articulated.h"
#include "model/articulated/stencil_preprocess.h"
#include "platform/image/image.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFigures = 100;
// The blend and cell tables in the pack take their length from this. Raising it without adding
// names leaves null pointers in them, which must not be made into strings.
constexpr int kParts = 6;

std::string Key(int time, const std::string& value, const char* interpolation = "linear") {
  return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + interpolation + "\"><value>" + value +
         "</value></key>";
}

std::string Attribute(const char* tag, const std::string& keys) {
  return std::string("<attribute tag=\"") + tag + "\">" + keys + "</attribute>";
}

// A body with five limbs, each swinging and moving over 30 frames; one limb adds, one multiplies.
std::string PackXml() {
  static const char* const kBlends[kParts] = {"mix", "mix", "add", "mix", "mul", "mix"};
  static const char* const kCells[kParts] = {"body", "limb", "limb", "head", "limb", "limb"};
  std::string parts;
  std::string animes;
  for (int i = 0; i < kParts; ++i) {
    const std::string name = "part" + std::to_string(i);
    // Part 0 is the root with parent -1; the other parts hang directly from it.
    parts += "<value><name>" + name + "</name><arrayIndex>" + std::to_string(i) + "</arrayIndex><parentIndex>" +
             (i == 0 ? "-1" : "0") + "</parentIndex><type>normal</type><alphaBlendType>" + kBlends[i] +
             "</alphaBlendType></value>";
    // Gives -10, 0 and 10 in turn, so the six parts stand in three columns.
    const std::string x = std::to_string((i % 3) * 10 - 10);
    // Appending ".5" moves the middle key away from zero: -10 becomes -10.5 and 10 becomes 10.5.
    // The last of the 30 frames is 29, where POSX and ROTZ are back at their first value; POSY
    // ends 4 higher and jumps back when the animation repeats. Cell, visibility and priority have
    // a single key and hold still.
    animes += "<partAnime><partName>" + name + "</partName><attributes>" +
              Attribute("CELL", Key(0, kCells[i], "none")) + Attribute("HIDE", Key(0, "0", "none")) +
              Attribute("POSX", Key(0, x) + Key(15, x + ".5") + Key(29, x)) +
              Attribute("POSY", Key(0, std::to_string(i * 6)) + Key(29, std::to_string(i * 6 + 4))) +
              Attribute("ROTZ", Key(0, "-20") + Key(15, "20") + Key(29, "-20")) +
              Attribute("PRIO", Key(0, std::to_string(i), "none")) + "</attributes></partAnime>";
  }
  // The names here are used elsewhere: "cells.ssce" is the cell map that the project writes, and
  // "walk" is the animation the crowd looks up.
  return "<SpriteStudioAnimePack><name>walker</name><settings><sortMode>prio</sortMode></settings><Model><partList>" +
         parts + "</partList></Model><cellmapNames><value>cells.ssce</value></cellmapNames><animeList><anime>"
                 "<name>walk</name><settings><fps>30</fps><frameCount>30</frameCount></settings><partAnimes>" +
         animes + "</partAnimes></anime></animeList></SpriteStudioAnimePack>";
}

std::string CellMapXml() {
  auto cell = [](const char* name, int x, int y, int w, int h) {
    return std::string("<cell><name>") + name + "</name><pos>" + std::to_string(x) + " " + std::to_string(y) +
           "</pos><size>" + std::to_string(w) + " " + std::to_string(h) + "</size></cell>";
  };
  // The three cells fit the 64 x 64 image without overlap: the body covers x 0 to 32 and y 0 to
  // 48, the head the upper right quarter, and the limb x 32 to 44 and y 32 to 64. A smaller image
  // would leave cells outside it.
  return "<SpriteStudioCellMap><name>cells</name><imagePath>cells.png</imagePath><cells>" +
         cell("body", 0, 0, 32, 48) + cell("head", 32, 0, 32, 32) + cell("limb", 32, 32, 12, 32) +
         "</cells></SpriteStudioCellMap>";
}

bool WriteProject(const test_support::TempFolder& folder) {
  folder.write("articulated/walker/walker.sspj",
               "<SpriteStudioProject><settings><imageBaseDirectory></imageBaseDirectory></settings>"
               "<cellmapNames><value>cells.ssce</value></cellmapNames>"
               "<animepackNames><value>walker.ssae</value></animepackNames></SpriteStudioProject>");
  folder.write("articulated/walker/cells.ssce", CellMapXml());
  folder.write("articulated/walker/walker.ssae", PackXml());
  constexpr uint32_t kSize = 64;
  std::vector<uint32_t> pixels(size_t{kSize} * kSize);
  // The four leftmost columns have alpha 0, the rest are opaque. The index is at most 4095, so the
  // largest colour is 0xFF80703F and the sum never carries into alpha.
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % kSize) < 4 ? 0x00FFFFFFu : 0xFF806040u + i;
  std::vector<uint8_t> png;
  std::string error;
  if (!platform::image::EncodePng({kSize, kSize, kSize * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, true,
                                  png, error))
    return false;
  // Built from the byte range, since PNG data holds zero bytes that would end a C string.
  folder.write("articulated/walker/cells.png", std::string(png.begin(), png.end()));
  return true;
}

// A 10 x 10 crowd standing on the ground, seen from above and behind.
std::vector<std::shared_ptr<articulated::CArticulated>> MakeCrowd() {
  std::vector<std::shared_ptr<articulated::CArticulated>> crowd;
  for (int i = 0; i < kFigures; ++i) {
    std::shared_ptr<articulated::CArticulated> figure = articulated::CArticulated::Create("walker\\walker.sspj");
    // One failure discards the whole crowd; the caller takes an empty list as a failed load.
    if (!figure) return {};
    // The last argument runs from 0 to 0.99 across the crowd, against an animation that lasts one
    // second.
    figure->SetAnimation(figure->FindAnimation("walk"), true, i * 0.01);
    // Ten columns from x = -18 to 18 and ten rows from z = 0 to 36. Figure 45 is in column 5 and
    // row 4, at x = 2 and z = 16.
    figure->SetWorldPosition(static_cast<float>(i % 10) * 4.0f - 18.0f, 0.0f, static_cast<float>(i / 10) * 4.0f);
    figure->SetWorldSize(2.0f, 2.0f);
    // Odd figures get a ground height of 0 and even ones NaN, so both cases are drawn in every
    // frame.
    figure->SetGroundHeight(i % 2 ? 0.0f : std::numeric_limits<float>::quiet_NaN());
    figure->SetFlip(i % 3 == 0);
    crowd.push_back(std::move(figure));
  }
  return crowd;
}

void BM_Draw100Figures(benchmark::State& state) {
  // The immediate interval keeps presenting from waiting for a display refresh, which would hide
  // the cost of the frame.
  bench_support::ScopedDevice device({kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE});
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  test_support::TempFolder folder;
  SetProgramFolder(folder.path().wstring());
  // Declared after the device and the folder, so on every way out the figures are destroyed before
  // either of them.
  std::vector<std::shared_ptr<articulated::CArticulated>> crowd;
  if (WriteProject(folder)) crowd = MakeCrowd();
  if (crowd.empty()) {
    // The program folder is reset before the temporary folder it names goes away.
    SetProgramFolder(L"");
    state.SkipWithError("the figure does not load");
    return;
  }
  const D3DXVECTOR3 eye(0, 30, -40), at(0, 0, 20), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 500.0f);
  D3D_UpdateScreenTransform();
  IDirect3DDevice9Ex* d = device.device();
  auto frame = [&] {
    // A fixed step of one sixtieth of a second, so the poses do not depend on how fast the machine
    // runs.
    for (const auto& figure : crowd) figure->Update(1.0 / 60.0);
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060, 1.0f, 0);
    {
      // The inner block destroys the preprocess before the scene ends. One preprocess serves all
      // figures of the frame.
      articulated::CExternalTransformRenderPreprocess3D preprocess(articulated::SCameraState::Capture(), 0);
      for (const auto& figure : crowd) figure->Draw(preprocess, {});
    }
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  // Work done only once, on the first frame, is spent here and stays out of the counted frames.
  frame();
  bench_support::RunCountedFrames(state, frame);
  int on_screen = 0;
  for (const auto& figure : crowd) {
    const articulated::SFigureBounds b = figure->GetBounds(nullptr, {});
    // Adds 1 only for a figure whose bounds have some width and lie wholly inside the target. A
    // low count tells the reader that the time covers less drawing than 100 full figures.
    on_screen += b.right > b.left && b.left >= 0 && b.right <= kWidth && b.top >= 0 && b.bottom <= kHeight;
  }
  state.counters["figures_on_screen"] = on_screen;
  // Released while the device is still alive.
  crowd.clear();
  SetProgramFolder(L"");
}
// Judged by wall-clock time instead of the processor time of the main thread, so waiting and work
// on other threads count too.
BENCHMARK(BM_Draw100Figures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
