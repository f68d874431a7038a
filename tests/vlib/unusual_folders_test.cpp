// The game from program and home folders that code page 932 cannot name: a folder with a
// letter outside it, a Japanese folder, and one whose bytes are not UTF-8 at all; and a folder
// whose name holds a backslash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/pak_writer.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"

namespace {

namespace stdfs = std::filesystem;
namespace cp = platform::codepage;

void WriteBytes(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Loaded(const char* path) {
  uint32_t size = 0;
  void* block = LoadWholeFile(path, &size, 0);
  if (!block) return "(not loaded)";
  std::string bytes(static_cast<const char*>(block), size);
  std::free(block);
  return bytes;
}

}  // namespace

TEST(UnusualFolders, ProgramAndHomeFoldersKeepTheirOwnBytes) {
  const struct {
    const char* label;
    std::string name;  // bytes on disk
  } cases[] = {
      {"latin letter", "zo\xC3\xAB"},
      {"japanese", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"not utf-8", "bad\xFF\xFE\x80"},
      // A backslash is a Windows separator but an ordinary letter of a Linux folder's name.
      {"backslash", "we\\ird game"},
  };
  test_support::SavedEnvironment environment;
  test_support::TempFolder root;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string packed = "packed" + std::to_string(number++);
    const stdfs::path folder = root.path() / c.name;
    const stdfs::path program = folder / "game";
    WriteBytes(program / "data" / "btTest.dat", "loose");
    WriteBytes(folder / "source" / "data" / (packed + ".dat"), "archived");
    const std::wstring program_wide = cp::file_name_to_wide(program.string()) + L"/";
    ASSERT_EQ(cp::wide_to_file_name(program_wide), program.string() + "/");
    ASSERT_TRUE(WritePakArchive((program_wide + L"sample.pak").c_str(),
                                cp::file_name_to_wide((folder / "source").string()).c_str(), PakNameEncoding::utf8));

    test_support::UseTemporaryHome(folder / "home");
    InitResourceTables(L"Ostrelan\\marrowen_1", L"Ostrelan\\earlier");
    SetProgramFolder(program_wide);
    EXPECT_EQ(GetProgramFolder(), program_wide);

    // Loose files, and archives mounted the way the start-up mounts them.
    EXPECT_EQ(Loaded(GetResourcePathA(4, "btTest")), "loose");
    std::wstring pattern;
    ASSERT_TRUE(cp::to_wide(GetResourcePathA(0, "*.pak"), cp::kAnsi, pattern));
    ASSERT_TRUE(MountArchives(pattern.c_str()));
    ASSERT_TRUE(ArchiveReadyEvents().back()->wait(10000));
    EXPECT_EQ(Loaded(GetResourcePathA(4, packed.c_str())), "archived");
    FileFindDataA found;
    ASSERT_TRUE(FindFileInfo(GetResourcePathA(4, "btTest"), &found, nullptr));
    EXPECT_EQ(found.size, 5u);

    // A narrow path handed outside the file layer becomes the full path on disk again.
    EXPECT_EQ(cp::wide_to_file_name(WidePathFromNarrow(GetResourcePathA(3, "manual.pdf"))),
              program.string() + "/doc\\manual.pdf");

    // User files go below the home folder as it is.
    const std::string save = "saved";
    ASSERT_TRUE(SaveFile(GetResourcePathW(1, 7), StandardWriter(save.data(), save.size()), true));
    ASSERT_TRUE(SaveFile(GetResourcePathW(1, 7), StandardWriter(save.data(), save.size()), true));
    EXPECT_EQ(ReadBytes(folder / "home" / "data" / "Ostrelan" / "marrowen_1" / "save" / "save007.dat"), save);
  }
  SetProgramFolder(L"");
}

TEST(UnusualFolders, FileNamesRoundTripEveryByteSequence) {
  const std::string names[] = {"plain", "zo\xC3\xAB", "\xE6\x97\xA5", "\xFF", "a\xC3", "\xED\xA0\x80",
                               "\xC0\xAF", "\xF4\x90\x80\x80", std::string("\xF0\x9F\x98\x80")};
  for (const std::string& name : names) EXPECT_EQ(cp::wide_to_file_name(cp::file_name_to_wide(name)), name);
  EXPECT_EQ(cp::file_name_to_wide("zo\xC3\xAB"), L"zo\u00EB");
  EXPECT_EQ(cp::file_name_to_wide("a\xFF"), std::wstring(L"a") + static_cast<wchar_t>(0xDCFF));
  // Wide text that no file name carries.
  EXPECT_EQ(cp::wide_to_file_name(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
  EXPECT_EQ(cp::wide_to_file_name(std::wstring(1, static_cast<wchar_t>(0x110000))), "");
}
