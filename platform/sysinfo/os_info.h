#pragma once
// The operating system: the distribution's name from /etc/os-release and the kernel from uname.
#include <string>

namespace platform::sysinfo {

struct OsDescription {
  std::string pretty_name;  // PRETTY_NAME, else NAME and VERSION; empty when unknown
  std::string sysname;      // "Linux"
  std::string release;      // kernel release, "6.1.0-18-amd64"
  std::string machine;      // "x86_64"
};

// The distribution's name from the text of an os-release file.
std::string ParseOsReleaseName(const std::string& text);
OsDescription ReadOsDescription();

// The user's language as the locale names it ("ja_JP"), from LC_ALL, LC_MESSAGES or LANG;
// "C" when none is set.
std::string UserLanguageName();

}  // namespace platform::sysinfo
