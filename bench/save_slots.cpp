// The save engine on 1 MiB bodies: the slot cache over 111 slots (each header inflated alone)
// beside inflating every body whole, and a save point's body built and written beside the plain
// compressed save of the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/sections/game_variables.h"
#include "platform/codepage/file_names.h"
#include "save/format/save_body.h"
#include "save/save_engine.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/safe_save.h"

namespace {

namespace save = velkor::save;

// Compares the save engine's shortcuts with the plain way of doing the same work. Two benchmarks
// read the slots filled by WriteAllSlots, one through the slot cache and one by inflating each
// body whole. The other two start from the variables set by FillGameData: one builds and saves the
// body in each iteration, the other prepares the bytes once and times only the zipped write. All
// of them work in one temporary home, and the expensive preparations are done once per process.
constexpr size_t kBodyBytes = 1 << 20;

// A home folder of its own, removed at exit.
struct BenchHome {
  BenchHome() {
    char pattern[] = "/tmp/marrowen-bench-save-XXXXXX";
    root = mkdtemp(pattern);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    std::filesystem::create_directories(root / "data");
    loggingEnabled = 0;
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
    // The slot 0 path serves only to find the save folder, which must exist before the first
    // write.
    std::filesystem::create_directories(Native(save::GetSaveFilePath(1, 0, nullptr)).parent_path());
  }
  ~BenchHome() { std::filesystem::remove_all(root); }
  static std::filesystem::path Native(const std::wstring& path) {
    std::string native = platform::codepage::wide_to_file_name(path);
    for (char& c : native) c = c == '\\' ? '/' : c;
    return native;
  }
  std::filesystem::path root;
};

// Built on the first call and shared afterwards. A benchmark must call it, directly or through
// WriteAllSlots, before asking for a save path, since the constructor redirects the home folder.
BenchHome& Home() {
  static BenchHome home;
  return home;
}

// Bytes that deflate cannot shrink, so that a body is 1 MiB on disk too.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) {
    // A 32-bit xorshift step: the state never reaches zero from a nonzero seed, but a zero seed
    // would give only zero bytes.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    byte = static_cast<uint8_t>(seed);
  }
  return bytes;
}

void WriteAllSlots() {
  static bool written = false;
  if (written) return;
  Home();
  for (int slot = 0; slot < save::kSaveSlotCount; ++slot) {
    save::SaveBody body;
    body.header.filled = 1;
    // Adding the slot number gives each slot its own noise; the sums stay below 2^32, so no seed
    // becomes zero.
    body.data = NoiseBytes(kBodyBytes, 2463534242u + static_cast<uint32_t>(slot));
    save::WriteSaveBody(save::GetSaveFilePath(1, slot, nullptr).c_str(), body, false);
  }
  written = true;
}

void BM_SlotCacheOverAllSlots(benchmark::State& state) {
  WriteAllSlots();
  for (auto _ : state) {
    save::RefreshSlotInfoCache(true);
    // Index 110 is the last of the 111 slots; reading it after the refresh gives the loop a result
    // that is used.
    benchmark::DoNotOptimize(save::save_slot_info_table()[110].exists);
  }
}
BENCHMARK(BM_SlotCacheOverAllSlots)->Unit(benchmark::kMillisecond);

void BM_InflateAllSlotsWhole(benchmark::State& state) {
  WriteAllSlots();
  for (auto _ : state) {
    for (int slot = 0; slot < save::kSaveSlotCount; ++slot) {
      // A new body for each slot keeps nothing from the one before, so its allocation is part of
      // the measured time.
      save::SaveBody body;
      benchmark::DoNotOptimize(save::ReadSaveBody(save::GetSaveFilePath(1, slot, nullptr).c_str(), body));
    }
  }
}
BENCHMARK(BM_InflateAllSlotsWhole)->Unit(benchmark::kMillisecond);

// About 1 MiB of game data: numbered variables and strings.
void FillGameData() {
  static bool filled = false;
  if (filled) return;
  // The unsigned product wraps at 2^32, and as the multiplier is odd, no two variables get the
  // same value.
  for (uint32_t i = 0; i < 100000; ++i) velkor::data::set_ivalue(i, static_cast<int32_t>(i * 2654435761u));
  char text[32];
  for (uint32_t i = 0; i < 30000; ++i) {
    // Number 1 gives "string_00040503". The largest product, 1,215,049,497, has ten digits, so the
    // text is at most 17 characters and fits the buffer.
    const int length = std::snprintf(text, sizeof text, "string_%08u", i * 40503u);
    velkor::data::set_string(i, text, static_cast<size_t>(length));
  }
  filled = true;
}

void BM_SavePointAndOrdinarySave(benchmark::State& state) {
  Home();
  FillGameData();
  for (auto _ : state) {
    save::SaveGame("bench", "", false, true, 0);
    benchmark::DoNotOptimize(save::SaveGameData(save::kFirstSaveCommand + 1, true));
  }
  // Read after the loop, so it reports the size of the body left by the last save.
  state.counters["body_bytes"] = static_cast<double>(save::OrdinarySaveBody().data.size());
}
BENCHMARK(BM_SavePointAndOrdinarySave)->Unit(benchmark::kMillisecond);

void BM_SaveZippedFileOfTheSameBytes(benchmark::State& state) {
  Home();
  FillGameData();
  // Saving once here fills the body that is serialised next, so building it stays out of the timed
  // loop.
  save::SaveGame("bench", "", false, true, 0);
  const std::vector<uint8_t> bytes = save::SerialiseSaveBody(save::OrdinarySaveBody());
  // Each iteration writes over slot 2's file, so the folder does not grow with the iteration
  // count.
  const std::wstring path = save::GetSaveFilePath(1, 2, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(SaveZippedFile(path.c_str(), bytes.data(), bytes.size(), true));
}
BENCHMARK(BM_SaveZippedFileOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
