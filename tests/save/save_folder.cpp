/*
 * Gives each test a save folder below a temporary home and puts the process-wide slot table and
 * file system seam back when the test ends. The path helpers go through the engine's own naming,
 * so tests look at the files the engine would use. The writers build bodies and pictures through
 * the engine's format code but leave the slot table alone; a test that needs the records must
 * force a refresh afterwards. Raw bytes can be written as well, for files the engine should
 * reject.
 */
#include "tests/save/save_folder.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/codepage/file_names.h"
#include "platform/image/image.h"
#include "save/save_files.h"
#include "save/snapshot_file.h"
#include "vlib/files/file_layer.h"

namespace save_test {

namespace save = velkor::save;

// The home folder and resource tables must be set before any path is asked for, and root folders
// remembered from an earlier test must be forgotten, or the paths would lead to its folder. The
// save folder is created here because listing an absent one throws.
void SaveFolderTest::SetUp() {
  test_support::UseTemporaryHome(home_.path());
  InitResourceTables(L"Ostrelan\\marrowen_1", L"");
  ForgetRootFolders();
  table_ = save::save_slot_info_table();
  file_system_ = save::SlotFileSystem();
  std::filesystem::create_directories(BodyFile(0).parent_path());
}

// Also removes any replacement a test put into the file system seam, including functions that
// refer to the test's own variables.
void SaveFolderTest::TearDown() {
  save::save_slot_info_table() = table_;
  save::SlotFileSystem() = file_system_;
  ForgetRootFolders();
}

std::filesystem::path SaveFolderTest::Native(const std::wstring& path) {
  std::string native = platform::codepage::wide_to_file_name(path);
  // Game paths use backslashes, which POSIX treats as ordinary characters in a name.
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::filesystem::path SaveFolderTest::BodyFile(int slot) { return Native(save::GetSaveFilePath(1, slot, nullptr)); }
std::filesystem::path SaveFolderTest::PictureFile(int slot) { return Native(save::GetSaveFilePath(1, slot, L".bmp")); }

// A file that cannot be opened gives an empty string, so comparing with known contents also
// catches a missing file.
std::string SaveFolderTest::ReadBytes(const std::filesystem::path& path) {
  // Read in large blocks into a string of the file's size: a character at a time, unoptimised, a
  // slot of a megabyte took a tenth of a second, and through a string stream it still grew and
  // copied the string many times, each time into fresh pages under the sanitizer.
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  std::error_code unknown;
  // The size is just a hint for the reservation. With the error code, an absent file does not
  // throw.
  const std::uintmax_t size = std::filesystem::file_size(path, unknown);
  if (!unknown) bytes.reserve(static_cast<size_t>(size));
  std::vector<char> block(1 << 16);
  // The last block is usually short, which makes `read` fail although bytes arrived, hence the
  // test of `gcount`. A file of 100,000 bytes gives 65,536, then 34,464, then nothing, and the
  // loop ends.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    bytes.append(block.data(), static_cast<size_t>(in.gcount()));
  return bytes;
}

// Replaces what the file held and adds no header or checksum. The stream is closed at the end of
// its statement, so the bytes can be read back at once.
void SaveFolderTest::WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

save::SaveBody SaveFolderTest::SampleBody(const char* caption, size_t padding) {
  save::SaveBody body;
  body.header.filled = 1;
  save::CopyTextField(body.header.ProductName, 64, "marrowen_1");
  save::CopyTextField(body.header.caption, 64, caption);
  save::CopyTextField(body.header.filename, 32, "scene01");
  save::CopyTextField(body.header.label, 32, "start");
  // A script variable chunk with no variables: its size, 12, is that of the header alone.
  const uint8_t chunk[] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 12, 0, 0, 0};
  body.data.assign(chunk, chunk + sizeof chunk);
  // Bytes that do not compress, so that a padded body is as large on disk as in memory.
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < padding; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    body.data.push_back(static_cast<uint8_t>(x));
  }
  return body;
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
// recorded.
void SaveFolderTest::WriteSlot(int slot, const char* caption, size_t padding) {
  const save::SaveBody body = SampleBody(caption, padding);
  ASSERT_TRUE(save::WriteSaveBody(save::GetSaveFilePath(1, slot, nullptr).c_str(), body, true));
}

std::vector<uint8_t> SaveFolderTest::SampleBmp() {
  // 4 x 2 pixels of four bytes, 16 bytes to a row; the encoder drops the alpha byte.
  std::vector<uint8_t> pixels(4 * 2 * 4, 0x80);
  platform::image::BgraView view{4, 2, 16, pixels.data()};
  std::vector<uint8_t> bmp;
  std::string error;
  EXPECT_TRUE(platform::image::EncodeBmp(view, false, bmp, error)) << error;
  return bmp;
}

void SaveFolderTest::WritePicture(int slot, const char* label) {
  const std::vector<uint8_t> bmp = SampleBmp();
  // The slot goes in twice, in the path and in the picture's block, and the reader compares the
  // two.
  ASSERT_TRUE(save::WriteSnapshotFile(save::GetSaveFilePath(1, slot, L".bmp").c_str(), slot, label, bmp.data(),
                                      static_cast<uint32_t>(bmp.size()), false));
}

std::vector<std::string> SaveFolderTest::SaveFolderFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(BodyFile(0).parent_path()))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, and tests compare with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace save_test
