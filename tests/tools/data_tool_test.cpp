// Runs the data tool as the build and the developers do, on archives and ZF files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/battle_records/range_writer.h"
#include "tests/support/fld_file.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/files/pak_writer.h"
#include "vlib/files/zf_container.h"

namespace {

namespace stdfs = std::filesystem;

// Runs the marrowen-data tool against small inputs built in a temporary folder and checks exit
// codes, both output streams and the files left on disk. Most tests follow one path: write source
// files, run a command through Run, then compare a Tree or a file's bytes with what went in. Where
// the tool's own writer would refuse or never produce an index, the bytes are put together by hand
// with Le, RawDeflate and the IndexEntry helpers, and ArchiveImage joins them into an archive.
// GoogleTest builds a new fixture for each test, so tests share helpers but no folder_ object, and
// the setup runs inside a test must succeed before its later checks mean anything.
class DataTool : public testing::Test {
 protected:
  // Runs marrowen-data with `args`; its standard output and error are kept in files.
  test_support::ProgramRun Run(const std::vector<std::string>& args) const {
    return test_support::RunDataTool(args, folder_.path());
  }
  std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }

  test_support::TempFolder folder_;
};

// Narrow literals are code page 932 here; names on disk and the tool's output are UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Fills the string from a linear congruential generator with a fixed start, so each call with the
// same size gives the same bytes and a failure can be repeated. The unsigned product wraps at 32
// bits by definition. Bits 23 to 30 are kept because the low bits of such a generator repeat after
// short cycles; the first state is 1873839200, which gives the byte 0xDF.
std::string Binary(size_t size) {
  std::string out(size, '\0');
  uint32_t state = 99;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 23);
  }
  return out;
}

// Files and folders below `root`, with their bytes ("<dir>" for folders).
std::vector<std::pair<std::string, std::string>> Tree(const stdfs::path& root) {
  // Folders get an entry of their own, so comparing two trees also notices an empty folder that
  // was lost.
  std::vector<std::pair<std::string, std::string>> tree;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    const std::string relative = stdfs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree.emplace_back(relative, "<dir>");
    } else {
      // Binary mode keeps line ends and zero bytes as they are on disk.
      std::ifstream in(entry.path(), std::ios::binary);
      tree.emplace_back(relative, std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  // Directory iteration has no fixed order, so two equal trees compare equal only after sorting.
  std::sort(tree.begin(), tree.end());
  return tree;
}

// Goes through create, list and extract once per name encoding and compares the extracted tree
// with a snapshot of the source. The second byte of 表 in code page 932 is 0x5C, the same value as
// a backslash, so code that splits paths byte by byte would cut that name in two.
TEST_F(DataTool, CreateListExtractRoundTripKeepsEveryFileAndFolder) {
  folder_.write("src/readme.txt", "sample data set\n");
  folder_.write("src/data/item.dat", Binary(150000));
  folder_.write(U8(u8"src/data/日本語/表.txt"), "shift-jis trouble byte");
  folder_.write("src/Mixed/Case.TXT", "case kept");
  // No file lies below this folder, so it survives only if the archive records folders themselves.
  stdfs::create_directories(folder_.path() / "src/empty");
  const auto source = Tree(folder_.path() / "src");

  // The empty string stands for a run without an option. The option is also part of the archive
  // and target names (out.pak, then out--cp932.pak), so the second round cannot pass on files left
  // by the first.
  for (const char* option : {"", "--cp932"}) {
    SCOPED_TRACE(*option ? option : "utf-8");
    const std::string pak = Path(std::string("out") + option + ".pak");
    std::vector<std::string> create = {"pak", "create", pak, Path("src")};
    // An empty option must not be pushed: it would reach the tool as an extra, empty argument.
    if (*option) create.push_back(option);
    test_support::ProgramRun result = Run(create);
    ASSERT_EQ(result.exit_code, 0) << result.err;

    result = Run({"pak", "list", pak});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The same UTF-8 names with backslashes are expected in both rounds, so the encoding chosen
    // for the archive must not show in the listing. A folder is recognised by its trailing
    // backslash.
    for (const std::string& shown : {U8(u8"readme.txt"), U8(u8"data\\item.dat"),
                                     U8(u8"data\\日本語\\表.txt"), U8(u8"Mixed\\Case.TXT"),
                                     U8(u8"empty\\")})
      EXPECT_NE(result.out.find(shown), std::string::npos) << shown << "\n" << result.out;

    const std::string target = Path(std::string("extracted") + option);
    result = Run({"pak", "extract", pak, target});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Tree(target), source);
    // Times survive the round trip to the 100 ns of the archive.
    const auto original = stdfs::last_write_time(folder_.path() / "src/data/item.dat");
    const auto copy = stdfs::last_write_time(stdfs::path(target) / "data/item.dat");
    // The count is in ticks of the file clock. Where a tick is one nanosecond, cutting a time down
    // to 100 ns steps loses at most 99, so the bound is strict.
    EXPECT_LT(std::abs((original - copy).count()), 100);
  }
}

// Both a.txt and b.txt are archived, but a.txt also gets a loose copy with other text. The text
// printed therefore tells which source answered.
TEST_F(DataTool, CatFindsLooseFilesBeforeArchivedOnes) {
  folder_.write("pack/data/a.txt", "archived a");
  folder_.write("pack/data/b.txt", "archived b");
  // The archive lies directly in the folder that cat is later given as its root, while the paths
  // inside it start at data, matching the loose file's path below that root.
  ASSERT_EQ(Run({"pak", "create", Path("root/game.pak"), Path("pack")}).exit_code, 0);
  folder_.write("root/data/a.txt", "loose a");

  const struct {
    const char* path;
    int exit_code;
    const char* out;
  } cases[] = {
      {"data\\a.txt", 0, "loose a"},
      {"data\\b.txt", 0, "archived b"},
      {"DATA\\B.TXT", 0, "archived b"},
      {"data\\missing.txt", 1, ""},
  };
  // The output is compared whole, so cat may add nothing, not even a line end. For the missing
  // file it must stay empty, with the message on standard error quoting the path as it was typed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const test_support::ProgramRun result = Run({"cat", Path("root"), c.path});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
    if (c.exit_code != 0) {
      EXPECT_NE(result.err.find(std::string("File not found. \"") + c.path + "\""), std::string::npos)
          << result.err;
    }
  }
}

TEST_F(DataTool, ZfPackAndUnpackRoundTrip) {
  // The sizes are 0, 4 and 100000 bytes, so empty input has to round trip too. The three rounds
  // reuse the same file names, which means pack and unpack must replace existing output; a stale
  // out.bin would differ from the new data.
  for (const std::string& data : {std::string(), std::string("tiny"), Binary(100000)}) {
    SCOPED_TRACE(data.size());
    folder_.write("in.bin", data);
    ASSERT_EQ(Run({"zf", "pack", Path("in.bin"), Path("packed.zf")}).exit_code, 0);
    EXPECT_EQ(folder_.read("packed.zf").substr(0, 2), "ZF");
    const test_support::ProgramRun result = Run({"zf", "unpack", Path("packed.zf"), Path("out.bin")});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(folder_.read("out.bin"), data);
  }
}

// Exit code 1 is expected when a well-formed command fails on its input, and 2 when the command
// line itself is wrong. Both must explain themselves on standard error.
TEST_F(DataTool, BadInputGivesAnErrorAndANonZeroExit) {
  folder_.write("not_archive.pak", "just some text, no archive");
  folder_.write("not_zf.bin", "plain bytes");
  folder_.write("src/x.txt", "x");
  ASSERT_EQ(Run({"zf", "pack", Path("src/x.txt"), Path("good.zf")}).exit_code, 0);
  std::string damaged_zf = folder_.read("good.zf");
  // 0x07 is binary 111. At the start of a raw deflate stream the lowest bit marks the last block
  // and the next two give block type 3, which the format reserves, so decoding has to fail at the
  // first block. The header before it stays intact, so the file is still recognised as ZF.
  damaged_zf[kZipHeaderSize] = static_cast<char>(0x07);
  folder_.write("damaged.zf", damaged_zf);
  ASSERT_EQ(Run({"pak", "create", Path("good.pak"), Path("src")}).exit_code, 0);
  std::string damaged_pak = folder_.read("good.pak");
  damaged_pak.resize(damaged_pak.size() - 3);  // the file's data runs past the end
  folder_.write("damaged.pak", damaged_pak);
  // Only the three magic bytes are there, so the file ends before the rest of an archive header.
  folder_.write("badroot/bad.pak", "PAK");

  const struct {
    const char* label;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {"list of a non-archive", {"pak", "list", Path("not_archive.pak")}, 1},
      {"list of a missing file", {"pak", "list", Path("absent.pak")}, 1},
      {"extract of a damaged archive", {"pak", "extract", Path("damaged.pak"), Path("x")}, 1},
      {"create from a missing folder", {"pak", "create", Path("new.pak"), Path("absent")}, 1},
      {"unpack of a non-ZF file", {"zf", "unpack", Path("not_zf.bin"), Path("o")}, 1},
      {"unpack of a damaged ZF file", {"zf", "unpack", Path("damaged.zf"), Path("o")}, 1},
      {"pack of a missing file", {"zf", "pack", Path("absent"), Path("o")}, 1},
      {"cat with a damaged archive", {"cat", Path("badroot"), "x.txt"}, 1},
      {"pak without a subcommand", {"pak"}, 2},
      {"create with an unknown option", {"pak", "create", Path("n.pak"), Path("src"), "--x"}, 2},
      {"zf with a wrong subcommand", {"zf", "squeeze", Path("a"), Path("b")}, 2},
      {"cat without a path", {"cat", Path("badroot")}, 2},
  };
  // The cat cases and the first case of each other command run the program; the rest run their
  // command in this process.
  std::vector<std::string> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string& command = c.args[0];
    // The search must come before the push_back below, or a command would always find itself. Of
    // the twelve cases four start the program: the first pak, the first zf and both cat cases.
    const bool program = command == "cat" || std::find(seen.begin(), seen.end(), command) == seen.end();
    seen.push_back(command);
    const test_support::ProgramRun result = program ? Run(c.args) : tools_test::RunCommand(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_FALSE(result.err.empty());
  }
  // A create that fails on its source folder must not leave an archive behind.
  EXPECT_FALSE(stdfs::exists(folder_.path() / "new.pak"));
}

// Archives put together by hand, for indexes the writer would never make.
std::string Le(uint64_t value, int width) {
  // Writes the low byte first and drops whatever does not fit: Le(0x1234, 2) gives 0x34 0x12. The
  // width may be at most 8, since shifting a 64-bit value by 64 or more is undefined.
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// Compresses with the library's own ZF writer and cuts off its header, because archives store the
// bare stream. The returned size includes that header. The bytes are copied into the string before
// the block is released, and releasing it is this function's job.
std::string RawDeflate(const std::string& bytes) {
  uint32_t size = 0;
  void* block = ByteToZip(bytes.data(), bytes.size(), -1, &size);
  const std::string out(static_cast<const char*>(block) + kZipHeaderSize, size - kZipHeaderSize);
  std::free(block);
  return out;
}

// An entry is 52 fixed bytes, then the name and a closing zero byte. The first field, the data
// offset, is fixed at 0 here. For a folder (attributes 0x10) the tests pass the number of its
// direct children as the size and 0 as the packed size.
std::string IndexEntry(const std::string& name, uint64_t size, uint64_t packed, uint32_t attributes) {
  return Le(0, 8) + Le(size, 8) + Le(packed, 8) + Le(attributes, 4) + std::string(24, '\0') + name +
         std::string(1, '\0');
}

// Every file entry of `index` shares one data block at offset 0.
std::string ArchiveImage(const std::string& index, uint32_t root_count, const std::string& data) {
  // The header needs the index length both before and after compression, so the index is
  // compressed first. Data offsets in entries count from the first byte after the compressed
  // index, not from the start of the file. The root count covers top-level entries only: a folder
  // with one file in it counts as 1.
  const std::string packed_index = RawDeflate(index);
  // The length 4 takes in the literal's closing zero byte, which is the fourth byte of the magic.
  return std::string("PAK", 4) + Le(16, 2) + Le(0, 2) + Le(1, 2) + Le(0, 2) + Le(0, 4) + Le(24, 4) + Le(0, 4) +
         Le(root_count, 4) + Le(index.size(), 4) + Le(packed_index.size(), 4) + Le(0, 4) + packed_index + data;
}

// Same 52-byte layout as IndexEntry, but with a data offset and a last write time of its own; that
// time fills the last 8 of the 24 bytes left zero there. The packed data is passed only for its
// length, so the caller must place it at the offset given.
std::string IndexEntryAt(const std::string& name, uint64_t offset, const std::string& packed, uint64_t size,
                         uint64_t last_write) {
  return Le(offset, 8) + Le(size, 8) + Le(packed.size(), 8) + Le(0x80, 4) + std::string(16, '\0') +
         Le(last_write, 8) + name + std::string(1, '\0');
}

TEST_F(DataTool, ExtractWritesTheEntryTheGameReadsOfNamesStoredTwiceAndSaysSoOnce) {
  // Names equal without regard to case: the game keeps the first, unless a later one is newer.
  const std::string first = RawDeflate("first"), second = RawDeflate("second");
  const std::string older = RawDeflate("older"), newer = RawDeflate("newer");
  const std::string data = first + second + older + newer;
  // The offsets add up in the same order in which the blocks are joined above; changing one order
  // without the other would make entries read each other's data.
  const uint64_t at_second = first.size(), at_older = at_second + second.size(), at_newer = at_older + older.size();
  // README.TXT has the same time as Readme.txt (100), so the first stays. LOG.txt is newer than
  // log.txt (200 against 100), so it wins and its spelling becomes the file name.
  const std::string index = IndexEntryAt("Readme.txt", 0, first, 5, 100) +
                            IndexEntryAt("README.TXT", at_second, second, 6, 100) +
                            IndexEntryAt("log.txt", at_older, older, 5, 100) +
                            IndexEntryAt("LOG.txt", at_newer, newer, 5, 200);
  folder_.write("twice.pak", ArchiveImage(index, 4, data));
  const test_support::ProgramRun result = Run({"pak", "extract", Path("twice.pak"), Path("out")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Tree(folder_.path() / "out"),
            (std::vector<std::pair<std::string, std::string>>{{"LOG.txt", "newer"}, {"Readme.txt", "first"}}));
  const size_t said = result.err.find("2 entries of a name already in");
  EXPECT_NE(said, std::string::npos) << result.err;
  // The phrase found above is 30 characters long, so starting 40 further on skips it and finds
  // only a second message.
  EXPECT_EQ(result.err.find("already in", said + 40), std::string::npos) << "said more than once: " << result.err;
}

TEST_F(DataTool, ExtractRefusesNamesThatLeaveTheTargetFolder) {
  // The writer refuses such names: a folder ".." holding "evil.txt".
  const std::string data = RawDeflate("x");
  // The folder's size of 1 makes the entry after it its child, so the root count below is 1
  // although the index holds two entries.
  const std::string index = IndexEntry("..", 1, 0, 0x10) + IndexEntry("evil.txt", 1, data.size(), 0x80);
  folder_.write("escape.pak", ArchiveImage(index, 1, data));
  // Listing writes nothing to disk, so it is expected to work even for names that extract refuses.
  ASSERT_EQ(Run({"pak", "list", Path("escape.pak")}).exit_code, 0);
  // The target is two levels deep so that a file written through ".." would land in inside, still
  // within the test's own folder, where the last check looks for it.
  const test_support::ProgramRun result = Run({"pak", "extract", Path("escape.pak"), Path("inside/target")});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("unsafe name"), std::string::npos) << result.err;
  EXPECT_FALSE(stdfs::exists(folder_.path() / "inside" / "evil.txt"));
}

TEST_F(DataTool, DeeplyNestedLongNamesAreRefusedBeforeTheyExhaustMemory) {
  // 254 nested folders of 200-byte names, with thousands of files at the bottom: joined, each
  // path would be 50,000 characters long.
  const std::string data = RawDeflate("x");
  const std::string long_name(200, 'n');
  const auto build = [&](int depth, int files) {
    std::string index;
    // Each folder holds one child, the next folder, except the deepest, which holds all the files.
    // With a depth of 3 and 5 files the child counts are 1, 1 and 5.
    for (int level = 0; level < depth; ++level) index += IndexEntry(long_name, level + 1 < depth ? 1 : files, 0, 0x10);
    // The number at the end keeps the file names distinct. All of them point at the one data
    // block, so the archive stays small however many files it lists.
    for (int file = 0; file < files; ++file)
      index += IndexEntry(long_name.substr(0, 190) + std::to_string(file), 1, data.size(), 0x80);
    return ArchiveImage(index, 1, data);
  };
  // 254 levels of 200 characters and a separator make 51054 characters before the file name.
  // Joined for 20000 files, that would be about 1 GB of path text.
  folder_.write("deep.pak", build(254, 20000));
  for (const char* command : {"list", "extract"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {"pak", command, Path("deep.pak")};
    if (std::string(command) == "extract") args.push_back(Path("deep_out"));
    const test_support::ProgramRun result = Run(args);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("more than 32767"), std::string::npos) << result.err;
    // The refusal must come before any output, so a partial listing is a failure too.
    EXPECT_TRUE(result.out.empty());
  }
  // Not even the outermost folder may have been created.
  EXPECT_FALSE(stdfs::exists(folder_.path() / "deep_out" / long_name));

  // Within the bound, paths longer than the system allows in one piece still extract, one
  // folder at a time.
  folder_.write("nested.pak", build(30, 3));
  const test_support::ProgramRun listed = Run({"pak", "list", Path("nested.pak")});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // One line for each entry: 30 folders and 3 files.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 33);
  const test_support::ProgramRun extracted = Run({"pak", "extract", Path("nested.pak"), Path("nested_out")});
  EXPECT_EQ(extracted.exit_code, 0) << extracted.err;
}

TEST_F(DataTool, ExtractNeverWritesThroughLinksOrFiles) {
  folder_.write("src/sub/f.txt", "archived");
  folder_.write("src/top.txt", "archived");
  ASSERT_EQ(Run({"pak", "create", Path("links.pak"), Path("src")}).exit_code, 0);
  const stdfs::path outside = folder_.path() / "outside";
  // The archive also holds a top.txt, with other text, so writing through a link to this file
  // would change what it says.
  folder_.write("outside/top.txt", "outside");

  const struct {
    const char* label;
    std::function<void(const stdfs::path& target)> prepare;
  } cases[] = {
      {"folder part is a link", [&](const stdfs::path& t) { stdfs::create_directory_symlink(outside, t / "sub"); }},
      {"file is a link", [&](const stdfs::path& t) { stdfs::create_symlink(outside / "top.txt", t / "top.txt"); }},
      {"folder part is a file", [&](const stdfs::path& t) { std::ofstream(t / "sub") << "file"; }},
  };
  int number = 0;
  // Each case gets a new target folder, prepared before the extraction. Comparing the whole
  // outside tree catches both a changed top.txt and an f.txt that arrived through the linked
  // folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const stdfs::path target = folder_.path() / ("target" + std::to_string(number++));
    stdfs::create_directories(target);
    c.prepare(target);
    const test_support::ProgramRun result = Run({"pak", "extract", Path("links.pak"), target.string()});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("refusing to write through"), std::string::npos) << result.err;
    EXPECT_EQ(Tree(outside), (std::vector<std::pair<std::string, std::string>>{{"top.txt", "outside"}}));
  }

  // A file that is a hard link to one elsewhere is replaced, not written into.
  const stdfs::path target = folder_.path() / "hard";
  stdfs::create_directories(target);
  // Both names now stand for the same file, so opening it for writing would change the outside
  // copy as well. Unlike the symbolic links above, this is no reason to refuse: the run must
  // succeed and leave two separate files.
  stdfs::create_hard_link(outside / "top.txt", target / "top.txt");
  const test_support::ProgramRun result = Run({"pak", "extract", Path("links.pak"), target.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(folder_.read("hard/top.txt"), "archived");
  EXPECT_EQ(folder_.read("outside/top.txt"), "outside");
}

TEST_F(DataTool, ArchivesInFoldersThatAreNotUtf8) {
  // The bytes 0xFF and 0xFE never occur in UTF-8, so the tool must pass these folder names on as
  // bytes. They appear only in paths on the command line; the name stored in the archive is plain
  // ASCII.
  const std::string odd = "odd\xFF\xFE";
  folder_.write(odd + "/src/a.txt", "a");
  ASSERT_EQ(Run({"pak", "create", Path(odd + "/x.pak"), Path(odd + "/src")}).exit_code, 0);
  const test_support::ProgramRun extracted = Run({"pak", "extract", Path(odd + "/x.pak"), Path(odd + "/out")});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(folder_.read(odd + "/out/a.txt"), "a");
}

}  // namespace

namespace {

TEST_F(DataTool, FloorPrintsTheGeneratedMapTheSameForTheSameSeed) {
  velkor::stratum::roominf_t plain{1000, 5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 11, 9};
  velkor::stratum::roominf_t small{1, 3, 3, 1, 1, 1, 1, 4, 4, 7, 7, 7, 7, 3, 3, 0, 0};
  folder_.write("rooms.dat", test_support::FldFile(std::vector<velkor::stratum::roominf_t>{small, plain}));
  const test_support::ProgramRun first = Run({"floor", "1000", "0", "1", "2", "3", "4"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the text.
  EXPECT_EQ(first.out.rfind("---------------------------------\nroom: 9\nrink: 1\n", 0), 0u) << first.out;
  EXPECT_NE(first.out.find("\ntiles "), std::string::npos);
  EXPECT_EQ(Run({"floor", "1000", "0", "1", "2", "3", "4"}).out, first.out);
  // Only the last number differs from the first run, and that alone must change the output.
  EXPECT_NE(Run({"floor", "1000", "0", "1", "2", "3", "5"}).out, first.out);

  const test_support::ProgramRun room = Run({"floor", "--rooms", Path("rooms.dat"), "1000", "1", "1", "2", "3", "4"});
  EXPECT_NE(room.out.find("tiles 15 x 14 rooms 1\n"), std::string::npos) << room.out << room.err;
  const test_support::ProgramRun generated =
      Run({"floor", "--snapshot", Path("floor.snap"), "--rooms", Path("rooms.dat"), "1", "0", "9", "2", "3", "4"});
  EXPECT_NE(generated.out.find("tiles 24 x 24 rooms 4\n"), std::string::npos) << generated.out << generated.err;
  // 16 + 60 x 9 cells + 4 + 16 x 4 rooms + 12 + 25 x 576 tiles + 4 + 16 x 4 tile rooms.
  EXPECT_EQ(folder_.read("floor.snap").size(), 16u + 540 + 4 + 64 + 12 + 25 * 576 + 4 + 64);

  // As with the other commands, 2 stands for arguments that cannot be understood and 1 for a
  // request that was understood but failed.
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } bad[] = {
      {{"floor", "1000", "0", "0", "0", "0", "0"}, 1},
      {{"floor", "1000", "0", "1", "2", "3"}, 2},
      {{"floor", "x", "0", "1", "2", "3", "4"}, 2},
      {{"floor", "--colour", "red", "1", "0", "1", "2", "3", "4"}, 2},
      {{"floor", "--snapshot", Path("no/such/folder/x"), "1", "0", "1", "2", "3", "4"}, 1},
      {{"floor", "--rooms", Path("absent.dat"), "1", "0", "1", "2", "3", "4"}, 1},
  };
  for (const auto& c : bad) {
    const test_support::ProgramRun result = Run(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_FALSE(result.err.empty());
  }
}

TEST_F(DataTool, RangePrintsTheEntryTheLookupFindsAndItsSortedOffsets) {
  // Each inner list holds offsets as flat pairs: {2, 1, 1, 0} means 2 1 and 1 0. It is stored in
  // that order on purpose, since the output is expected sorted, with 1 0 first.
  const std::vector<std::uint8_t> table = battle_test::RangeWriter()
                                              .entry(0x22000001, 2, 0x200, {{0, -1}, {}})
                                              .entry(0x22000002, 1, 0x10000, {{2, 1, 1, 0}})
                                              .entry(0x22000003, 1, 0, {{0, -2}})
                                              .bytes();
  folder_.write("btRange.dat", std::string(table.begin(), table.end()));
  // 570425346 is 0x22000002 in decimal, so both notations are covered. With one companion the
  // entry of that id answers; without the option the lookup goes on to 0x22000003. With --line
  // only the first of the two offsets remains.
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"0x22000001", "3", "6"}, "id 0x22000001 volume 2 flags 0x00000200\n-1 1\n"},
      {{"0x22000001", "1", "6"}, "no entry\n"},
      {{"570425346", "1", "all", "--companions", "1"}, "id 0x22000002 volume 1 flags 0x00010000\n1 0\n2 1\n"},
      {{"570425346", "1", "0", "--line", "--companions", "1"}, "id 0x22000002 volume 1 flags 0x00010000\n1 0\n"},
      {{"570425346", "1", "0"}, "id 0x22000003 volume 1 flags 0x00000000\n0 -2\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"range", "--table", Path("btRange.dat")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun result = Run(args);
    // A lookup that finds nothing is an answer, not an error: it prints "no entry" and still exits
    // with 0.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.args[2];
  }
  // The cases expecting 2 name no table, so the fault has to be found in the arguments themselves:
  // too few of them, a third one out of range, an id that is no number, or an unknown option.
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } bad[] = {
      {{"range", "1", "1"}, 2},
      {{"range", "1", "1", "9"}, 2},
      {{"range", "x", "1", "0"}, 2},
      {{"range", "--table", Path("absent.dat"), "1", "1", "0"}, 1},
      {{"range", "--colour", "1", "1", "0"}, 2},
  };
  for (const auto& c : bad) {
    const test_support::ProgramRun result = Run(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_FALSE(result.err.empty());
  }
}

}  // namespace
