// The camp's bag list over 100 of the sample's items on the headless device, with the sample
// archive's texts and frames: milliseconds per build of the list (ten rows of the current page,
// organize and close lines, title and page arrows), and per cursor step over rows whose
// descriptions are already built, with the allocations of a step.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/money_facilitators.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "vlib/records/info_lookups.h"
#include "device/text/gdiplus_layer.h"
#include "scene/process/process.h"

namespace {

// Both benchmarks run inside WithBagList, which readies the device and texts, fills the global
// bag, starts a camp whose commands come from BagCommand, and opens the bag list on top of the
// camp's menu. The list must come after the camp, because OpenBagList finds its parent menu and
// system through the camp's focus stack and current system. The benchmark's own loop then gets the
// open list, so setup and teardown stay outside the timed part.
class BagCommand : public velkor::camp::static_money_facilitator_t {
 public:
  void list_commands(velkor::data::io_t&, bool, const velkor::camp::command_adder_t& add) override {
    add(33, true, velkor::camp::kWhite);
    add(41, true, velkor::camp::kWhite);
  }
};

bool OpenDevice() {
  if (!bench_support::OpenDevice({1280, 720, D3DFMT_D24S8})) return false;
  if (!GDIPLUS::IsStarted() && !GDIPLUS::Initialize()) return false;
  if (!bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) return false;
  load_bt_text();
  return true;
}

// The sample's items with names and descriptions in its text table.
constexpr int32_t kSampleItems[] = {0x06000001, 0x06000007, 0x07000001, 0x08000001, 0x09000001, 0x06000011,
                                    0x06200008, 0x06200010, 0x0620001f, 0x06200020, 0x09000011};

void FillBag() {
  std::vector<velkor::data::item_t> records;
  for (int i = 0; i < 100; ++i) {
    // The 11 ids repeat over 100 turns: index 0 is used ten times (i = 0, 11, ... 99), the others
    // nine times each.
    const velkor::info::unitinf_t* kind = velkor::info::find_unitinf(kSampleItems[i % std::size(kSampleItems)]);
    // An unknown id leaves the bag short of 100 records, which WithBagList detects by the size and
    // skips the benchmark.
    if (kind == nullptr) continue;
    velkor::data::item_t item;
    item.init(kind, 2);
    // Stacks cycle through 1, 2, 3, so i = 4 gives 2; equipment keeps the count that init left.
    if (!item.is_equipment()) item.stack_count = 1 + i % 3;
    records.push_back(item);
  }
  velkor::data::bag().set_limit(100);
  velkor::data::bag().modify() = std::move(records);
}

// The bag list opened over a camp, or null.
std::shared_ptr<velkor::camp::itemlike_menu_t> OpenBagList() {
  CProcess* body = velkor::camp::camp_process().body;
  if (body == nullptr || velkor::camp::focus_stack.empty()) return nullptr;
  auto root = std::dynamic_pointer_cast<velkor::camp::menu_node_t>(velkor::camp::focus_stack.back().lock());
  std::shared_ptr<velkor::camp::system_t> system = velkor::camp::current_system.lock();
  // An expired focus entry and a top node of another type both give a null root here.
  if (!root || !system) return nullptr;
  velkor::inputter::state_t input;
  input.fresh = true;
  if (!velkor::camp::open_item_list(*root, velkor::camp::make_camp_item_list(*system, 33), input)) return nullptr;
  // Opening puts the list on top of the focus stack, so it is read back from there; the cast gives
  // null if something else is on top.
  return std::dynamic_pointer_cast<velkor::camp::itemlike_menu_t>(velkor::camp::focus_stack.back().lock());
}

template <typename Body>
void WithBagList(benchmark::State& state, Body&& body) {
  if (!OpenDevice()) return state.SkipWithError("no device or no sample archive");
  FillBag();
  if (velkor::data::bag().records().size() != 100) return state.SkipWithError("no sample items");
  // Declared before the camp starts, so it is destroyed only after release_body below.
  CProcess beneath("Script");
  if (velkor::camp::start_camp_process(std::make_shared<BagCommand>(),
                                       std::make_shared<velkor::camp::camp_io_t>()) != 1) {
    return state.SkipWithError("no camp");
  }
  // The pointer's scope ends with the if/else, so this hold on the list is gone before the camp
  // body is released.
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
    // Only the rebuild is timed; no frame is updated or drawn here.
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
      // Rows run from 1 to 10: step 9 picks row 10, step 10 wraps to row 1, and row 0 is never
      // picked. The 60 warm-up steps make six full rounds, so counting starts at row 2.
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
