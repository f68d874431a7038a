#pragma once
// Reads a small text file of the system (/proc, /etc) whole; empty when it cannot be read.
#include <string>

namespace platform::sysinfo {

std::string ReadSystemTextFile(const char* path);

}  // namespace platform::sysinfo
