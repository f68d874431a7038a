/*
 * Builds printf-style exception text; FormatException only returns the exception and leaves the
 * throw to its caller, while RaiseNumberedError throws by itself.
 */
#include "vlib/files/data_file_exception.h"

#include <cstdarg>
#include <cstdio>

formatted_exception FormatException(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // Measuring uses up the list it is given, so the formatting pass needs its own.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return formatted_exception(std::move(text));
}

void RaiseNumberedError(unsigned number, const std::exception& error) {
  char text[4096];
  std::snprintf(text, sizeof text, "%u:%s", number, error.what());
  throw formatted_exception(text);
}
