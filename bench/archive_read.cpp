// Reading every file of a 64 MiB archive through the whole-file loader, beside a plain zlib
// raw inflate of the same packed bytes: the ratio of the two is the cost of the lookup, the
// chunked reads and the locking.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/pak_writer.h"

namespace {

constexpr size_t kArchiveBytes = 64u << 20;

// xorshift32: the same bytes on every machine.
class Generator {
 public:
  // The state must never be 0, which the shifts and xors would keep at 0 for ever; from a nonzero
  // seed they cannot reach it.
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Answers 0 to n - 1; n must not be 0.
  uint32_t below(uint32_t n) { return next() % n; }

 private:
  uint32_t state_ = 0x2545F491;
};

// Text, table-like records and a little noise, roughly as game data mixes them.
std::string MakeFile(Generator& gen, size_t size) {
  static const char* const kWords[] = {"sword", "shield", "potion", "dungeon", "floor", "turn",
                                       "attack", "magic", "ally", "enemy", "gold", "level"};
  std::string out;
  out.reserve(size);
  // Drawn once per file, so a file is of one kind throughout: 0 to 4 gives text, 5 to 8 records, 9
  // noise.
  const uint32_t kind = gen.below(10);
  while (out.size() < size) {
    if (kind < 5) {
      out += kWords[gen.below(12)];
      out += gen.below(8) == 0 ? '\n' : ' ';
    } else if (kind < 9) {
      // A braced list is evaluated left to right, which keeps the three draws in a fixed order.
      // The last field is 0, 65536, 131072 or 196608.
      const uint32_t record[4] = {gen.below(100), gen.below(1000), 7, gen.below(4) * 0x10000};
      out.append(reinterpret_cast<const char*>(record), sizeof record);
    } else {
      const uint32_t noise = gen.next();
      out.append(reinterpret_cast<const char*>(&noise), 4);
    }
  }
  // The loop stops at or past the size, since it appends whole words or records; the excess is cut
  // here.
  out.resize(size);
  return out;
}

// The packed pointer leads into the fixture's image and is valid only while that image stays
// unchanged.
struct PackedFile {
  std::wstring path;
  const uint8_t* packed;
  uint32_t packed_size;
  uint32_t size;
};

// The archive, mounted, and where each file's packed bytes lie in its image.
class ArchiveFixture {
 public:
  ArchiveFixture() {
    // mkdtemp overwrites the six X characters in place, so the string must be writable and is kept
    // only after the call.
    std::string folder = (std::filesystem::temp_directory_path() / "marrowen-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    folder_ = folder;

    Generator gen;
    std::vector<PakSourceItem> items;
    size_t total = 0;
    for (int i = 0; total < kArchiveBytes; ++i) {
      size_t size = 4096u << gen.below(10);  // 4 KiB .. 2 MiB
      // Trimming the last file makes the total land exactly on the archive size, which ends the
      // loop.
      if (size > kArchiveBytes - total) size = kArchiveBytes - total;
      total += size;
      items.push_back({L"bench\\dir" + std::to_wstring(i % 16) + L"\\file" + std::to_wstring(i) + L".dat",
                       MakeFile(gen, size), 133000000000000000ull, false});
    }
    raw_bytes_ = total;
    // The image stays in memory after it is written to disk, so that the plain inflate can read
    // the packed bytes without the file layer.
    if (!BuildPakImage(items, PakNameEncoding::utf8, image_)) std::abort();
    const std::string path = folder + "/bench.pak";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // archive is mounted.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));

    SetProgramFolder(platform::codepage::utf8_to_wide(folder));
    const std::wstring wide_path = platform::codepage::utf8_to_wide(path);
    if (!MountArchive(wide_path.c_str(), nullptr)) std::abort();

    PakFile archive;
    if (!archive.open(wide_path.c_str())) std::abort();
    // The packed index size is read from byte 32 of the image, and the file data starts after 40
    // bytes and that index: an index of 1000 bytes puts it at 1040. Entry offsets count from
    // there.
    uint32_t packed_index_size;
    std::memcpy(&packed_index_size, image_.data() + 32, 4);
    const uint8_t* data_area = image_.data() + 40 + packed_index_size;
    archive.walk([&](const std::wstring& path, const PakEntry& entry) {
      if (entry.is_directory()) return true;
      // The casts to 32 bits lose nothing for the raw sizes, which are at most 2 MiB.
      files_.push_back({path, data_area + entry.offset, static_cast<uint32_t>(entry.packed_size),
                        static_cast<uint32_t>(entry.size)});
      largest_ = std::max(largest_, files_.back().size);
      return true;
    });
    // The packed figure is the whole image, its index included.
    std::fprintf(stderr, "archive: %zu files, %zu bytes raw, %zu bytes packed\n", files_.size(),
                 raw_bytes_, image_.size());
  }
  ~ArchiveFixture() {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which would end the
    // program if it left a destructor.
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::vector<PackedFile>& files() const { return files_; }
  size_t raw_bytes() const { return raw_bytes_; }
  uint32_t largest() const { return largest_; }

 private:
  std::filesystem::path folder_;
  // Must not be resized once the file list is filled, because that list points into it.
  std::vector<uint8_t> image_;
  std::vector<PackedFile> files_;
  size_t raw_bytes_ = 0;
  uint32_t largest_ = 0;
};

// Built on the first call and shared by the three benchmarks, each of which calls it before its
// timed loop, so the set-up is not measured. The folder is removed when the static is destroyed at
// program exit.
ArchiveFixture& Fixture() {
  static ArchiveFixture fixture;
  return fixture;
}

void BM_LoadWholeFile(benchmark::State& state) {
  const ArchiveFixture& fixture = Fixture();
  for (auto _ : state) {
    for (const PackedFile& file : fixture.files()) {
      uint32_t size = 0;
      void* block = LoadWholeFile(file.path.c_str(), &size, 0);
      if (!block || size != file.size) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(block);
      // Freeing null does nothing, so a failed read may pass through here.
      std::free(block);
    }
  }
  // All three benchmarks report raw bytes, not packed ones, so their rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.raw_bytes()));
}

void BM_ReadArchiveFileIntoBuffer(benchmark::State& state) {
  const ArchiveFixture& fixture = Fixture();
  // One buffer, sized for the largest file and allocated before the loop, keeps allocation for the
  // output out of this measurement.
  std::vector<uint8_t> buffer(fixture.largest());
  for (auto _ : state) {
    for (const PackedFile& file : fixture.files()) {
      uint32_t size = 0;
      if (!ReadArchiveFile(file.path.c_str(), buffer.data(), file.size, &size))
        state.SkipWithError("read failed");
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.raw_bytes()));
}

void BM_PlainRawInflate(benchmark::State& state) {
  const ArchiveFixture& fixture = Fixture();
  std::vector<uint8_t> buffer(fixture.largest());
  for (auto _ : state) {
    for (const PackedFile& file : fixture.files()) {
      z_stream stream{};
      // Negative window bits select raw deflate data, with no zlib header or checksum, and a 32
      // KiB window.
      inflateInit2(&stream, -15);
      stream.next_in = const_cast<Bytef*>(file.packed);
      stream.avail_in = file.packed_size;
      stream.next_out = buffer.data();
      // The output space is the exact raw size, so a single call with Z_FINISH can reach the end
      // of the stream; a file that unpacks to more fails the test below.
      stream.avail_out = file.size;
      if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
      inflateEnd(&stream);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.raw_bytes()));
}

BENCHMARK(BM_LoadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchiveFileIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRawInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
