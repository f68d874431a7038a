#pragma once
// A folder that refuses new files while the files in it stay writable, for as long as the
// object lives: the folder loses its write permission, and, since the tests may run as root,
// the calling thread gives up the capability that would let it write there anyway.
#include <filesystem>
#include <string>

namespace test_support {

class FolderRefusingNewFiles {
 public:
  explicit FolderRefusingNewFiles(std::filesystem::path folder);
  ~FolderRefusingNewFiles();
  FolderRefusingNewFiles(const FolderRefusingNewFiles&) = delete;
  FolderRefusingNewFiles& operator=(const FolderRefusingNewFiles&) = delete;

  // Empty when the folder refuses a new file and takes a write to `existing` (a file in it);
  // otherwise what went wrong, for the test to fail with.
  std::string Check(const std::string& existing) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::perms permissions_;
  unsigned saved_effective_[2] = {0, 0};
  bool capabilities_dropped_ = false;
};

}  // namespace test_support
