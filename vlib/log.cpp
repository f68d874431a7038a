#include "vlib/log.h"
#include "vlib/log_path_reset.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/file.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/text_helpers.h"

namespace fs = platform::fs;
namespace cp = platform::codepage;

int loggingEnabled = 1;

namespace {

constexpr size_t kLogPathCapacity = 32768;
constexpr size_t kMaxLineCharacters = 131066;  // before CR LF is added
constexpr size_t kMaxWideCharacters = 131070;
constexpr const wchar_t* kProductId = L"marrowen_1";

// Both stay usable while the process exits, when the log stream's last text is written.
std::mutex log_file_mutex;                 // one line at a time into the file
wchar_t log_file_path[kLogPathCapacity];   // empty until GetLogFilePath computes it

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii(const wchar_t* text) {
  for (; *text; ++text)
    if (*text < 0 || *text >= 0x80) return false;
  return true;
}

void write_to_debugger(const wchar_t* text) {
  if (is_ascii(text)) {
    // UTF-8 keeps ASCII as it is: most lines go out through a small buffer.
    char chunk[256];
    size_t used = 0;
    for (; *text; ++text) {
      chunk[used++] = static_cast<char>(*text);
      if (used == sizeof chunk) {
        std::fwrite(chunk, 1, used, stderr);
        used = 0;
      }
    }
    std::fwrite(chunk, 1, used, stderr);
    return;
  }
  const std::string utf8 = cp::wide_to_utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

// The text of a line on its way into the file, kept from line to line. Lines are written while
// the process exits too, so the storage is never destroyed. Log lock held.
struct file_text_t {
  std::string native_path;
  fs::PathResolver resolver;
  std::u16string units;
  std::string bytes;
};

file_text_t& file_text() {
  static file_text_t& kept = *new file_text_t;
  return kept;
}

void append_to_file(const wchar_t* text) {
  std::lock_guard lock(log_file_mutex);
  if (log_file_path[0] == L'\0') return;
  file_text_t& kept = file_text();
  // Opened for each line, so that every line is in the file when the next begins.
  fs::File file;
  uint32_t error;
  cp::wide_to_file_name(log_file_path, kept.native_path);
  if (!file.open(kept.native_path, fs::kGenericWrite, fs::kShareRead, fs::kOpenAlways,
                 fs::kFlagRandomAccess | fs::kAttributeNormal, error, kept.resolver))
    return;
  uint64_t end = 0;
  if (!file.size(end, error) || !file.seek(static_cast<int64_t>(end), error)) return;
  std::string& bytes = kept.bytes;
  bytes.clear();
  if (end == 0) bytes = "\xFF\xFE";
  cp::wide_to_utf16(text, kept.units);
  for (char16_t unit : kept.units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  uint32_t written;
  file.write(bytes.data(), static_cast<uint32_t>(bytes.size()), written, error);
  file.close(error);
}

}  // namespace

const wchar_t* GetLogFilePath() {
  {
    std::lock_guard lock(log_file_mutex);
    if (log_file_path[0] != L'\0') return log_file_path;
  }
  // Built outside the log lock: the expansion takes the path lock, under which others may log.
  const std::wstring name = std::wstring(kProductId) + L".log";
  const std::wstring path = GetResourcePathW(0, name.c_str());
  std::lock_guard lock(log_file_mutex);
  if (log_file_path[0] == L'\0' && path.size() < kLogPathCapacity)
    std::wmemcpy(log_file_path, path.c_str(), path.size() + 1);
  return log_file_path;
}

void ForgetLogFilePath() {
  std::lock_guard lock(log_file_mutex);
  log_file_path[0] = L'\0';
}

void LogWriteW(const wchar_t* text) {
  if (!text || !*text) return;
  write_to_debugger(text);
  append_to_file(text);
}

void LogWriteA(const char* text) {
  if (!text || !*text) return;
  std::wstring wide = AnsiToWide(text);
  if (wide.size() > kMaxWideCharacters) wide.resize(kMaxWideCharacters);
  LogWriteW(wide.c_str());
}

void LogWriteAIfEnabled(const char* text) {
  if (loggingEnabled) LogWriteA(text);
}

void LogPrintf(const char* format, ...) {
  if (!loggingEnabled || !format) return;
  // Most lines fit the small buffer; only longer ones pay for the full one.
  char small[512];
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof small && is_ascii(std::string_view(small, static_cast<size_t>(n)))) {
    va_end(again);
    // Code page 932 keeps ASCII as it is, so most lines need no conversion.
    wchar_t wide[sizeof small + 2];
    std::copy(small, small + n, wide);
    std::wmemcpy(wide + n, L"\r\n", 3);
    LogWriteW(wide);
    return;
  }
  std::string line;
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    line.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    line.assign(std::min(static_cast<size_t>(n), kMaxLineCharacters) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    line.pop_back();
  }
  va_end(again);
  if (n < 0) return;
  line += "\r\n";
  LogWriteW(AnsiToWide(line).c_str());
}

void LogPrintfW(const wchar_t* format, ...) {
  if (!loggingEnabled || !format) return;
  // A memory stream gives the whole result and its length; a cut result of vswprintf has no
  // terminator.
  wchar_t* text = nullptr;
  size_t length = 0;
  FILE* stream = open_wmemstream(&text, &length);
  if (!stream) return;
  va_list args;
  va_start(args, format);
  std::vfwprintf(stream, format, args);
  va_end(args);
  std::fclose(stream);
  std::wstring line(text, std::min(length, kMaxLineCharacters));
  std::free(text);
  line += L"\r\n";
  LogWriteW(line.c_str());
}

namespace velkor::LOG {
namespace {

std::recursive_mutex& log_lock() {
  static constinit std::recursive_mutex lock;
  return lock;
}

// Collects stream output and hands each flushed piece to the log as one write.
class logstreambuf : public std::basic_streambuf<char> {
 public:
  logstreambuf() { buffer_.reserve(4096); }
  ~logstreambuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard lock(log_lock());
    if (c != 0) buffer_ += traits_type::to_char_type(c);
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::lock_guard lock(log_lock());
    for (std::streamsize i = 0; i < count; ++i)
      if (text[i] != '\0') buffer_ += text[i];
    return count;
  }

  int sync() override {
    std::lock_guard lock(log_lock());
    if (buffer_.empty()) return 0;
    if (loggingEnabled) LogWriteA(buffer_.c_str());
    buffer_.clear();
    return 0;
  }

 private:
  std::string buffer_;
};

class logstream : public std::ostream {
 public:
  logstream() : std::ostream(&buffer_) {}

 private:
  logstreambuf buffer_;
};

}  // namespace

std::ostream& log_endl(std::ostream& stream) { return stream << "\r\n" << std::flush; }

}  // namespace velkor::LOG

std::ostream& GetLogStream() {
  static velkor::LOG::logstream stream;
  return stream;
}

// The stream is made during static initialisation, on the main thread, before any data-file
// reader on a loader thread can word an error through it.
[[maybe_unused]] static std::ostream& log_stream_made_before_main = GetLogStream();
