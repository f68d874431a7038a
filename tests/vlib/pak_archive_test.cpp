/*
 * Checks pak archives from both ends: images are packed by the real writer or assembled byte by
 * byte, saved in a temporary program folder, then read back. Most tests go through the fixture,
 * which mounts an archive into the process-wide tree and queries it with searches, whole reads and
 * the file loader; some open the saved file with the standalone reader instead. Because mounts add
 * to shared state, folder names and the order of steps inside a test matter. The hand-made images
 * supply damage the writer would not produce, and the last tests check wildcard matching and case
 * folding without an archive.
 */
#include "vlib/files/pak_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_writer.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/zf_container.h"

// The directory tree is process-wide and only grows, so every test works below a top-level
// folder of its own.

namespace {

namespace cp = platform::codepage;

// Blocks from the packer and the whole-file loader belong to the caller and are released with
// free, so the default deleter of unique_ptr, which uses delete, would be wrong for them.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<char, FreeBlock>;

// Only the order of the two values matters to the tests: kNewer is larger by 10000000, and the
// larger time wins when two archives hold the same path.
constexpr uint64_t kOlder = 133000000000000000ull;
constexpr uint64_t kNewer = 133000000010000000ull;

// The final false marks a file; folders are given as a literal item with true. Items made without
// a time all get kOlder, so two of them with the same path count as equally old.
PakSourceItem File(const std::wstring& path, const std::string& data, uint64_t time = kOlder) {
  return {path, data, time, false};
}

// A xorshift generator, so the same seed gives the same bytes in every run and a failure can be
// repeated. The seed must not be zero: zero shifted and xored stays zero, and the result would be
// a run of zero bytes that packs to almost nothing.
std::string Noise(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. After a failed build the caller goes on with whatever the image holds, and the
// test is already marked as failed.
std::string Build(const std::vector<PakSourceItem>& items,
                  PakNameEncoding encoding = PakNameEncoding::utf8) {
  std::vector<uint8_t> image;
  EXPECT_TRUE(BuildPakImage(items, encoding, image));
  return std::string(image.begin(), image.end());
}

// The packer puts a header of kZipHeaderSize bytes before its stream, while archives hold the bare
// deflate data, so the header is cut off. The copy is made before the block is freed.
std::string RawDeflate(const std::string& bytes) {
  uint32_t size = 0;
  void* block = ByteToZip(bytes.data(), bytes.size(), -1, &size);
  std::string out(static_cast<const char*>(block) + kZipHeaderSize, size - kZipHeaderSize);
  std::free(block);
  return out;
}

// Writes the lowest byte first, whatever the byte order of the machine: Le(24, 4) gives 18 00 00
// 00 in hex. Higher bytes that do not fit the width are dropped, and the width may be at most 8,
// since a larger shift of a 64-bit value is undefined.
std::string Le(uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// One index entry: the 52-byte record and the name with its terminator.
std::string Entry(const std::string& name, uint64_t offset, uint64_t size, uint64_t packed,
                  uint32_t attributes, uint64_t time = kOlder) {
  // For a folder (attributes 0x10) the size field holds the number of direct children, whose
  // entries follow it in the index. The name is not padded, so "dmg" makes an entry of 52 + 3 + 1
  // = 56 bytes.
  return Le(offset, 8) + Le(size, 8) + Le(packed, 8) + Le(attributes, 4) + std::string(16, '\0') +
         Le(time, 8) + name + std::string(1, '\0');
}

// A whole archive around a raw index (names in UTF-8); the sizes in the index information and
// the packed index itself can be overridden (-1 and "": the true ones).
std::string Image(const std::string& index, uint32_t root_count, const std::string& data,
                  int64_t index_size = -1, int64_t packed_size = -1, std::string packed = "") {
  if (packed.empty()) packed = RawDeflate(index);
  // The true sizes are filled in only where the caller gave none, so a test can falsify one field
  // and leave the rest of the image consistent.
  if (index_size < 0) index_size = static_cast<int64_t>(index.size());
  if (packed_size < 0) packed_size = static_cast<int64_t>(packed.size());
  // The literal "PAK" is taken with its terminator to make four bytes. The 16 at offset 4 points
  // to the index information, whose first field, 24, is counted from there: 16 + 24 = 40 is where
  // the packed index starts. The 1 at offset 8 selects UTF-8 names, and the root count, index size
  // and packed size lie at 24, 28 and 32. Entry offsets count from the first byte after the packed
  // index, so offset 0 is the start of data.
  return std::string("PAK", 4) + Le(16, 2) + Le(0, 2) + Le(1, 2) + Le(0, 2) + Le(0, 4) +
         Le(24, 4) + Le(0, 4) + Le(root_count, 4) + Le(index_size, 4) + Le(packed_size, 4) +
         Le(0, 4) + packed + data;
}

// Reads in two calls: one without a buffer to learn the size, one to fetch the data. Failures come
// back as marker texts, so a plain comparison in a test also shows whether the lookup or the read
// went wrong.
std::string ReadArchived(const std::wstring& path) {
  uint32_t size = 0;
  if (!ReadArchiveFile(path.c_str(), nullptr, 0, &size)) return "<missing>";
  std::string out(size, '\0');
  uint32_t got = 0;
  if (!ReadArchiveFile(path.c_str(), out.data(), size, &got)) return "<unreadable>";
  out.resize(got);
  return out;
}

// The program folder is global, so it is set before each test and reset after it. The temporary
// folder is a member: it exists before SetUp runs and is removed only after TearDown has let go of
// its path.
class PakArchive : public testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(program_.path().wstring()); }
  void TearDown() override { SetProgramFolder(L""); }

  std::wstring Write(const std::string& name, const std::string& image) const {
    return cp::utf8_to_wide(program_.write(name, image).string());
  }
  // Without a ready event the index is merged before the call returns, which is why tests can look
  // files up on the very next line.
  bool Mount(const std::string& name, const std::string& image) const {
    return MountArchive(Write(name, image).c_str(), nullptr);
  }
  // The first call carries the pattern and starts the search; later calls pass null and continue
  // from the place kept in the record. The names are sorted so that expectations do not depend on
  // the order in which the tree yields them.
  std::vector<std::wstring> FindAll(const std::wstring& pattern) const {
    std::vector<std::wstring> names;
    ArchiveFindData record;
    for (bool found = FindArchiveFile(record, pattern.c_str()); found;
         found = FindArchiveFile(record, nullptr))
      names.push_back(record.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  test_support::TempFolder program_;
};

TEST_F(PakArchive, NewerLastWriteWinsWhateverTheMountOrder) {
  // Each round needs its own path and file names. The tree keeps what the first round merged, so a
  // shared path would already hold the newer entry before the second round began.
  for (bool newer_first : {false, true}) {
    SCOPED_TRACE(newer_first ? "newer mounted first" : "older mounted first");
    const std::wstring path = newer_first ? L"order_b\\same.txt" : L"order_a\\same.txt";
    const std::string older = Build({File(path, "older", kOlder)});
    const std::string newer = Build({File(path, "newer", kNewer)});
    const std::string tag = newer_first ? "b" : "a";
    ASSERT_TRUE(Mount(tag + "1.pak", newer_first ? newer : older));
    ASSERT_TRUE(Mount(tag + "2.pak", newer_first ? older : newer));
    EXPECT_EQ(ReadArchived(path), "newer");
    ArchiveFindData record;
    ASSERT_TRUE(FindArchiveFile(record, path.c_str()));
    EXPECT_EQ(record.last_write, kNewer);
  }
}

// Both items take the default time, so this is the tie: an entry replaces an existing one only
// when it is strictly newer.
TEST_F(PakArchive, EqualTimesKeepTheEntryMergedFirst) {
  ASSERT_TRUE(Mount("first.pak", Build({File(L"equal\\x.txt", "first")})));
  ASSERT_TRUE(Mount("second.pak", Build({File(L"equal\\x.txt", "second")})));
  EXPECT_EQ(ReadArchived(L"equal\\x.txt"), "first");
}

TEST_F(PakArchive, SameFolderInTwoArchivesShowsTheFilesOfBoth) {
  ASSERT_TRUE(Mount("one.pak", Build({File(L"shared\\sub\\one.txt", "1")})));
  ASSERT_TRUE(Mount("two.pak", Build({File(L"shared\\sub\\two.txt", "2")})));
  EXPECT_EQ(FindAll(L"shared\\sub\\*"), (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
  EXPECT_EQ(ReadArchived(L"shared\\sub\\one.txt"), "1");
  EXPECT_EQ(ReadArchived(L"shared\\sub\\two.txt"), "2");
}

TEST_F(PakArchive, LookupIgnoresCaseAndTheProgramFolderButNotForwardSlashes) {
  ASSERT_TRUE(Mount("lookup.pak", Build({File(L"Lookup\\BMP\\Title.png", "png"),
                                         File(L"Lookup\\ＡＢＣ\\Привет.txt", "wide")})));
  const std::wstring program = GetProgramFolder();
  // The accepted requests vary case, including full-width and Cyrillic letters, and may carry the
  // program folder or leading backslashes. A doubled backslash inside the path is refused, as are
  // forward slashes, a trailing backslash and a name without its extension.
  const struct {
    std::wstring request;
    bool found;
  } cases[] = {
      {L"lookup\\bmp\\title.png", true},
      {L"LOOKUP\\BMP\\TITLE.PNG", true},
      {program + L"lookup\\bmp\\title.png", true},
      {ArchiveLowerCase(program) + L"Lookup\\Bmp\\Title.png", true},
      {L"\\\\lookup\\bmp\\title.png", true},
      {L"lookup\\ａｂｃ\\привет.TXT", true},
      {L"lookup/bmp/title.png", false},
      {L"lookup\\bmp\\", false},
      {L"lookup\\bmp\\title", false},
      {L"lookup\\nothere\\title.png", false},
      {L"lookup\\\\bmp\\title.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cp::wide_to_utf8(c.request));
    ArchiveFindData record;
    EXPECT_EQ(FindArchiveFile(record, c.request.c_str()), c.found);
    // Found names come back in lower case although they were packed as "Title.png" and
    // "Привет.txt".
    if (c.found) {
      EXPECT_TRUE(record.name == L"title.png" || record.name == L"привет.txt");
    }
  }
  ArchiveFindData record;
  ASSERT_TRUE(FindArchiveFile(record, L"lookup\\bmp\\title.png"));
  EXPECT_EQ(record.name, L"title.png");
  EXPECT_EQ(record.size, 3u);
  EXPECT_EQ(record.last_write, kOlder);
}

TEST_F(PakArchive, WildcardSearchReturnsEachMatchOnceThenStops) {
  ASSERT_TRUE(Mount("wild.pak", Build({File(L"wild\\a.png", "a"), File(L"wild\\b.PNG", "b"),
                                       File(L"wild\\c.txt", "c"), File(L"wild\\readme", "r"),
                                       File(L"wild\\sub\\d.png", "d")})));
  // A pattern covers one folder level, so "*.png" does not reach sub\d.png, though "*.*" lists the
  // folder sub itself. "*.*" and "readme.*" also find the name without any dot, and a pattern
  // without wildcards yields its single match.
  const struct {
    const wchar_t* pattern;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"wild\\*.png", {L"a.png", L"b.png"}},
      {L"wild\\*.*", {L"a.png", L"b.png", L"c.txt", L"readme", L"sub"}},
      {L"wild\\readme.*", {L"readme"}},
      {L"wild\\?.txt", {L"c.txt"}},
      {L"wild\\*.gif", {}},
      {L"wild\\sub\\*", {L"d.png"}},
      {L"wild\\readme", {L"readme"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cp::wide_to_utf8(c.pattern));
    EXPECT_EQ(FindAll(c.pattern), c.names);
  }
  // A continued search that has run out stays out; one that never began finds nothing.
  ArchiveFindData record;
  EXPECT_FALSE(FindArchiveFile(record, nullptr));
  // Only c.txt fits, so the next call already runs out; the second one after it shows that the
  // search does not wrap around to the start.
  ASSERT_TRUE(FindArchiveFile(record, L"wild\\c.*"));
  EXPECT_FALSE(FindArchiveFile(record, nullptr));
  EXPECT_FALSE(FindArchiveFile(record, nullptr));
}

TEST_F(PakArchive, ReadDeliversExactlyTheRequestedBytesAcrossChunks) {
  // Noise does not shrink, so its packed data spans several 64 KB reads.
  const std::string big = Noise(300000, 7);
  ASSERT_TRUE(Mount("read.pak", Build({File(L"readsize\\big.bin", big),
                                       File(L"readsize\\empty.bin", "")})));
  uint32_t size = 0;
  // With a null buffer the limit of 10 is ignored and the full size of the entry is reported.
  ASSERT_TRUE(ReadArchiveFile(L"readsize\\big.bin", nullptr, 10, &size));
  EXPECT_EQ(size, big.size());
  // The limits cover a single byte, exactly one 64 KB chunk, an end in the middle of a chunk, the
  // exact size and more than there is. For 400000 the buffer has only 300008 bytes, so the read
  // must stop at the size of the entry, not at the limit it was given.
  for (uint32_t max : {1u, 65536u, 100001u, 300000u, 400000u}) {
    SCOPED_TRACE(max);
    std::string out(std::min<size_t>(max, big.size()) + 8, '#');
    uint32_t got = 0;
    ASSERT_TRUE(ReadArchiveFile(L"readsize\\big.bin", out.data(), max, &got));
    ASSERT_EQ(got, std::min<size_t>(max, big.size()));
    EXPECT_EQ(out.compare(0, got, big, 0, got), 0);
    EXPECT_EQ(out.substr(got), std::string(8, '#'));  // nothing written past the request
  }
  // Starts at 5 so that a zero afterwards proves the count was written. One byte of buffer is
  // enough despite the limit of 100, because an empty entry delivers nothing.
  uint32_t got = 5;
  char none = 0;
  EXPECT_TRUE(ReadArchiveFile(L"readsize\\empty.bin", &none, 100, &got));
  EXPECT_EQ(got, 0u);

  // Through the whole-file loader: four zero bytes follow the data.
  uint32_t loaded = 0;
  Block block(static_cast<char*>(LoadWholeFile(L"readsize\\big.bin", &loaded, 0)));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(loaded, big.size());
  EXPECT_EQ(std::memcmp(block.get(), big.data(), loaded), 0);
  EXPECT_EQ(std::memcmp(block.get() + loaded, "\0\0\0\0", 4), 0);
}

TEST_F(PakArchive, LooseFileBeatsTheArchivedOne) {
  ASSERT_TRUE(Mount("loose.pak", Build({File(L"loose\\a.txt", "archived"),
                                        File(L"loose\\b.txt", "archived b")})));
  // Both names are in the archive but only a.txt also exists below the program folder, so the
  // second load shows that the loader falls back to the archive for each file separately.
  program_.write("loose/a.txt", "on disk");
  uint32_t size = 0;
  Block a(static_cast<char*>(LoadWholeFile(L"loose\\a.txt", &size, 0)));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a.get(), size), "on disk");
  Block b(static_cast<char*>(LoadWholeFile(L"loose\\b.txt", &size, 0)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(b.get(), size), "archived b");
}

// Resources are looked up every frame: once warm, a lookup allocates nothing, and yet each one
// sees the disk as it is at that moment.
TEST_F(PakArchive, AWarmLookupAllocatesNothingAndSeesTheDiskAsItIsNow) {
  ASSERT_TRUE(Mount("warm.pak", Build({File(L"bmp\\warm_lookup_digit.png", "digit"),
                                       File(L"warmlookup\\voice\\hello.ogg", "archived")})));
  program_.write("warmlookup/Loose/Face.png", "face");
  const struct {
    const char* path;
    bool found;
    // Stays 1 for files found nowhere, so it tells an archived file from a loose one only when the
    // lookup succeeded.
    int in_archive;
  } cases[] = {
      {"warmlookup\\voice\\hello.ogg", true, 1},
      {"warmlookup\\loose\\FACE.png", true, 0},
      {"warmlookup\\voice\\absent.ogg", false, 1},
      {"warmlookup\\nothere\\absent.ogg", false, 1},
  };
  for (const auto& c : cases) {
    int in_archive = -1;
    // The uncounted first lookup may allocate whatever is kept for later ones; the same request is
    // then repeated with the counter running.
    FindFileInfo(c.path, nullptr, &in_archive);
    const test_support::AllocationCount count;
    EXPECT_EQ(FindFileInfo(c.path, nullptr, &in_archive), c.found) << c.path;
    EXPECT_EQ(count.count(), 0) << c.path;
    EXPECT_EQ(in_archive, c.in_archive) << c.path;
  }

  // The picture kind looks for its first extension before it settles on the second.
  for (int i = 0; i < 8; ++i) GetResourcePathA(17, "warm_lookup_digit");  // every rotating buffer made
  {
    const test_support::AllocationCount count;
    const std::string_view digit = GetResourcePathA(17, "warm_lookup_digit");
    EXPECT_EQ(count.count(), 0);
    EXPECT_TRUE(digit.ends_with("bmp\\warm_lookup_digit.png")) << digit;
  }
  // Returns a string, which allocates, so the counted load further down calls the loader directly.
  // The block it gets there is released with free, and the expected count is still zero: the
  // counter does not take in that block.
  const auto load = [](const wchar_t* path) {
    uint32_t size = 0;
    Block block(static_cast<char*>(LoadWholeFile(path, &size, 0)));
    return block ? std::string(block.get(), size) : std::string("<missing>");
  };
  load(L"warmlookup\\voice\\hello.ogg");
  {
    const test_support::AllocationCount count;
    const Block block(static_cast<char*>(LoadWholeFile(L"warmlookup\\voice\\hello.ogg", nullptr, 0)));
    EXPECT_EQ(count.count(), 0);
    EXPECT_NE(block, nullptr);
  }

  // Files that come and go on disk are seen at once; a loose file beats the archived one.
  EXPECT_TRUE(std::string_view(GetResourcePathA(17, "warm_lookup_late")).ends_with(".jpg"));
  // The lookup just before found no file and settled on .jpg. That answer must not be remembered,
  // or the .png written here would go unseen.
  program_.write("bmp/warm_lookup_late.png", "late");
  EXPECT_TRUE(std::string_view(GetResourcePathA(17, "warm_lookup_late")).ends_with(".png"));
  EXPECT_EQ(load(L"warmlookup\\voice\\hello.ogg"), "archived");
  program_.write("warmlookup/voice/hello.ogg", "on disk");
  int in_archive = -1;
  EXPECT_TRUE(FindFileInfo("warmlookup\\voice\\hello.ogg", nullptr, &in_archive));
  EXPECT_EQ(in_archive, 0);
  EXPECT_EQ(load(L"warmlookup\\voice\\hello.ogg"), "on disk");
  // The same name was found on disk earlier in this test, so a remembered hit would show up here
  // as a file that no longer exists.
  std::filesystem::remove(program_.path() / "warmlookup/Loose/Face.png");
  EXPECT_FALSE(FindFileInfo("warmlookup\\loose\\FACE.png", nullptr, nullptr));
}

// A record used for a new lookup starts a new search; a copy made before keeps its own place.
TEST_F(PakArchive, ARecordUsedAgainStartsOverWhileItsCopyGoesOn) {
  ASSERT_TRUE(Mount("again.pak", Build({File(L"again\\a.png", "a"), File(L"again\\b.png", "b"),
                                        File(L"again\\c.txt", "c")})));
  ArchiveFindData record;
  ASSERT_TRUE(FindArchiveFile(record, L"again\\*.png"));
  // Copied after the first match, so the copy's place lies behind one of the two png files.
  const ArchiveFindData copy = record;
  ASSERT_TRUE(FindArchiveFile(record, L"again\\c.txt"));
  EXPECT_EQ(record.name, L"c.txt");
  EXPECT_FALSE(FindArchiveFile(record, nullptr));
  ArchiveFindData going_on = copy;
  // Seeded with the match the copy already holds, because continuing moves straight to the next
  // one; without the seed the set would lack a name.
  std::set<std::wstring> names{going_on.name};
  while (FindArchiveFile(going_on, nullptr)) names.insert(going_on.name);
  EXPECT_EQ(names, (std::set<std::wstring>{L"a.png", L"b.png"}));
}

TEST_F(PakArchive, NamesDecodeInTheCodePageOfTheVersion) {
  // In code page 932 the character 表 is the bytes 95 5C, and 5C alone is a backslash. Code that
  // looked for separators in the undecoded bytes would split this name. The second file covers
  // half-width katakana, which take one byte each there.
  const std::vector<PakSourceItem> items = {File(L"names\\日本語\\表.txt", "cp"),
                                            File(L"names\\ｶﾀｶﾅ.txt", "half")};
  for (PakNameEncoding encoding : {PakNameEncoding::utf8, PakNameEncoding::cp932}) {
    const bool utf8 = encoding == PakNameEncoding::utf8;
    SCOPED_TRACE(utf8 ? "utf-8" : "cp932");
    const std::string image = Build(items, encoding);
    EXPECT_EQ(image[8], utf8 ? 1 : 0);  // version_minor
    const std::wstring folder = utf8 ? L"names8" : L"names932";
    std::vector<PakSourceItem> renamed = items;
    // Replaces the five letters of "names", giving names8\... and names932\... for the two rounds.
    // With one common folder the second round would be answered by the entries of the first, which
    // have the same time and stay in place.
    for (PakSourceItem& item : renamed) item.path.replace(0, 5, folder);
    ASSERT_TRUE(Mount(utf8 ? "n8.pak" : "n932.pak", Build(renamed, encoding)));
    EXPECT_EQ(ReadArchived(folder + L"\\日本語\\表.txt"), "cp");
    EXPECT_EQ(ReadArchived(folder + L"\\ｶﾀｶﾅ.TXT"), "half");
  }
}

TEST_F(PakArchive, StandaloneReaderListsAndReadsWhatTheWriterPacked) {
  // Given neither in name order nor with an entry for Dir or Inner: the writer has to sort the
  // items and add the parent folders itself.
  std::vector<PakSourceItem> items = {File(L"top.txt", "top", kNewer),
                                      File(L"Dir\\Inner\\deep.bin", Noise(70000, 3)),
                                      {L"Empty", "", kOlder, true}};
  for (PakNameEncoding encoding : {PakNameEncoding::utf8, PakNameEncoding::cp932}) {
    const std::wstring path = Write("standalone.pak", Build(items, encoding));
    // Declared inside the loop, so the reader of one round is destroyed before the next round
    // writes a file of the same name.
    PakFile archive;
    ASSERT_TRUE(archive.open(path.c_str()));
    std::vector<std::wstring> paths;
    archive.walk([&](const std::wstring& path, const PakEntry&) {
      paths.push_back(path);
      return true;
    });
    // Depth first, children in name order, stored names keep their case.
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"Dir", L"Dir\\Inner", L"Dir\\Inner\\deep.bin",
                                                L"Empty", L"top.txt"}));
    // The items lie in the order of the walk: 0 is Dir, 1 Dir\Inner, 2 deep.bin, 3 Empty and 4
    // top.txt.
    const PakFile::Item& deep = archive.items()[2];
    std::vector<uint8_t> data;
    ASSERT_TRUE(archive.read(deep.entry, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), items[1].data);
    EXPECT_EQ(archive.items()[4].entry.last_write, kNewer);
    EXPECT_TRUE(archive.items()[3].entry.is_directory());
    EXPECT_EQ(archive.items()[3].entry.size, 0u);
    // Counts direct children only: Dir holds Inner, and deep.bin one level further down is not
    // included.
    EXPECT_EQ(archive.items()[0].entry.size, 1u);  // one child
  }
}

TEST_F(PakArchive, StandaloneReaderStreamsAnEntryInPiecesAndFailsOnDamage) {
  // Much larger than one piece, and packed well, so the inflater holds output back between inputs.
  std::string big = Noise(200000, 5) + std::string(3 << 20, 'z') + Noise(70001, 6);
  PakFile archive;
  ASSERT_TRUE(archive.open(Write("stream.pak", Build({File(L"big.bin", big)})).c_str()));
  std::string streamed;
  size_t largest = 0;
  ASSERT_TRUE(archive.read_stream(archive.items()[0].entry, [&](const uint8_t* data, size_t size) {
    streamed.append(reinterpret_cast<const char*>(data), size);
    largest = std::max(largest, size);
    return true;
  }));
  // Compares with == inside EXPECT_TRUE so that a failure prints the two lengths and not megabytes
  // of data.
  EXPECT_TRUE(streamed == big) << streamed.size() << " of " << big.size() << " bytes";
  EXPECT_LE(largest, size_t{64} << 10);
  // A sink that refuses ends the read.
  int pieces = 0;
  // The sink accepts the first piece and refuses the second, so a count of exactly 2 shows it is
  // not called again after refusing.
  EXPECT_FALSE(archive.read_stream(archive.items()[0].entry, [&](const uint8_t*, size_t) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);

  // An entry whose packed data ends before its size is damaged.
  const std::string packed = RawDeflate("short");
  PakFile damaged;
  // Opening succeeds because the packed range lies within the file. That five bytes come out where
  // 500 are promised shows only when the data is inflated.
  ASSERT_TRUE(damaged.open(Write("damaged.pak", Image(Entry("x.bin", 0, 500, packed.size(), 0x80), 1, packed)).c_str()));
  EXPECT_FALSE(damaged.read_stream(damaged.items()[0].entry, [](const uint8_t*, size_t) { return true; }));
}

TEST_F(PakArchive, WriterLeavesReservedFieldsZero) {
  // The offsets are those of the header built in Image above. The name r\x.txt gives two items,
  // the folder first, so the file is item 1.
  const std::string image = Build({File(L"r\\x.txt", "x", kNewer)});
  EXPECT_EQ(image.substr(0, 4), std::string("PAK", 4));
  EXPECT_EQ(image.substr(6, 2), std::string(2, '\0'));
  EXPECT_EQ(image.substr(10, 6), std::string(6, '\0'));        // version_major, reserved
  EXPECT_EQ(image.substr(16, 4), Le(24, 4));                   // index_offset
  EXPECT_EQ(image.substr(20, 4), std::string(4, '\0'));
  EXPECT_EQ(image.substr(36, 4), std::string(4, '\0'));
  PakFile archive;
  ASSERT_TRUE(archive.open(Write("reserved.pak", image).c_str()));
  ASSERT_EQ(archive.items().size(), 2u);
  EXPECT_EQ(archive.items()[1].entry.last_write, kNewer);
}

TEST_F(PakArchive, WriterRefusesNamesTheArchiveCannotHold) {
  // Twins that differ only in case are refused because lookups ignore case and could reach only
  // one of them. The last name is refused for its encoding: the character has no code in code page
  // 932, though UTF-8 could hold it.
  const struct {
    const char* label;
    std::vector<PakSourceItem> items;
    PakNameEncoding encoding;
  } cases[] = {
      {"case twins", {File(L"a\\Name.txt", "1"), File(L"a\\name.TXT", "2")}, PakNameEncoding::utf8},
      {"dot dot", {File(L"a\\..\\x.txt", "1")}, PakNameEncoding::utf8},
      {"empty part", {File(L"a\\\\x.txt", "1")}, PakNameEncoding::utf8},
      {"file and folder", {File(L"a\\x", "1"), File(L"a\\x\\y", "2")}, PakNameEncoding::utf8},
      {"given twice", {File(L"a\\x", "1"), File(L"a\\x", "2")}, PakNameEncoding::utf8},
      {"not in cp932", {File(L"a\\\U0001F600.txt", "1")}, PakNameEncoding::cp932},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> image;
    // Only one capture may be active at a time, so it has to be closed in the same round. The
    // check in between is an EXPECT for that reason: an ASSERT would leave the test with the
    // capture still open.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BuildPakImage(c.items, c.encoding, image));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("BuildPakImage:"), std::string::npos);
  }
}

// Valid pieces for the damaged archives below: one folder "dmg" holding "f.txt".
const std::string kFileData = RawDeflate("damage");
// The default size 6 is the length of "damage" and goes with kFileData; a test that passes other
// data has to pass its size too.
std::string FileEntry(const std::string& name, uint64_t offset = 0, uint64_t size = 6,
                      uint64_t packed = kFileData.size()) {
  return Entry(name, offset, size, packed, 0x80);
}
// The folder announces one child and the file follows it directly. The index is 56 bytes for "dmg"
// plus 52 + 5 + 1 = 58 for "f.txt", 114 in all; the false sizes and cuts in the damage cases are
// chosen around these numbers.
std::string GoodIndex() { return Entry("dmg", 0, 1, 0, 0x10) + FileEntry("f.txt"); }

TEST_F(PakArchive, DamagedArchivesAreRefusedCleanly) {
  std::string deep;
  // Each folder announces one child, the next entry, so the chain is 300 levels deep while all its
  // counts and sizes are correct. Only a limit on depth can refuse it.
  for (int i = 0; i < 300; ++i) deep += Entry("d", 0, 1, 0, 0x10);
  deep += Entry("f", 0, 0, 0, 0x80);
  const std::string good = Image(GoodIndex(), 1, kFileData);
  // Overwrites as many bytes as it is given and inserts none, so the fields behind the damaged one
  // keep their offsets.
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string image = good;
    image.replace(at, bytes.size(), bytes);
    return image;
  };
  // The true index has 114 bytes, so 200 is too large, 60 too small, and a cut at 70 ends 14 bytes
  // into the second record. Cutting a lone "dmg" entry at 55 removes just its terminator. The
  // sizes "no stream can reach" rely on deflate expanding at most about 1032 to 1: some hundred
  // packed bytes cannot yield 0x7FFFFFFF or 2^40 bytes, so they can be refused before memory is
  // set aside. The packed size of 2^62 tests the range check with a very large number.
  const struct {
    const char* label;
    std::string image;
  } cases[] = {
      {"empty file", ""},
      {"header cut short", good.substr(0, 10)},
      {"wrong magic", patched(0, "PAC")},
      {"version_major 1", patched(10, Le(1, 2))},
      {"index information past the end", patched(4, Le(60000, 2))},
      {"packed index past the end", Image(GoodIndex(), 1, kFileData, -1, 100000)},
      {"index_size larger than the index", Image(GoodIndex(), 1, kFileData, 200)},
      {"index_size smaller than the index", Image(GoodIndex(), 1, kFileData, 60)},
      {"index_size no stream can reach", Image(GoodIndex(), 1, kFileData, 0x7FFFFFFF)},
      {"index not deflate", Image(GoodIndex(), 1, kFileData, -1, -1, std::string(40, '\xFF'))},
      {"index cut inside an entry", Image(GoodIndex().substr(0, 70), 1, kFileData)},
      {"root count past the index", Image(GoodIndex(), 3, kFileData)},
      {"name without terminator", Image(Entry("dmg", 0, 0, 0, 0x80).substr(0, 55), 1, kFileData)},
      {"child count past the index",
       Image(Entry("dmg", 0, 5000000, 0, 0x10) + FileEntry("f.txt"), 1, kFileData)},
      {"data offset past the file",
       Image(Entry("dmg", 0, 1, 0, 0x10) + FileEntry("f.txt", 1000), 1, kFileData)},
      {"packed size past the file",
       Image(Entry("dmg", 0, 1, 0, 0x10) + FileEntry("f.txt", 0, 6, 1ull << 62), 1, kFileData)},
      {"size no stream can reach",
       Image(Entry("dmg", 0, 1, 0, 0x10) + FileEntry("f.txt", 0, 1ull << 40), 1, kFileData)},
      {"folders nested too deep", Image(deep, 1, "")},
      {"name not UTF-8", Image(Entry("dmg", 0, 1, 0, 0x10) + FileEntry("\xFF\xFE"), 1, kFileData)},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t before = MountedArchiveCount();
    testing::internal::CaptureStderr();
    // The result is stored and checked only after the capture has been closed, so that the log can
    // be examined along with it.
    const bool mounted = Mount("damaged" + std::to_string(number++) + ".pak", c.image);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mounted);
    EXPECT_EQ(MountedArchiveCount(), before);  // nothing that cannot be indexed stays listed
    EXPECT_NE(log.find("MountArchive:"), std::string::npos) << log;
    ArchiveFindData record;
    EXPECT_FALSE(FindArchiveFile(record, L"dmg\\*"));
  }
  // The same pieces undamaged do mount, so the cases above fail for their damage alone.
  ASSERT_TRUE(Mount("undamaged.pak", good));
  EXPECT_EQ(ReadArchived(L"dmg\\f.txt"), "damage");
}

TEST_F(PakArchive, FailedMountStillSetsItsReadyEvent) {
  // The event starts unset, so finding it set afterwards is the work of the failed mount. Whoever
  // waits for an archive would otherwise hang on one that was refused.
  platform::sync::Event refused(true, false);
  EXPECT_FALSE(MountArchive(Write("v1.pak", Image(GoodIndex(), 1, kFileData).replace(10, 2, Le(1, 2))).c_str(),
                            &refused));
  EXPECT_TRUE(refused.is_set());
  platform::sync::Event missing(true, false);
  EXPECT_FALSE(MountArchive((program_.path() / "absent.pak").wstring().c_str(), &missing));
  EXPECT_TRUE(missing.is_set());

  platform::sync::Event ready(true, false);
  // With an event the call can return while the index is still being read, so true means only that
  // the work has started. The file may be looked up once the wait has ended.
  ASSERT_TRUE(MountArchive(Write("evented.pak", Build({File(L"evented\\x", "x")})).c_str(), &ready));
  ASSERT_TRUE(ready.wait(10000));
  EXPECT_EQ(ReadArchived(L"evented\\x"), "x");
}

TEST_F(PakArchive, ArchiveWhoseNamesDoNotDecodeLeavesTheListAlsoWhenIndexedInTheBackground) {
  const size_t before = MountedArchiveCount();
  platform::sync::Event ready(true, false);
  // The capture stays open until the event is set, because the complaint about the names is
  // written by the index thread after MountArchive has returned.
  testing::internal::CaptureStderr();
  const bool started = MountArchive(
      Write("undecodable.pak", Image(Entry("bad", 0, 1, 0, 0x10) + FileEntry("\xFF\xFE"), 1, kFileData)).c_str(),
      &ready);
  ASSERT_TRUE(ready.wait(10000));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(started);  // the index thread reports through the log, as for any archive
  // Read directly after the wait, so the archive must have left the list before its event is set;
  // the other order would make this count unreliable.
  EXPECT_EQ(MountedArchiveCount(), before);
  ArchiveFindData record;
  EXPECT_FALSE(FindArchiveFile(record, L"bad\\*"));
  // Later archives still mount and read.
  ASSERT_TRUE(Mount("after.pak", Build({File(L"after\\x", "x")})));
  EXPECT_EQ(MountedArchiveCount(), before + 1);
  EXPECT_EQ(ReadArchived(L"after\\x"), "x");
}

TEST_F(PakArchive, DamagedFileDataFailsTheReadInsteadOfReturningGarbage) {
  const std::string text(5000, 'q');
  const std::string packed = RawDeflate(text);
  std::string corrupt = packed;
  // The low three bits of the first byte are the header of the first deflate block. 0x07 is binary
  // 111: the last block, of type 3, which the format reserves, so inflating fails at once.
  corrupt[0] = static_cast<char>(0x07);  // a reserved block type
  const struct {
    const char* label;
    std::string data;
    uint64_t size;
  } cases[] = {
      {"not deflate", corrupt, text.size()},
      {"stream ends before the size", packed, text.size() + 100},
      {"data cut short", packed.substr(0, packed.size() / 2), text.size()},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "bad" + std::to_string(number);
    // The packed size is that of the data really stored, even when it was cut, so every range in
    // the index is valid and the mount succeeds. The damage comes to light only on reading, the
    // second case by promising 5100 bytes where the stream yields 5000.
    const std::string index = Entry("baddata", 0, 1, 0, 0x10) + Entry(name, 0, c.size, c.data.size(), 0x80);
    ASSERT_TRUE(Mount(name + ".pak", Image(index, 1, c.data)));
    const std::wstring path = L"baddata\\" + cp::utf8_to_wide(name);
    std::string out(c.size, '\0');
    uint32_t got = 0;
    // A failed read has to be reported by both routes: the direct read returns false and the
    // loader hands out no block, not a partly filled one.
    EXPECT_FALSE(ReadArchiveFile(path.c_str(), out.data(), static_cast<uint32_t>(c.size), &got));
    uint32_t size = 0;
    EXPECT_EQ(LoadWholeFile(path.c_str(), &size, 0), nullptr);
    ++number;
  }
}

TEST_F(PakArchive, LookupsDuringAMergeSeeAllOrNothingOfTheArchive) {
  // Enough entries for the merge to take some time, so that the searches below have a chance to
  // overlap it. The files are empty because only the index matters here.
  constexpr int kFiles = 20000;
  std::vector<PakSourceItem> items;
  for (int i = 0; i < kFiles; ++i) items.push_back(File(L"conc\\f" + std::to_wstring(i), ""));
  const std::wstring path = Write("conc.pak", Build(items));

  // A search begun on the older tree keeps walking it safely while the new one is published.
  ASSERT_TRUE(Mount("conc_before.pak", Build({File(L"conc_old\\a", ""), File(L"conc_old\\b", "")})));
  ArchiveFindData old_search;
  ASSERT_TRUE(FindArchiveFile(old_search, L"conc_old\\*"));

  platform::sync::Event ready(true, false);
  ASSERT_TRUE(MountArchive(path.c_str(), &ready));
  // Holds the different result sizes seen while the index thread works. Anything between 0 and
  // 20000 would mean that a search had seen a half-merged folder.
  std::set<size_t> counts;
  while (!ready.is_set()) counts.insert(FindAll(L"conc\\*").size());
  // Searches once more after the event, since the loop may end, or not run at all, before any
  // search has seen the finished folder. This guarantees that the largest count is the full one.
  counts.insert(FindAll(L"conc\\*").size());
  for (size_t count : counts) EXPECT_TRUE(count == 0 || count == kFiles) << count;
  EXPECT_EQ(*counts.rbegin(), static_cast<size_t>(kFiles));
  // The first of the two old names was returned before the big merge; the second must still
  // follow, and then the end, although a new tree has been published in between.
  EXPECT_TRUE(FindArchiveFile(old_search, nullptr));
  EXPECT_FALSE(FindArchiveFile(old_search, nullptr));
}

TEST_F(PakArchive, ConcurrentReadsOfOneArchiveNeverMixTheirData) {
  const std::string a = Noise(150000, 11), b = Noise(150000, 12);
  ASSERT_TRUE(Mount("parallel.pak", Build({File(L"parallel\\a", a), File(L"parallel\\b", b)})));
  // Each thread counts waiting down and spins until it reaches zero, so neither starts reading
  // before the other is running and their reads overlap.
  std::atomic<int> failures{0}, waiting{2};
  auto reader = [&](const wchar_t* path, const std::string& expected) {
    for (--waiting; waiting > 0;) std::this_thread::yield();
    for (int i = 0; i < 100; ++i)
      if (ReadArchived(path) != expected) ++failures;
  };
  // std::thread copies its arguments, so cref passes the expected data by reference. Both threads
  // are joined before the strings go out of scope.
  std::thread first(reader, L"parallel\\a", std::cref(a));
  std::thread second(reader, L"parallel\\b", std::cref(b));
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
}

TEST_F(PakArchive, MountArchivesMountsEveryMatchWithItsOwnReadyEvent) {
  program_.write("mnt/one.pak", Build({File(L"mnt\\one.txt", "1")}));
  // The upper-case extension has to match *.pak as well, while other.dat must not, which is why
  // exactly two new events are expected.
  program_.write("mnt/two.PAK", Build({File(L"mnt\\two.txt", "2")}));
  program_.write("mnt/other.dat", "not an archive");
  const size_t before = ArchiveReadyEvents().size();
  ASSERT_TRUE(MountArchives((program_.path() / "mnt" / "*.pak").wstring().c_str()));
  ASSERT_EQ(ArchiveReadyEvents().size(), before + 2);
  // Starts at the earlier count because the list of events is shared by the process and may hold
  // those of previous tests. Each archive is indexed on its own, so both have to be waited for
  // before reading.
  for (size_t i = before; i < ArchiveReadyEvents().size(); ++i)
    ASSERT_TRUE(ArchiveReadyEvents()[i]->wait(10000));
  EXPECT_EQ(ReadArchived(L"mnt\\one.txt"), "1");
  EXPECT_EQ(ReadArchived(L"mnt\\two.txt"), "2");
  EXPECT_FALSE(MountArchives((program_.path() / "mnt" / "*.none").wstring().c_str()));
}

TEST(ArchiveMatch, WildcardsFollowTheRecursiveDefinition) {
  // The pattern must cover the whole name: "*.png" fails on "a.png.txt" and "abc" on "abcd". A
  // star may stand for nothing but a question mark needs one character, and case is ignored for
  // full-width letters too.
  const struct {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  } cases[] = {
      {L"", L"", true},           {L"", L"a", false},          {L"*", L"", true},
      {L"?", L"", false},         {L"*.*", L"readme.", true},  {L"readme.*", L"readme.", true},
      {L"a?c", L"ABC", true},     {L"a*c", L"abbbc", true},    {L"a*c", L"abbbd", false},
      {L"*b*", L"abc", true},     {L"**", L"x", true},         {L"*.png", L"a.png.txt", false},
      {L"ａ*", L"Ａｂ", true},     {L"abc", L"abcd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Match(c.pattern, c.name), c.match)
        << cp::wide_to_utf8(c.pattern) << " vs " << cp::wide_to_utf8(c.name);

  // Many stars against a long near-miss must not take exponential time.
  const std::wstring name(5000, L'a');
  // The name contains no b, so a matcher that tried every way of sharing the letters among the
  // stars would go through all of them before it could answer false.
  EXPECT_FALSE(Match(L"*a*a*a*a*a*a*a*a*a*a*b", name));
}

TEST(ArchiveMatch, LowerCaseCoversTheLettersOfCodePage932) {
  // The distance between the cases differs by script: 0x20 for Latin, Greek and full-width
  // letters, 0x50 from U+0401 to U+0451, 0x10 for the Roman numerals at U+2160. U+00D7 is the
  // multiplication sign, which lies among the capitals but has no lower case, so shifting the
  // whole range would be wrong. Kanji and half-width katakana stay as they are.
  const struct {
    wchar_t upper, lower;
  } cases[] = {
      {L'A', L'a'},       {L'Z', L'z'},       {L'a', L'a'},       {L'@', L'@'},
      {L'\u00C0', L'\u00E0'}, {L'\u00D7', L'\u00D7'}, {L'\u0391', L'\u03B1'}, {L'\u03A3', L'\u03C3'},
      {L'\u0401', L'\u0451'}, {L'\u0416', L'\u0436'}, {L'\u2160', L'\u2170'}, {L'\uFF21', L'\uFF41'},
      {L'\uFF3A', L'\uFF5A'}, {L'\u65E5', L'\u65E5'}, {L'\uFF76', L'\uFF76'},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchiveLowerChar(c.upper), c.lower) << std::hex << int(c.upper);
}

}  // namespace
