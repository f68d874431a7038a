// Reading and dumping a 10 MiB value tree written by the tree writer: records of numbers,
// short repeated keys, names, reals, small arrays and binaries, built from a counter. The
// reference is the same records as JSON text parsed into a RapidJSON document (the binaries as
// hexadecimal strings). The tree with a string table holds the same records in fewer bytes;
// every case reports the plain tree's size as bytes processed, so all rates compare the same
// content.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "vlib/packed_value.h"
#include "vlib/packed_writer.h"

namespace {

constexpr std::size_t kTreeBytes = 10u << 20;

// Records until the tree reaches kTreeBytes, or exactly `records` of them when given.
std::vector<std::uint8_t> BuildTree(bool pool, std::size_t records = 0) {
  velkor::tree_array_writer_t root(pool);
  char name[32];
  std::uint8_t blob[24];
  for (std::uint32_t i = 0; records != 0 ? i < records : root.buffer().bytes.size() < kTreeBytes; ++i) {
    auto record = velkor::tree_object_writer_t::open_nested(root);
    record.put_string("id");
    record.write_uint(i);
    record.put_string("name");
    std::snprintf(name, sizeof name, "unit_%08u", i * 2654435761u);
    record.put_string(name);
    record.put_string("hp");
    record.write_int(static_cast<std::int32_t>(i % 9973) - 500);
    record.put_string("ratio");
    record.write_double(i / 7.0);
    record.put_string("scale");
    record.write_float(static_cast<float>(i % 100) * 0.25f);
    record.put_string("active");
    record.write_bool(i % 3 == 0);
    record.put_string("skills");
    {
      auto skills = velkor::tree_array_writer_t::open_nested(record);
      for (std::uint32_t k = 0; k < i % 6; ++k) skills.write_int(static_cast<std::int32_t>(i * 31 + k * 1000));
    }
    record.put_string("blob");
    for (std::size_t k = 0; k < sizeof blob; ++k) blob[k] = static_cast<std::uint8_t>(i * 13 + k);
    record.put_binary(blob, blob + sizeof blob);
  }
  return root.finish();
}

// The records of BuildTree(false) as JSON text.
std::string BuildJson(std::size_t records) {
  std::string text = "[";
  char field[160];
  for (std::uint32_t i = 0; i < records; ++i) {
    std::snprintf(field, sizeof field,
                  "%s{\"id\":%u,\"name\":\"unit_%08u\",\"hp\":%d,\"ratio\":%.17g,\"scale\":%.9g,\"active\":%s,\"skills\":[",
                  i == 0 ? "" : ",", i, i * 2654435761u, static_cast<int>(i % 9973) - 500, i / 7.0,
                  static_cast<double>(static_cast<float>(i % 100) * 0.25f), i % 3 == 0 ? "true" : "false");
    text += field;
    for (std::uint32_t k = 0; k < i % 6; ++k) {
      std::snprintf(field, sizeof field, "%s%d", k == 0 ? "" : ",", static_cast<std::int32_t>(i * 31 + k * 1000));
      text += field;
    }
    text += "],\"blob\":\"";
    for (std::size_t k = 0; k < 24; ++k) {
      std::snprintf(field, sizeof field, "%02x", static_cast<std::uint8_t>(i * 13 + k));
      text += field;
    }
    text += "\"}";
  }
  text += "]";
  return text;
}

std::size_t RecordsOf(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  return packed_node_t::read(position, bytes.data() + bytes.size(), false).array()->size();
}

void ReadJsonReference(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = BuildTree(false);
  const std::string json = BuildJson(RecordsOf(bytes));
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.Size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(ReadJsonReference)->Unit(benchmark::kMillisecond);

void ReadTree(benchmark::State& state) {
  const std::vector<std::uint8_t> plain = BuildTree(false);
  const std::vector<std::uint8_t> bytes = state.range(0) != 0 ? BuildTree(true, RecordsOf(plain)) : plain;
  for (auto _ : state) {
    const std::uint8_t* position = bytes.data();
    packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), state.range(1) != 0);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
  state.counters["tree_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(ReadTree)->ArgNames({"pool", "lower_keys"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// RapidJSON and the tree reader in turns within one loop, so that the machine's load and the
// heap's state hit both alike; speed_vs_json is RapidJSON's CPU time over the tree's (above 1:
// the tree reads faster).
void ReadTreeAgainstJson(benchmark::State& state) {
  const std::vector<std::uint8_t> plain = BuildTree(false);
  const std::size_t records = RecordsOf(plain);
  const std::vector<std::uint8_t> bytes = state.range(0) != 0 ? BuildTree(true, records) : plain;
  const std::string json = BuildJson(records);
  const auto parse_json = [&] {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.Size());
  };
  const auto read_tree = [&] {
    const std::uint8_t* position = bytes.data();
    packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), state.range(1) != 0);
    benchmark::DoNotOptimize(root);
  };
  // Untimed, so that neither pays the process's first touch of fresh memory.
  parse_json();
  read_tree();
  double json_seconds = 0;
  double tree_seconds = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    parse_json();
    const double middle = ThreadSeconds();
    read_tree();
    json_seconds += middle - start;
    tree_seconds += ThreadSeconds() - middle;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["json_ms"] = json_seconds * 1e3 / iterations;
  state.counters["tree_ms"] = tree_seconds * 1e3 / iterations;
  state.counters["speed_vs_json"] = tree_seconds > 0 ? json_seconds / tree_seconds : 0;
}
BENCHMARK(ReadTreeAgainstJson)->ArgNames({"pool", "lower_keys"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void DumpTree(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = BuildTree(false);
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  for (auto _ : state) {
    std::ostringstream text;
    root.dump(text);
    benchmark::DoNotOptimize(text.str().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DumpTree)->Unit(benchmark::kMillisecond);

void WriteTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildTree(false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTreeBytes));
}
BENCHMARK(WriteTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
