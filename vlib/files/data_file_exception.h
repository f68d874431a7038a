#pragma once
// Exceptions whose text is formatted printf-style, thrown by the data-file readers.
#include <exception>
#include <string>

class formatted_exception : public std::exception {
 public:
  explicit formatted_exception(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// An exception whose text is the format filled with the arguments (measured first, then
// formatted into a string of that length).
formatted_exception FormatException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Throws an exception whose text is "<number>:<what>", cut to 4,095 characters.
[[noreturn]] void RaiseNumberedError(unsigned number, const std::exception& error);
