#pragma once
// The game's log: printf-style lines appended to the UTF-16LE log file (one open-append-close
// per line, so a crash never loses what was written) and echoed to standard error, which
// stands in for the debugger output.
#include <ostream>

// 1 at start; code that would flood the log saves it, sets it to 0 around its work and restores it.
extern int loggingEnabled;

// The log file's full path ("<product>.log" in the write folder); computed on the first call.
const wchar_t* GetLogFilePath();

void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintfW(const wchar_t* format, ...);
void LogWriteA(const char* text);
void LogWriteAIfEnabled(const char* text);
void LogWriteW(const wchar_t* text);

// The process-wide log stream; each diagnostic ends with velkor::LOG::log_endl.
std::ostream& GetLogStream();

namespace velkor::LOG {
std::ostream& log_endl(std::ostream& stream);
}  // namespace velkor::LOG
