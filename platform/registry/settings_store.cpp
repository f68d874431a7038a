/*
 * Keeps one parsed copy of the settings file in memory and reloads it when the file's stamp
 * differs from the one remembered. Readers take the cache mutex, refresh the copy and visit it.
 * Writers take the mutex, then the lock file, refresh, edit a second copy, replace the file and
 * only then adopt that copy with its new stamp. The generation number rises on each reload and
 * each successful write.
 */
#include "platform/registry/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/fs/create_folders.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "platform/fs/folders.h"
#include "platform/fs/move_file.h"
#include "platform/fs/temp_file.h"
#include "platform/registry/registry.h"

namespace platform::registry {
namespace {

namespace fs = platform::fs;

constexpr const char* kFolder = "Ostrelan/";
constexpr const char* kFileName = "registry.txt";
constexpr const char* kLockName = "registry.lock";
// Settings are a few kilobytes; a larger file is not ours to load, and not ours to overwrite.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

struct FileStamp {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  // The path is compared too, because the settings folder is looked up on every call and may move.
  // Replacing the file normally changes its inode, which shows a change even when the size is the
  // same.
  bool operator==(const FileStamp& other) const {
    return path == other.path && exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct Cache {
  std::mutex mutex;
  bool valid = false;
  FileStamp stamp;
  uint32_t load_error = kErrorSuccess;
  SettingsDocument document;
};

// Atomic so that settings_generation can read it without taking the cache mutex.
std::atomic<uint64_t> generation{1};

Cache& cache() {
  static Cache state;
  return state;
}

std::string settings_folder() { return fs::config_folder() + kFolder; }

FileStamp stamp_of(const std::string& path) {
  FileStamp stamp;
  stamp.path = path;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
  }
  return stamp;
}

uint32_t read_whole_file(const std::string& path, std::string& text) {
  fs::File file;
  uint32_t error = 0;
  if (!file.open(path, fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, 0, error)) return error;
  uint64_t size = 0;
  if (!file.size(size, error)) return error;
  // Checked before the buffer is sized; it also keeps the size within the 32-bit count that the
  // read takes.
  if (size > static_cast<uint64_t>(kMaxFileSize)) return kErrorRegistryCorrupt;
  text.resize(static_cast<size_t>(size));
  uint32_t done = 0;
  if (!file.read(text.data(), static_cast<uint32_t>(size), done, error)) return error;
  text.resize(done);
  return kErrorSuccess;
}

// Brings the cache up to date with the file; caller holds the cache lock.
void refresh(Cache& state) {
  const FileStamp stamp = stamp_of(settings_file_path());
  if (state.valid && state.stamp == stamp) return;
  generation.fetch_add(1);
  // This stamp was taken before the file is read. If the file changes in between, the next call
  // sees a different stamp and loads again; a stamp taken afterwards could hide that change.
  state.stamp = stamp;
  state.valid = true;
  state.document = SettingsDocument();
  state.load_error = kErrorSuccess;
  if (!stamp.exists) return;
  std::string text;
  state.load_error = read_whole_file(stamp.path, text);
  if (state.load_error == kErrorSuccess) state.document = parse_settings(text);
}

std::atomic<uint32_t> lock_wait_ms{5000};

// Holds an exclusive lock on the lock file while it lives (when the file can be made). Another
// process's change takes milliseconds; a holder that never lets go (stopped, or stuck) must
// not hold this one up for ever, so the wait is bounded.
class ProcessLock {
 public:
  // The lock goes with the descriptor, so closing it in the destructor releases it. O_CLOEXEC
  // keeps a program started meanwhile from inheriting the descriptor and holding the lock longer.
  explicit ProcessLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0) return;
    const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms.load());
    // flock has no time limit of its own, so a non-blocking try is repeated every 5 ms; a wait of
    // 5000 ms allows about 1000 tries.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
      if (std::chrono::steady_clock::now() >= give_up_at) {
        timed_out_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~ProcessLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  bool timed_out() const { return timed_out_; }

 private:
  int fd_;
  bool timed_out_ = false;
};

// The text is written, flushed and closed under a temporary name in the same folder before the
// move, so a reader finds either the old file or the complete new one.
uint32_t replace_file(const std::string& folder, const std::string& path, const std::string& text) {
  std::string temporary;
  uint32_t error = 0;
  if (!fs::create_temp_file(folder, "reg", temporary, error)) return error;
  fs::File file;
  uint32_t written = 0, ignored = 0;
  const bool ok = file.open(temporary, fs::kGenericWrite, 0, fs::kCreateAlways, 0, error) &&
                  file.write(text.data(), static_cast<uint32_t>(text.size()), written, error) &&
                  file.flush(error) && file.close(error) &&
                  fs::move_file(temporary, path, fs::kMoveReplaceExisting | fs::kMoveWriteThrough, error);
  if (!ok) {
    // Cleanup reports into a separate variable so that the error that caused the failure is the
    // one returned.
    file.close(ignored);
    fs::delete_file(temporary, ignored);
    return error;
  }
  return kErrorSuccess;
}

}  // namespace

uint64_t settings_generation() { return generation.load(); }

void set_change_lock_wait_ms(uint32_t milliseconds) { lock_wait_ms = milliseconds; }

std::string settings_file_path() { return settings_folder() + kFileName; }

// The visitor runs with the cache mutex held, so it must not call read_settings or
// change_settings, and must copy out whatever it wants to keep.
uint32_t read_settings(const std::function<uint32_t(const SettingsDocument&)>& visit) {
  Cache& state = cache();
  std::lock_guard lock(state.mutex);
  refresh(state);
  if (state.load_error != kErrorSuccess) return state.load_error;
  return visit(state.document);
}

uint32_t change_settings(const std::function<uint32_t(SettingsDocument&, bool& changed)>& change) {
  Cache& state = cache();
  std::lock_guard lock(state.mutex);
  const std::string folder = settings_folder();
  uint32_t error = 0;
  fs::create_folder_chain(folder, error);
  ProcessLock process_lock(folder + kLockName);
  if (process_lock.timed_out()) return kErrorLockViolation;
  // Refreshed only once the lock file is held: an earlier load could miss another process's
  // change, and writing would then undo it.
  refresh(state);
  if (state.load_error != kErrorSuccess) return state.load_error;

  // Editing a copy leaves the cached document matching the file when nothing is changed or the
  // write fails.
  SettingsDocument edited = state.document;
  bool changed = false;
  const uint32_t result = change(edited, changed);
  if (!changed) return result;
  const std::string path = settings_file_path();
  error = replace_file(folder, path, write_settings(edited));
  if (error != kErrorSuccess) return error;
  state.document = std::move(edited);
  // Taken while the lock is still held, so the next refresh recognises this write and does not
  // parse the file again.
  state.stamp = stamp_of(path);
  generation.fetch_add(1);
  return result;
}

}  // namespace platform::registry
