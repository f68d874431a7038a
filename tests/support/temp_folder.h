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

// Puts the whole environment back as it was when it goes away, and forgets the folders the file
// layer derived from it, so that later tests in the same process do not point at a removed
// temporary folder. Every test or fixture that sets an environment variable holds one.
class SavedEnvironment {
 public:
  SavedEnvironment();
  ~SavedEnvironment();
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::string> entries_;  // "NAME=value", as environ held them
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR below `root` (the file layer derives its
// folders afresh); a test that calls it holds a SavedEnvironment made before.
void UseTemporaryHome(const std::filesystem::path& root);

// The same below one temporary folder that lives as long as the process; later calls do nothing.
void UseTemporaryHomeOnce();

}  // namespace test_support
