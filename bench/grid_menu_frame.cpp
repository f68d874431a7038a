// The root widget container's frame with ten 50-item grid menus in two groups, drawn layered
// through a stencil buffer on the headless device, and one two-column list menu drawn in the
// node tree; the cursor of one grid menu and of the list moving every frame:
// milliseconds per frame of Update + Draw, and the allocations of a frame after warm-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/text/gdiplus_layer.h"
#include "menu2/frame_images.h"
#include "menu2/grid_menu.h"
#include "platform/image/image.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "widget/list_menu.h"

namespace {

bool OpenDevice() {
  if (!bench_support::OpenDevice({1280, 720, D3DFMT_D24S8})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

std::filesystem::path WriteFrameImages() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "marrowen-grid-menu-bench";
  std::vector<uint32_t> pixels(32 * 32, 0xC0304060);
  std::vector<uint8_t> png;
  std::string error;
  platform::image::EncodePng({32, 32, 128, reinterpret_cast<const uint8_t*>(pixels.data())}, true, png, error);
  std::filesystem::create_directories(root / "bmp");
  for (int i = 0; i < 6; ++i) {
    std::ofstream(root / "bmp" / ("frame" + std::to_string(i) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  return root;
}

void GridMenusLayered(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  const std::filesystem::path root = WriteFrameImages();
  SetProgramFolder(root.wstring());
  menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();

  std::vector<std::shared_ptr<menu2::CMenu2>> menus;
  for (int m = 0; m < 10; ++m) {
    const float position[2] = {static_cast<float>(40 + (m % 5) * 240), static_cast<float>(40 + (m / 5) * 340)};
    const float size[2] = {200, 288};
    auto menu = std::make_shared<menu2::CMenu2>(position, size, nullptr);
    for (int i = 0; i < 50; ++i) {
      menu->AddItem(menu2::CMenu2Item(0, "Item " + std::to_string(m * 50 + i), any::CAny(i)));
    }
    if (m == 5) widgets.NewGroup(menu.get());
    menus.push_back(std::move(menu));
  }
  for (int m = 6; m < 10; ++m) menus[static_cast<size_t>(m)]->group = menus[5]->group;
  widgets.Refresh();
  auto list = std::make_shared<velkor::widget::menu::menu_t>(0, 20, true, D3DXVECTOR2(640, 360), 400.0f, 8, 0, 0);
  for (int i = 0; i < 50; ++i) {
    list->add_text_row("Row " + std::to_string(i), std::to_string(i * 10), any::CAny(i), 0xFFFFFFFFu, 0, 0);
  }
  const velkor::draw::bone_t context(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);

  long frame = 0;
  auto run_frame = [&] {
    ++frame;
    menus[9]->SetCursor(0, static_cast<int>(frame % 50), true);
    list->pending_cursor = static_cast<int>(frame % 50);
    widgets.Update(1.0 / 60);
    list->prepare(context);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    widgets.Draw();
    list->draw(context);
    device->EndScene();
    widgets.AdvanceDrawSerial();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  for (int i = 0; i < 60; ++i) run_frame();  // every cursor row and text layout seen once
  bench_support::RunCountedFrames(state, run_frame);
  state.counters["layered"] = widgets.stencil_probe == 1 ? 1 : 0;
  list.reset();
  menus.clear();
  SetProgramFolder(L"");
}
BENCHMARK(GridMenusLayered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
