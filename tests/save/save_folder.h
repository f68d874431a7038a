#pragma once
// A save folder of its own for each test (HOME and the XDG folders below a temporary folder),
// a slot table, slot file system and log switch put back afterwards, and helpers that build
// slot files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "save/format/save_body.h"
#include "save/format/save_slot_info.h"
#include "save/slot_file_ops.h"
#include "tests/support/temp_folder.h"

namespace save_test {

class SaveFolderTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The native path of a wide game path.
  static std::filesystem::path Native(const std::wstring& path);
  static std::filesystem::path BodyFile(int slot);
  static std::filesystem::path PictureFile(int slot);
  static std::string ReadBytes(const std::filesystem::path& path);
  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
  // Writes a filled body with `caption` to the slot's file; the record is left alone.
  static void WriteSlot(int slot, const char* caption, size_t padding = 0);
  static velkor::save::SaveBody SampleBody(const char* caption, size_t padding = 0);
  // A 24-bit BMP of 4 x 2 pixels, and the slot's picture file built from it.
  static std::vector<uint8_t> SampleBmp();
  static void WritePicture(int slot, const char* label);
  // The files of the save folder, sorted.
  std::vector<std::string> SaveFolderFiles() const;

 private:
  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
  velkor::save::SaveSlotInfoTable table_{};
  velkor::save::slot_file_system_t file_system_;
};

}  // namespace save_test
