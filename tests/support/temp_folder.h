#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to a file below the folder (creating sub-folders) and returns its path.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// Puts HOME, the XDG folders and TMPDIR back as they were when it goes away, so that later
// tests in the same process do not point at a removed temporary folder.
class SavedEnvironment {
 public:
  SavedEnvironment();
  ~SavedEnvironment();
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::pair<bool, std::string>> values_;
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR below `root` for the rest of the process.
void UseTemporaryHome(const std::filesystem::path& root);

// The same below one temporary folder that lives as long as the process; later calls do nothing.
void UseTemporaryHomeOnce();

}  // namespace test_support
