#include "vlib/any_type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>

namespace any::detail {
namespace {

// White space and word characters of the classic locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsWord(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

size_t SkipSpace(const std::string& text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

bool Take(const std::string& text, size_t& at, std::string_view word) {
  if (text.compare(at, word.size(), word) != 0) return false;
  at += word.size();
  return true;
}

// The end of "class" or "struct" at `at` and the white space after it, which must not be empty.
std::optional<size_t> TagEnd(const std::string& text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  size_t end = at;
  if (!Take(text, end, "class") && !Take(text, end, "struct")) return std::nullopt;
  if (end >= text.size() || !IsSpace(text[end])) return std::nullopt;
  return SkipSpace(text, end);
}

// A tag counts at the start of the name or after a character that is not part of a word and
// not part of the tag dropped just before it.
std::string DropTags(const std::string& name) {
  std::string kept;
  size_t copied = 0;
  size_t at = 0;
  while (at < name.size()) {
    std::optional<size_t> end;
    bool keep_before = false;
    if (at == 0) end = TagEnd(name, 0);
    if (!end && !IsWord(name[at])) {
      end = TagEnd(name, at + 1);
      keep_before = true;
    }
    if (!end) {
      ++at;
      continue;
    }
    kept.append(name, copied, at - copied);
    if (keep_before) kept += name[at];
    copied = at = *end;
  }
  kept.append(name, copied);
  return kept;
}

// T of "any::detail::any_body_t<T>", white space allowed around each token. T is the longest
// stretch before the last '>' that holds no line end and leaves only white space before the '>'.
std::optional<std::string> HeldType(const std::string& name) {
  size_t at = SkipSpace(name, 0);
  for (std::string_view token : {"any", "::", "detail", "::", "any_body_t", "<"}) {
    if (!Take(name, at, token)) return std::nullopt;
    if (token != "<") at = SkipSpace(name, at);
  }
  const size_t open_end = at;
  size_t last = name.size();
  while (last > open_end && IsSpace(name[last - 1])) --last;
  if (last == open_end || name[last - 1] != '>') return std::nullopt;
  const size_t close = last - 1;

  size_t start = SkipSpace(name, open_end);
  if (start == close) {
    // Nothing but white space inside: the held type is the last of it that is not a line end.
    do {
      if (start == open_end) return std::nullopt;
      --start;
    } while (IsLineEnd(name[start]));
  }
  size_t end = start;
  while (end < close && !IsLineEnd(name[end])) ++end;
  for (size_t rest = end; rest < close; ++rest)
    if (!IsSpace(name[rest])) return std::nullopt;
  return name.substr(start, end - start);
}

std::string DropSpaceBeforeClose(const std::string& name) {
  std::string kept;
  size_t at = 0;
  while (at < name.size()) {
    const size_t after = SkipSpace(name, at);
    if (after == at) {
      kept += name[at++];
      continue;
    }
    if (after == name.size() || name[after] != '>') kept.append(name, at, after - at);
    at = after;
  }
  return kept;
}

}  // namespace

std::string CleanTypeName(const std::string& name) {
  std::string cleaned = DropTags(name);
  if (std::optional<std::string> held = HeldType(cleaned)) cleaned = std::move(*held);
  cleaned = DropSpaceBeforeClose(cleaned);
  size_t end = cleaned.size();
  while (end > 0 && IsSpace(cleaned[end - 1])) --end;
  cleaned.resize(end);
  return cleaned;
}

std::string BoxTypeName(const any_body_t<void>& body) {
  const char* raw = typeid(body).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return CleanTypeName((status == 0 && demangled) ? demangled.get() : raw);
}

}  // namespace any::detail
