/*
 * Gives a test a folder of its own and an environment it can change and have put back. The file
 * layer and the log remember paths derived from the environment, so each change to it here ends by
 * making them forget those. A SavedEnvironment copies the entries when made and restores them when
 * destroyed.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "vlib/files/file_layer.h"
#include "vlib/log_path_reset.h"

namespace test_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marrowen-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // A destructor must not throw, so a failed removal is passed over.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path target = path_ / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return target;
}

std::string TempFolder::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::string EntryName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

SavedEnvironment::SavedEnvironment() : entries_(EnvironmentEntries()) {}

SavedEnvironment::~SavedEnvironment() {
  // Walks a copy, because unsetenv changes `environ` itself. Clearing everything first also
  // removes variables that the test added.
  for (const std::string& entry : EnvironmentEntries()) unsetenv(EntryName(entry).c_str());
  for (const std::string& entry : entries_) {
    const std::string name = EntryName(entry);
    const size_t equals = entry.find('=');
    setenv(name.c_str(), equals == std::string::npos ? "" : entry.c_str() + equals + 1, 1);
  }
  ForgetRootFolders();
  ForgetLogFilePath();
}

void UseTemporaryHome(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "data");
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "tmp");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  ForgetRootFolders();
  ForgetLogFilePath();
}

void UseTemporaryHomeOnce() {
  // Made before TMPDIR changes, so it lies in the usual temporary folder; the static below runs
  // the setup once.
  static TempFolder home;
  static const bool done = (UseTemporaryHome(home.path()), true);
  (void)done;
}

}  // namespace test_support
