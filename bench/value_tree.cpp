// Reading and dumping value trees written by the tree writer, against the same content as JSON
// text parsed into a RapidJSON document, on three shapes of content:
//   flat    records of numbers, short repeated keys, names, reals, small arrays and a 24-byte
//           binary (48 hexadecimal characters on the JSON side), about 10 MiB of tree;
//   plain   the same records without the binary;
//   nested  save-like records: objects in objects, arrays of objects, Japanese text (code page
//           932 in the tree, UTF-8 in the JSON), 80,000 of them.
// The tree with a string table holds the same records in fewer bytes; every case reports the
// plain tree's size as bytes processed, so all rates compare the same content. The "walk" cases
// also visit every scalar after the read (numbers read, strings' lengths taken).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

// A threshold rather than an exact size: the record that crosses it is still written whole.
constexpr std::size_t kTreeBytes = 10u << 20;
constexpr std::size_t kNestedRecords = 80000;

enum Shape : int { kFlat = 0, kPlain = 1, kNested = 2 };

// The index i % 4 picks a town here and its UTF-8 twin in the next table, so both must keep the
// same order and text; otherwise the tree and the JSON no longer hold the same content. The two
// note tables are paired in the same way.
const char* const kTownNames[] = {"港町ヴェルタ", "北の砦", "Greyford", "霧の谷の村"};
const char8_t* const kTownNamesUtf8[] = {u8"港町ヴェルタ", u8"北の砦", u8"Greyford", u8"霧の谷の村"};
const char* const kNotes[] = {"宝箱を開けた。", "", "boss defeated", "まだ扉の鍵が見つからない。"};
const char8_t* const kNotesUtf8[] = {u8"宝箱を開けた。", u8"", u8"boss defeated", u8"まだ扉の鍵が見つからない。"};

// Keys and values go through the same writer in turn: a put_string with the key, then one call for
// its value. AppendFlatJson repeats these formulas, so a change here has to be made there too.
void WriteFlatRecord(velkor::tree_array_writer_t& root, std::uint32_t i, bool with_binary) {
  char name[32];
  std::uint8_t blob[24];
  auto record = velkor::tree_object_writer_t::open_nested(root);
  record.put_string("id");
  record.write_uint(i);
  record.put_string("name");
  // The product wraps modulo 2^32, and the odd factor keeps the names distinct: i = 1 gives
  // unit_2654435761 and i = 2 gives unit_1013904226. %08u is only a minimum width, and ten digits
  // still fit the buffer.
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
    // The braces end the nested writer's life before the record is written to again. An i
    // divisible by 6 leaves the array empty, while i = 8 writes 248 and 1248.
    auto skills = velkor::tree_array_writer_t::open_nested(record);
    for (std::uint32_t k = 0; k < i % 6; ++k) skills.write_int(static_cast<std::int32_t>(i * 31 + k * 1000));
  }
  if (!with_binary) return;
  record.put_string("blob");
  // The cast keeps the low byte, so the values wrap: for i = 20 the first byte is 260 - 256 = 4.
  for (std::size_t k = 0; k < sizeof blob; ++k) blob[k] = static_cast<std::uint8_t>(i * 13 + k);
  record.put_binary(blob, blob + sizeof blob);
}

// A saved party: where it is, its members with their equipment and states, flags and a note.
void WriteNestedRecord(velkor::tree_array_writer_t& root, std::uint32_t i) {
  char text[32];
  auto record = velkor::tree_object_writer_t::open_nested(root);
  record.put_string("slot");
  record.write_uint(i);
  record.put_string("place");
  {
    auto place = velkor::tree_object_writer_t::open_nested(record);
    place.put_string("town");
    place.put_string(kTownNames[i % 4]);
    place.put_string("floor");
    place.write_int(static_cast<std::int32_t>(i % 40) - 3);
    place.put_string("x");
    place.write_double((i % 977) * 0.5);
    place.put_string("y");
    place.write_double((i % 631) * 0.25);
  }
  record.put_string("members");
  {
    auto members = velkor::tree_array_writer_t::open_nested(record);
    // A record has one to four members, and i * 4 + k keeps their ids apart between records: i = 3
    // gives 12 to 15, i = 4 starts at 16.
    for (std::uint32_t k = 0; k < 1 + i % 4; ++k) {
      auto member = velkor::tree_object_writer_t::open_nested(members);
      member.put_string("id");
      member.write_uint(i * 4 + k);
      member.put_string("name");
      std::snprintf(text, sizeof text, "hero_%u", (i + k) % 5000);
      member.put_string(text);
      member.put_string("level");
      member.write_int(static_cast<std::int32_t>(1 + (i + k) % 99));
      member.put_string("hp");
      member.write_int(static_cast<std::int32_t>((i * 7 + k) % 999));
      member.put_string("equip");
      {
        auto equip = velkor::tree_object_writer_t::open_nested(member);
        equip.put_string("weapon");
        equip.write_uint((i + k) % 300);
        equip.put_string("armor");
        equip.write_uint((i * 3 + k) % 200);
      }
      member.put_string("states");
      {
        auto states = velkor::tree_object_writer_t::open_nested(member);
        states.put_string("poison");
        states.write_bool((i + k) % 7 == 0);
        states.put_string("sleep");
        states.write_bool((i + k) % 11 == 0);
      }
    }
  }
  record.put_string("flags");
  {
    auto flags = velkor::tree_array_writer_t::open_nested(record);
    // A window of eight bits slides over i: for i = 300 the flags are 44, 150, 75, 37, 18 and 9.
    for (std::uint32_t k = 0; k < 6; ++k) flags.write_uint((i >> k) & 0xFF);
  }
  record.put_string("note");
  record.put_string(kNotes[i % 4]);
}

// Records until the tree reaches kTreeBytes (kNestedRecords for nested content), or exactly
// `records` of them when given.
std::vector<std::uint8_t> BuildTree(Shape shape, bool pool, std::size_t records = 0) {
  velkor::tree_array_writer_t root(pool);
  // Nested content without a count gets a fixed number of records, so the size test in the loop
  // serves the flat shapes only.
  if (shape == kNested && records == 0) records = kNestedRecords;
  // With a count the loop stops at that number; without one it looks at the size before each
  // record. Callers that build with a string table pass the plain tree's count, since shorter
  // records would otherwise let more of them in before the limit.
  for (std::uint32_t i = 0; records != 0 ? i < records : root.buffer().bytes.size() < kTreeBytes; ++i) {
    if (shape == kNested) {
      WriteNestedRecord(root, i);
    } else {
      WriteFlatRecord(root, i, shape == kFlat);
    }
  }
  return root.finish();
}

// Mirrors WriteFlatRecord field by field, with the keys in the same order.
void AppendFlatJson(std::string& text, std::uint32_t i, bool with_binary) {
  char field[160];
  // 17 significant digits bring a double back exactly and 9 do so for a float. snprintf cuts text
  // that does not fit, so a longer format needs a larger field.
  std::snprintf(field, sizeof field,
                "%s{\"id\":%u,\"name\":\"unit_%08u\",\"hp\":%d,\"ratio\":%.17g,\"scale\":%.9g,\"active\":%s,\"skills\":[",
                i == 0 ? "" : ",", i, i * 2654435761u, static_cast<int>(i % 9973) - 500, i / 7.0,
                static_cast<double>(static_cast<float>(i % 100) * 0.25f), i % 3 == 0 ? "true" : "false");
  text += field;
  for (std::uint32_t k = 0; k < i % 6; ++k) {
    std::snprintf(field, sizeof field, "%s%d", k == 0 ? "" : ",", static_cast<std::int32_t>(i * 31 + k * 1000));
    text += field;
  }
  text += "]";
  if (with_binary) {
    text += ",\"blob\":\"";
    for (std::size_t k = 0; k < 24; ++k) {
      // Two digits a byte, with the same wrap as in the tree writer: i = 20 starts with "04".
      std::snprintf(field, sizeof field, "%02x", static_cast<std::uint8_t>(i * 13 + k));
      text += field;
    }
    text += "\"";
  }
  text += "}";
}

void AppendNestedJson(std::string& text, std::uint32_t i) {
  char field[200];
  // The cast is needed because char8_t text does not convert to const char* by itself.
  std::snprintf(field, sizeof field, "%s{\"slot\":%u,\"place\":{\"town\":\"%s\",\"floor\":%d,\"x\":%.17g,\"y\":%.17g},\"members\":[",
                i == 0 ? "" : ",", i, reinterpret_cast<const char*>(kTownNamesUtf8[i % 4]),
                static_cast<int>(i % 40) - 3, (i % 977) * 0.5, (i % 631) * 0.25);
  text += field;
  for (std::uint32_t k = 0; k < 1 + i % 4; ++k) {
    // One call writes a whole member, both inner objects included, and the formulas have to match
    // those in WriteNestedRecord.
    std::snprintf(field, sizeof field,
                  "%s{\"id\":%u,\"name\":\"hero_%u\",\"level\":%d,\"hp\":%d,\"equip\":{\"weapon\":%u,\"armor\":%u},"
                  "\"states\":{\"poison\":%s,\"sleep\":%s}}",
                  k == 0 ? "" : ",", i * 4 + k, (i + k) % 5000, static_cast<int>(1 + (i + k) % 99),
                  static_cast<int>((i * 7 + k) % 999), (i + k) % 300, (i * 3 + k) % 200,
                  (i + k) % 7 == 0 ? "true" : "false", (i + k) % 11 == 0 ? "true" : "false");
    text += field;
  }
  text += "],\"flags\":[";
  for (std::uint32_t k = 0; k < 6; ++k) {
    std::snprintf(field, sizeof field, "%s%u", k == 0 ? "" : ",", (i >> k) & 0xFF);
    text += field;
  }
  text += "],\"note\":\"";
  // Appended without escaping, which holds only as long as the notes contain no quotes,
  // backslashes or control characters.
  text += reinterpret_cast<const char*>(kNotesUtf8[i % 4]);
  text += "\"}";
}

// The records of BuildTree(shape, false) as JSON text.
std::string BuildJson(Shape shape, std::size_t records) {
  // The comma is put before a record whenever i is not 0, so no trailing comma has to be removed,
  // and zero records give "[]".
  std::string text = "[";
  for (std::uint32_t i = 0; i < records; ++i) {
    if (shape == kNested) {
      AppendNestedJson(text, i);
    } else {
      AppendFlatJson(text, i, shape == kFlat);
    }
  }
  text += "]";
  return text;
}

// Every scalar visited: numbers read, strings' and binaries' lengths taken.
double WalkTree(const packed_node_t& node) {
  // array() and object() double as type tests: a null answer lets the node fall through to the
  // next case. The sum exists only to make the visit count; binaries and Japanese text have other
  // lengths in JSON, so the two walks' totals are not meant to agree.
  if (const packed_node_t::array_t* items = node.array()) {
    double sum = 0;
    for (const packed_node_t& item : *items) sum += WalkTree(item);
    return sum;
  }
  if (const packed_node_t::object_t* members = node.object()) {
    double sum = 0;
    for (const auto& member : *members) sum += static_cast<double>(member.first.size()) + WalkTree(member.second);
    return sum;
  }
  switch (node.type()) {
    case packed_string:
    case packed_binary:
      return static_cast<double>(node.convert<std::uint64_t>(true).value);
    case packed_string_ref: {
      // The entry's number, little-endian after the header; its text is the table's.
      const std::uint8_t* at = node.position();
      // Bits 4 to 6 of the header hold a code from 1 upwards, and the width is two to the power of
      // code - 1: codes 1, 2 and 3 mean 1, 2 and 4 bytes. With code 2, the bytes 34 12 give entry
      // 0x1234.
      const int width = 1 << (((at[0] >> 4) & 7) - 1);
      std::size_t entry = 0;
      for (int k = 0; k < width; ++k) entry |= std::size_t{at[1 + k]} << (8 * k);
      return static_cast<double>((*node.table())[entry].size());
    }
    case packed_true:
      return 1;
    default:
      return node.double_value();
  }
}

double WalkJson(const rapidjson::Value& value) {
  if (value.IsArray()) {
    double sum = 0;
    for (const rapidjson::Value& item : value.GetArray()) sum += WalkJson(item);
    return sum;
  }
  if (value.IsObject()) {
    double sum = 0;
    // Key lengths are added just as in WalkTree, so both walks touch the names as well as the
    // values.
    for (const auto& member : value.GetObject()) sum += member.name.GetStringLength() + WalkJson(member.value);
    return sum;
  }
  if (value.IsString()) return value.GetStringLength();
  if (value.IsBool()) return value.GetBool() ? 1 : 0;
  // GetDouble needs a number, hence the test; a null adds nothing.
  if (value.IsNumber()) return value.GetDouble();
  return 0;
}

// Reads the whole tree just to count the root's items. The result of array() is used unchecked, so
// the bytes must hold an array at the root, as BuildTree writes it. read() takes the position by
// reference, which is why it gets a local copy.
std::size_t RecordsOf(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  return packed_node_t::read(position, bytes.data() + bytes.size(), false).array()->size();
}

void ReadJsonReference(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const std::vector<std::uint8_t> bytes = BuildTree(shape, false);
  const std::string json = BuildJson(shape, RecordsOf(bytes));
  for (auto _ : state) {
    // Made inside the loop, so the time includes releasing the document as well as parsing;
    // ReadTree's root likewise lives for one iteration.
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.Size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(ReadJsonReference)->ArgNames({"shape"})->DenseRange(kFlat, kNested)->Unit(benchmark::kMillisecond);

void ReadTree(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const std::vector<std::uint8_t> plain = BuildTree(shape, false);
  // Both trees hold the same number of records, so the case shows what the string table does to
  // reading and not a difference in content.
  const std::vector<std::uint8_t> bytes = state.range(1) != 0 ? BuildTree(shape, true, RecordsOf(plain)) : plain;
  for (auto _ : state) {
    const std::uint8_t* position = bytes.data();
    packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), state.range(2) != 0);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
  state.counters["tree_bytes"] = static_cast<double>(bytes.size());
}
// The product gives six cases with lower_keys at 0; the extra one sets it to 1 for the plain tree
// of the flat shape.
BENCHMARK(ReadTree)
    ->ArgNames({"shape", "pool", "lower_keys"})
    ->ArgsProduct({{kFlat, kPlain, kNested}, {0, 1}, {0}})
    ->Args({kFlat, 0, 1})
    ->Unit(benchmark::kMillisecond);

// CPU time of the calling thread only, so time spent waiting for the processor is not charged to
// either reader.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// RapidJSON and the tree reader in turns within one loop, so that the machine's load and the
// heap's state hit both alike; speed_vs_json is RapidJSON's CPU time over the tree's (above 1:
// the tree reads faster). With walk, each side also visits every scalar of what it read.
void ReadTreeAgainstJson(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const bool walk = state.range(2) != 0;
  const std::vector<std::uint8_t> plain = BuildTree(shape, false);
  const std::size_t records = RecordsOf(plain);
  const std::vector<std::uint8_t> bytes = state.range(1) != 0 ? BuildTree(shape, true, records) : plain;
  const std::string json = BuildJson(shape, records);
  // The document lives and dies inside the lambda, so its release is charged to the JSON side; the
  // tree's root is treated the same way below.
  const auto parse_json = [&] {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(walk ? WalkJson(document) : static_cast<double>(document.Size()));
  };
  const auto read_tree = [&] {
    const std::uint8_t* position = bytes.data();
    packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    benchmark::DoNotOptimize(walk ? WalkTree(root) : 0.0);
    benchmark::DoNotOptimize(root);
  };
  // Untimed, so that neither pays the process's first touch of fresh memory.
  parse_json();
  read_tree();
  double json_seconds = 0;
  double tree_seconds = 0;
  for (auto _ : state) {
    // One reading in the middle closes the JSON span and opens the tree's, so no time falls
    // between the two.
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
  // 12 ms of JSON against 4 ms of tree gives 3. The test avoids a division by zero when the clock
  // saw no time pass or no iteration ran.
  state.counters["speed_vs_json"] = tree_seconds > 0 ? json_seconds / tree_seconds : 0;
  state.counters["tree_bytes"] = static_cast<double>(bytes.size());
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
// Three shapes, with and without string table, with and without walk: twelve cases.
BENCHMARK(ReadTreeAgainstJson)
    ->ArgNames({"shape", "pool", "walk"})
    ->ArgsProduct({{kFlat, kPlain, kNested}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void DumpTree(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = BuildTree(kFlat, false);
  const std::uint8_t* position = bytes.data();
  // Read once before the loop, so only the dump is timed.
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  for (auto _ : state) {
    // A new stream for each iteration keeps the text from piling up. str() copies the text, and
    // that copy is part of the time.
    std::ostringstream text;
    root.dump(text);
    benchmark::DoNotOptimize(text.str().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DumpTree)->Unit(benchmark::kMillisecond);

void WriteTree(benchmark::State& state) {
  // Times the whole of BuildTree, including the formatting of names and the final finish().
  for (auto _ : state) benchmark::DoNotOptimize(BuildTree(kFlat, false));
  // Counts the limit instead of the finished size, so the rate leaves out the last record's
  // overshoot.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTreeBytes));
}
BENCHMARK(WriteTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
