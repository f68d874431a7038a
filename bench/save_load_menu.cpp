// The load menu over a page of ten saves with snapshots on the headless device: opening it with a
// cold slot cache (every header read again) and a warm one, and one frame with it open, counting
// the allocations of a warm frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/text/gdiplus_layer.h"
#include "menu2/widgets.h"
#include "platform/codepage/file_names.h"
#include "platform/image/image.h"
#include "save/format/save_body.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/menus/save_load_openers.h"
#include "save/menus/toplevel_process.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "save/snapshot_file.h"
#include "scene/process/process_stack.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

namespace save = velkor::save;

// Measures opening and closing the load menu with a cold and a warm slot cache, and one frame with
// the menu left open. Each benchmark starts with Ready, which on its first call builds a temporary
// home with ten saves, and which also sees to the device and GDI+. The cold and warm cases share
// OpenAndClose and differ only in whether the cache is refreshed inside the timed loop. Each
// benchmark closes its menus, so that the next one starts with none open.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Save paths come with backslashes, which are ordinary characters in a POSIX file name; without
// the change parent_path would not find the folder.
std::filesystem::path Native(const std::wstring& path) {
  std::string native = platform::codepage::wide_to_file_name(path);
  for (char& c : native) c = c == '\\' ? '/' : c;
  return native;
}

// A home folder of its own with saves in slots 10 to 19, each with a 320 x 180 snapshot.
struct BenchHome {
  BenchHome() {
    char pattern[] = "/tmp/marrowen-bench-load-menu-XXXXXX";
    // mkdtemp writes the folder's final name over the X's, so the pattern must be a writable array
    // and not a string literal.
    root = mkdtemp(pattern);
    // The environment is set before the root folders are forgotten and looked up again, so that
    // the save paths below lead into the temporary home.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    loggingEnabled = 0;
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
    std::filesystem::create_directories(Native(save::GetSaveFilePath(1, 0, nullptr)).parent_path());
    // 320 * 180 * 4 = 230,400 bytes of one uniform value; the 1,280 passed to the encoder is the
    // length of a row in bytes.
    std::vector<uint8_t> pixels(320 * 180 * 4, 0x80);
    std::vector<uint8_t> bmp;
    std::string error;
    platform::image::EncodeBmp({320, 180, 320 * 4, pixels.data()}, false, bmp, error);
    for (int slot = 10; slot < 20; ++slot) {
      save::SaveBody body;
      body.header.filled = 1;
      save::CopyTextField(body.header.caption, 64, ("saved game " + std::to_string(slot)).c_str());
      const uint8_t chunk[] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 12, 0, 0, 0};
      // Each save gets the same twelve bytes, so the bodies differ only in their captions.
      body.data.assign(chunk, chunk + sizeof chunk);
      save::WriteSaveBody(save::GetSaveFilePath(1, slot, nullptr).c_str(), body, true);
      save::WriteSnapshotFile(save::GetSaveFilePath(1, slot, L".bmp").c_str(), slot, "a label of the scene", bmp.data(),
                              static_cast<uint32_t>(bmp.size()), false);
    }
    save::RegisterSaveLoadMenuKinds();
  }
  ~BenchHome() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// The static home is built before the device opens and lasts until exit, when its destructor
// removes the folder. False means that the device or GDI+ did not start, and the callers then skip
// their benchmark.
bool Ready() {
  static BenchHome home;
  if (!bench_support::OpenDevice({kWidth, kHeight, D3DFMT_D24S8})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

void OpenAndClose(bool cold) {
  if (cold) save::RefreshSlotInfoCache(true);
  save::OpenLoadMenu(true);
  save::CloseAllToplevelMenus();
}

void BM_OpenLoadMenuColdCache(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no device");
  for (auto _ : state) OpenAndClose(true);
}
BENCHMARK(BM_OpenLoadMenuColdCache)->Unit(benchmark::kMillisecond);

void BM_OpenLoadMenuWarmCache(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no device");
  // Filled once ahead of the loop, so the timed openings find the cache ready.
  save::RefreshSlotInfoCache(true);
  for (auto _ : state) OpenAndClose(false);
}
BENCHMARK(BM_OpenLoadMenuWarmCache)->Unit(benchmark::kMillisecond);

void BM_LoadMenuFrame(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no device");
  save::RefreshSlotInfoCache(true);
  save::OpenLoadMenu(true);
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
  auto frame = [&] {
    widgets.Update(1.0 / 60);
    // Looked up anew in each frame and skipped when no process has that name, so no pointer is
    // kept from one frame to the next.
    if (CProcess* overlay = FindProcessByName("SystemMenu")) overlay->update(1.0 / 60);
    // Clearing the stencil requires a depth buffer that has one, which is why Ready asks for
    // D24S8.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    widgets.Draw();
    device->EndScene();
    widgets.AdvanceDrawSerial();
  };
  // Three uncounted frames let first-use allocations happen before the measurement.
  for (int i = 0; i < 3; ++i) frame();
  bench_support::RunCountedFrames(state, frame);
  save::CloseAllToplevelMenus();
}
BENCHMARK(BM_LoadMenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
