/*
 * Describes the running system from three sources: an os-release file for the distribution, uname
 * for the kernel and machine, and the locale variables for the language. Each source may fail on
 * its own; its fields then stay empty, or the language becomes "C".
 */
#include "platform/sysinfo/os_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/sysinfo/text_file.h"

namespace platform::sysinfo {
namespace {

// A value of os-release: optionally quoted, with backslash escapes inside double quotes.
std::string Unquote(const std::string& raw) {
  // A single quote character or unequal ends do not count as quoting, and the text comes back
  // unchanged.
  if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front()) {
    return raw;
  }
  const char quote = raw.front();
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    // Drops the backslash and keeps the next character, so "a\"b" gives a"b. The bound stops the
    // closing quote from being taken as an escaped character.
    if (quote == '"' && raw[i] == '\\' && i + 2 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

}  // namespace

std::string ParseOsReleaseName(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    values[line.substr(0, equals)] = Unquote(line.substr(equals + 1));
  }
  // operator[] yields an empty string for a missing key, so missing and empty values are treated
  // alike.
  if (!values["PRETTY_NAME"].empty()) return values["PRETTY_NAME"];
  std::string name = values["NAME"];
  const std::string& version = values["VERSION"];
  if (!name.empty() && !version.empty()) name += ' ';
  return name + version;
}

OsDescription ReadOsDescription() {
  OsDescription os;
  std::string text = ReadSystemTextFile("/etc/os-release");
  if (text.empty()) text = ReadSystemTextFile("/usr/lib/os-release");
  os.pretty_name = ParseOsReleaseName(text);
  utsname names{};
  if (uname(&names) == 0) {
    os.sysname = names.sysname;
    os.release = names.release;
    os.machine = names.machine;
  }
  return os;
}

std::string UserLanguageName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string name = value;
    // Cuts encoding and modifier: "ja_JP.UTF-8" becomes "ja_JP". A value such as ".UTF-8" leaves
    // nothing, and the next variable is tried.
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (!name.empty()) return name;
  }
  return "C";
}

}  // namespace platform::sysinfo
