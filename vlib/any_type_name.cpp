#include "vlib/any_type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

// GCC 12 reports false "may be used uninitialized" warnings inside <regex> itself.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace any::detail {

std::string BoxTypeName(const any_body_t<void>& body) {
  const char* raw = typeid(body).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : raw;

  static const std::regex kTag(R"((^|[^\w])(class|struct)\s+)");
  static const std::regex kBody(
      R"(^\s*any\s*\:\:\s*detail\s*\:\:\s*any_body_t\s*\<\s*(.+)\s*\>\s*$)");
  static const std::regex kSpaceBeforeClose(R"(\s+\>)");
  static const std::regex kTrailingSpace(R"(\s+$)");
  name = std::regex_replace(name, kTag, "$1");
  std::smatch match;
  if (std::regex_match(name, match, kBody)) name = match[1].str();
  name = std::regex_replace(name, kSpaceBeforeClose, ">");
  name = std::regex_replace(name, kTrailingSpace, "");
  return name;
}

}  // namespace any::detail
