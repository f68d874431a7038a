/*
 * Checks a database text against the kinds of the arguments before letting it act as a printf
 * format, since a conversion that does not match its argument is undefined behaviour in a variadic
 * call. A text that fails is logged and returned unchanged, its arguments unused.
 */
#include "camp/panel/panel_format.h"

#include <cstdarg>
#include <string>

#include "vlib/log.h"

namespace velkor::camp {

namespace {

// A damaged table's "%999999999d" would ask for a gigabyte of padding.
constexpr int kLargestFieldWidth = 255;

bool skip_bounded_number(const char*& at) {
  int value = 0;
  while (*at >= '0' && *at <= '9') {
    value = value * 10 + (*at++ - '0');
    // Checking after each digit also keeps value from overflowing: it is at most 255 before the
    // next step, so it never passes 2559.
    if (value > kLargestFieldWidth) return false;
  }
  return true;
}

bool conversion_fits(char conversion, char kind) {
  if (kind == 's') return conversion == 's';
  return std::string_view("diuxXc").find(conversion) != std::string_view::npos;
}

}  // namespace

bool panel_format_fits(const string_t& format, std::string_view kinds) {
  size_t used = 0;
  for (const char* at = format.c_str(); *at != '\0'; ++at) {
    if (*at != '%') continue;
    ++at;
    if (*at == '%') continue;
    while (*at != '\0' && std::string_view("-+ #0").find(*at) != std::string_view::npos) ++at;
    if (!skip_bounded_number(at)) return false;
    if (*at == '.') {
      ++at;
      if (!skip_bounded_number(at)) return false;
    }
    // Length modifiers and '*' are refused here too, as in "%ld" or "%*d", because they would
    // change how the arguments are read.
    if (*at == '\0' || used >= kinds.size() || !conversion_fits(*at, kinds[used])) return false;
    ++used;
  }
  return used == kinds.size();
}

string_t format_panel_text(const string_t& format, const char* kinds, ...) {
  if (!panel_format_fits(format, kinds)) {
    LogPrintf("camp:panel text: warning. text shown unformatted. %s", format.c_str());
    return format;
  }
  string_t result;
  va_list args;
  va_start(args, kinds);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  result.vformat(format.c_str(), args);
#pragma GCC diagnostic pop
  va_end(args);
  return result;
}

}  // namespace velkor::camp
