// One frame of menus on a headless device: eight open callback menus of 20 items, the first with
// or without the blurred backdrop, and 200 framed appearances with pulsing cursors, counting the allocations of
// a frame after the first.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/text/gdiplus_layer.h"
#include "menu2/advancables.h"
#include "menu2/callback_menu.h"
#include "menu2/cursor_appearance.h"
#include "menu2/draw_state_guards.h"
#include "menu2/frame_appearance.h"
#include "menu2/frame_images.h"
#include "platform/image/image.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// GDI+ is started only when it is not already running, since the benchmark function is entered
// more than once in a process, at least once for each argument.
bool OpenDevice() {
  if (!bench_support::OpenDevice({kWidth, kHeight, D3DFMT_D16})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

// Frame images 0..5 of 32 x 32 pixels in a program folder of the benchmark's own.
bool WriteFrameImages() {
  // The process id in the folder name keeps two runs at the same time from writing over each
  // other's images.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("marrowen-bench-menu-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "bmp");
  const uint32_t colours[6] = {0xE0182440, 0xFFC8DCF8, 0xFFC8DCF8, 0xFFC8DCF8, 0xFFE0E8FF, 0xFFE0E8FF};
  for (int i = 0; i < 6; ++i) {
    std::vector<uint32_t> pixels(32 * 32, colours[i]);
    std::vector<uint8_t> file;
    std::string error;
    // The 128 is the bytes in one row: 32 pixels of 4 bytes each. A failed encode returns before
    // SetProgramFolder, so the program folder then stays as it was.
    if (!platform::image::EncodePng({32, 32, 128, reinterpret_cast<const uint8_t*>(pixels.data())},
                                    true, file, error)) {
      return false;
    }
    std::ofstream(root / "bmp" / ("frame" + std::to_string(i) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  SetProgramFolder(root.wstring());
  return true;
}

void BM_MenuFrame(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  if (!WriteFrameImages()) return state.SkipWithError("no frame images");
  menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));

  std::vector<CMenu*> menus;
  for (int m = 0; m < 8; ++m) {
    // The condition groups as (m == 0 && state.range(0)), so only the first menu can ask for the
    // blur, and only with argument 1.
    CMenu* menu = CMenu::Open(new CMenu, 40 + m * 20, 30, nullptr, 0, m == 0 && state.range(0) ? CMenu::kBlurRequested : 0);
    for (int i = 0; i < 20; ++i) {
      const std::string text = "menu " + std::to_string(m) + " item " + std::to_string(i);
      CMenuItem item;
      item.text = text.c_str();
      menu->AddItem(item);
    }
    // Replaces the x given to Open: the menus now stand 140 apart, from 40 for the first to 1020
    // for the eighth. Layout runs after the items, position and view height are set.
    menu->x = 40 + m * 140;
    menu->view_height = 300;
    menu->Layout();
    menus.push_back(menu);
  }
  CMenu::Activate(menus.back());

  const float frame_size[2] = {48, 24};
  const float cursor_size[2] = {40, 16};
  std::vector<std::unique_ptr<menu2::CStandardFrameAppearance>> frames;
  std::vector<std::unique_ptr<menu2::CStandardCursorAppearance>> cursors;
  for (int i = 0; i < 100; ++i) {
    frames.push_back(std::make_unique<menu2::CStandardFrameAppearance>(frame_size));
    cursors.push_back(std::make_unique<menu2::CStandardCursorAppearance>(cursor_size));
  }

  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  auto frame = [&] {
    // Both updates take a fixed step of a sixtieth of a second, so the animation advances equally
    // however long a frame takes to run.
    UpdateMenus(1.0 / 60);
    menu2::CAdvancables::Advance(1.0 / 60);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    {
      // The inner block ends the guard's lifetime before DrawAllMenus runs.
      menu2::CDrawStateGuard guard(false);
      for (int i = 0; i < 100; ++i) {
        // Twenty to a row and five rows: i = 99 gives column 19 and row 4, so x = 1160 and y =
        // 620, still inside the 1280 x 720 target.
        menu2::SAppearanceParam p = menu2::MakeParam(static_cast<float>(20 + (i % 20) * 60),
                                                     static_cast<float>(420 + (i / 20) * 50));
        frames[i]->Render(p);
        cursors[i]->Render(p);
      }
    }
    DrawAllMenus();
    device->EndScene();
  };
  frame();  // loads glyphs, lays out, makes the backdrop texture
  bench_support::RunCountedFrames(state, frame);
  // The frame lambda refers to these vectors, so it must not run from here on. The menus are held
  // as raw pointers and need an explicit delete, while the appearances go with their unique_ptr.
  cursors.clear();
  frames.clear();
  for (CMenu* menu : menus) delete menu;
  menu2::ReleaseOldFrameTextures();
}
// Argument: 1 with the blurred backdrop behind the first menu, 0 without.
BENCHMARK(BM_MenuFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
