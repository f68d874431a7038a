// The camp's bag list over 100 items on the headless device: milliseconds per build of the list
// (ten rows of the current page, organize and close lines, title and page arrows), and per
// cursor step over rows whose descriptions are already built, with the allocations of a step.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "camp/camp_io.h"
#include "camp/facility/money_facilitators.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/stand_in_lists.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "device/text/gdiplus_layer.h"
#include "scene/process/process.h"

namespace {

class BagCommand : public velkor::camp::static_money_facilitator_t {
 public:
  void list_commands(velkor::data::io_t&, bool, const velkor::camp::command_adder_t& add) override {
    add(33, true, velkor::camp::kWhite);
    add(41, true, velkor::camp::kWhite);
  }
};

bool OpenDevice() {
  if (!bench_support::OpenDevice({1280, 720, D3DFMT_D24S8})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

void FillBag() {
  std::vector<velkor::data::item_t>& records = velkor::data::bag().modify();
  records.clear();
  for (int i = 0; i < 100; ++i) {
    velkor::data::item_t item;
    item.id = 0x06000001 + i;
    item.stack_count = 1 + i % 3;
    records.push_back(item);
  }
}

// The bag list opened over a camp, or null.
std::shared_ptr<velkor::camp::itemlike_menu_t> OpenBagList() {
  CProcess* body = velkor::camp::camp_process().body;
  if (body == nullptr || velkor::camp::focus_stack.empty()) return nullptr;
  auto root = std::dynamic_pointer_cast<velkor::camp::menu_node_t>(velkor::camp::focus_stack.back().lock());
  std::shared_ptr<velkor::camp::system_t> system = velkor::camp::current_system.lock();
  if (!root || !system) return nullptr;
  velkor::inputter::state_t input;
  input.fresh = true;
  if (!velkor::camp::open_item_list(*root, velkor::camp::make_stand_in_list(*system, 33), input)) return nullptr;
  return std::dynamic_pointer_cast<velkor::camp::itemlike_menu_t>(velkor::camp::focus_stack.back().lock());
}

template <typename Body>
void WithBagList(benchmark::State& state, Body&& body) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  FillBag();
  CProcess beneath("Script");
  if (velkor::camp::start_camp_process(std::make_shared<BagCommand>(),
                                       std::make_shared<velkor::camp::camp_io_t>()) != 1) {
    return state.SkipWithError("no camp");
  }
  if (std::shared_ptr<velkor::camp::itemlike_menu_t> list = OpenBagList()) {
    body(*list);
  } else {
    state.SkipWithError("no list");
  }
  velkor::camp::camp_process().release_body();
  velkor::data::bag().modify().clear();
}

void ItemListBuild(benchmark::State& state) {
  WithBagList(state, [&state](velkor::camp::itemlike_menu_t& list) {
    for (auto _ : state) list.refresh();
  });
}
BENCHMARK(ItemListBuild)->Unit(benchmark::kMicrosecond);

void ItemListCursorStep(benchmark::State& state) {
  WithBagList(state, [&state](velkor::camp::itemlike_menu_t& list) {
    IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
    long step = 0;
    auto run_step = [&] {
      ++step;
      CProcess* body = velkor::camp::camp_process().body;
      if (body == nullptr || !list.menu()) return;
      list.menu()->grid->SetCursor(0, static_cast<int>(1 + step % 10), false);
      body->update(1.0 / 60.0);
      device->BeginScene();
      body->draw();
      device->EndScene();
      device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    };
    for (int i = 0; i < 60; ++i) run_step();  // every row laid out once
    bench_support::RunCountedFrames(state, run_step);
  });
}
BENCHMARK(ItemListCursorStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
