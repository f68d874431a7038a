// Placeholder until the log file lands: lines go to standard error only.
#include "vlib/log.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

int loggingEnabled = 1;

const wchar_t* GetLogFilePath() { return L""; }

void LogPrintf(const char* format, ...) {
  if (!loggingEnabled) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void LogPrintfW(const wchar_t*, ...) {}
void LogWriteA(const char* text) { std::fprintf(stderr, "%s", text); }
void LogWriteAIfEnabled(const char* text) {
  if (loggingEnabled) LogWriteA(text);
}
void LogWriteW(const wchar_t*) {}
std::ostream& GetLogStream() { return std::cerr; }
namespace velkor::LOG {
std::ostream& log_endl(std::ostream& stream) { return stream << "\r\n" << std::flush; }
}  // namespace velkor::LOG
