// 200 widgets of every kind drawn per frame on the headless device, with
// the gauges' values moving every frame: milliseconds per frame and the allocations of a frame
// after the first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/text/gdiplus_layer.h"
#include "platform/image/image.h"
#include "scene/node/draw.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"
#include "widget/font_text.h"
#include "widget/frame_box.h"
#include "widget/gradation_box.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/line_segment.h"
#include "widget/solid_box.h"

namespace {

using namespace velkor::widget;

// The benchmark library may call the benchmark function several times, so GDI+ is initialised only
// when it is not yet started. A device failure returns before GDI+ is touched.
bool OpenDevice() {
  if (!bench_support::OpenDevice({1280, 720})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

// Binary mode keeps the bytes as given, without newline translation on Windows. The stream is a
// temporary, so the file is closed by the end of the statement.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the lowest byte first whatever the host's byte order: 0x0102 becomes the bytes 02 01 00 00.
std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// A program folder with a 64 x 64 picture (also the six frame images), one image record over it
// and a ten-digit image font.
std::filesystem::path WriteProgramFolder() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "marrowen-widget-bench";
  std::vector<uint32_t> pixels(64 * 64, 0xFF80C040);
  std::vector<uint8_t> png;
  std::string error;
  platform::image::EncodePng({64, 64, 256, reinterpret_cast<const uint8_t*>(pixels.data())}, false, png, error);
  WriteFile(root / "bmp" / "bench.png", std::string(png.begin(), png.end()));
  for (int i = 0; i < 6; ++i) {
    WriteFile(root / "bmp" / ("frame" + std::to_string(i) + ".png"), std::string(png.begin(), png.end()));
  }

  velkor::imageinf_t image;
  // The record goes to the file as raw memory, so its padding and the rest of the name after the
  // terminator must be zeroed first.
  std::memset(&image, 0, sizeof image);
  image.id = 1;
  image.anchor_x = image.anchor_y = std::numeric_limits<float>::quiet_NaN();
  image.right = image.bottom = std::numeric_limits<float>::quiet_NaN();
  std::strcpy(image.name, "bench");
  // The header takes 16 bytes: the four-character tag, the size of the whole file, the size of a
  // record and the count of records. The records follow directly.
  WriteFile(root / "data" / "btImage.dat",
            "FLD1" + U32(16 + sizeof image) + U32(sizeof image) + U32(1) +
                std::string(reinterpret_cast<const char*>(&image), sizeof image));

  std::string fonts;
  for (int record = 0; record < 2; ++record) {
    velkor::charcodeinf_t font;
    std::memset(&font, 0, sizeof font);
    font.font_id = 1;
    for (int i = 0; i < 6; ++i) {
      // Codes run on across the two records: the first holds 0 to 5, the second 6 to 9, and its
      // last two entries, codes 10 and 11, are filled with -1 instead.
      const int code = record * 6 + i;
      font.entries[i] = code < 10 ? velkor::charcodeinf_t::entry_t{code, 1, 0, 12, 10}
                                  : velkor::charcodeinf_t::entry_t{-1, 0, 0, 0, 0};
    }
    fonts.append(reinterpret_cast<const char*>(&font), sizeof font);
  }
  WriteFile(root / "data" / "btChCode.dat",
            "FLD1" + U32(16 + fonts.size()) + U32(sizeof(velkor::charcodeinf_t)) + U32(2) + fonts);
  return root;
}

void WidgetFrameOf200(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  const std::filesystem::path root = WriteProgramFolder();
  SetProgramFolder(root.wstring());
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();

  // owners keeps a reference to each widget for the whole run, whatever the container itself
  // holds; gauges keeps a second, typed one so that the frame can set values.
  std::vector<std::shared_ptr<velkor::draw::node_t>> owners;
  std::vector<std::shared_ptr<solid_gauge_t>> gauges;
  velkor::draw::container_t container;
  for (int i = 0; i < 200; ++i) {
    // Twenty columns of 64 by ten rows of 72 fill the 1280 x 720 target exactly: widget 199 lands
    // in column 19, row 9, at (1216, 648).
    const float x = static_cast<float>((i % 20) * 64);
    const float y = static_cast<float>((i / 20) * 72);
    std::shared_ptr<velkor::draw::node_t> widget;
    // The remainder reaches every case, so widget is never left null, and each kind is made 25
    // times.
    switch (i % 8) {
      case 0: widget = std::make_shared<solid_box_t>(rect_t{x, y, x + 60, y + 30}, 0xC0204080, 1.0); break;
      case 1: {
        auto gauge = std::make_shared<solid_gauge_t>(rect_t{x, y, x + 60, y + 8}, directional_t::right, 0xFF40C040, 1.0);
        gauges.push_back(gauge);
        widget = gauge;
        break;
      }
      case 2:
        widget = std::make_shared<gradation_box_t>(rect_t{x, y, x + 60, y + 60}, directional_t::up, 0xFF000000,
                                                   0x00000000, 0.8, 20.0f);
        break;
      case 3:
        widget = std::make_shared<line_segment_t>(D3DXVECTOR2(x, y), D3DXVECTOR2(x + 60, y + 40), 0xFFFFFFFF, 2.0f, 1.0);
        break;
      case 4: widget = std::make_shared<image_box_t>(1, D3DXVECTOR2(x + 32, y + 32), 0.75f, 1.0); break;
      case 5: {
        auto text = std::make_shared<image_text_t>(1, D3DXVECTOR2(x, y + 40), 1.0f, 1.0);
        text->set_number(static_cast<uint32_t>(i * 37));
        widget = text;
        break;
      }
      case 6: {
        auto text = std::make_shared<font_text_t>(20, D3DXVECTOR2(x, y), 0xFFFFFFFF, 1.0);
        text->set_text_format("HP %d", i);
        text->outline = 2;
        widget = text;
        break;
      }
      case 7: widget = std::make_shared<frame_box_t>(rect_t{x + 8, y + 8, x + 56, y + 56}); break;
    }
    // This must come before the move below, which leaves widget empty.
    container.insert(widget);
    owners.push_back(std::move(widget));
  }
  const velkor::draw::bone_t root_context(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
  long frame = 0;
  auto run_frame = [&] {
    ++frame;
    // Each gauge runs one step ahead of the one before it and wraps to 0 after 0.99: in frame 1,
    // gauge 0 gets 0.01 and gauge 24 gets 0.25.
    for (size_t g = 0; g < gauges.size(); ++g) gauges[g]->set_value(static_cast<double>((frame + g) % 100) / 100.0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    container.prepare_all(root_context);
    container.draw_sorted(root_context);
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  run_frame();
  bench_support::RunCountedFrames(state, run_frame);
  state.SetItemsProcessed(state.iterations() * 200);
  // A gauge is held by both vectors, so both are emptied to give up the references kept here,
  // before the program folder is reset.
  gauges.clear();
  owners.clear();
  SetProgramFolder(L"");
}
BENCHMARK(WidgetFrameOf200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
