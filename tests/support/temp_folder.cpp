#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marrowen-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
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
constexpr const char* kEnvironmentNames[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"};
}  // namespace

SavedEnvironment::SavedEnvironment() {
  for (const char* name : kEnvironmentNames) {
    const char* value = std::getenv(name);
    values_.emplace_back(value != nullptr, value ? value : "");
  }
}

SavedEnvironment::~SavedEnvironment() {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (values_[i].first) {
      setenv(kEnvironmentNames[i], values_[i].second.c_str(), 1);
    } else {
      unsetenv(kEnvironmentNames[i]);
    }
  }
}

void UseTemporaryHome(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "data");
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "tmp");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
}

void UseTemporaryHomeOnce() {
  static TempFolder home;
  static const bool done = (UseTemporaryHome(home.path()), true);
  (void)done;
}

}  // namespace test_support
