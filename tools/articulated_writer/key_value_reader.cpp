/*
 * Turns the words of a description into numbers and key values. ReadKeyValue picks the form by the
 * tag's kind, fills only the matching fields of KeyValue and demands that the words from `first`
 * to the end are exactly the value. ReadReal and ReadWhole accept a word only if the whole of it
 * is a number in range, and leave the target alone otherwise. Reasons carry no line number;
 * FigureLineReader adds it.
 */
#include "tools/articulated_writer/key_value_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace articulated_writer {
namespace {

bool ReadColour(const std::string& word, uint32_t& argb) {
  if (word.size() != 8) return false;
  // Each character is tested because strtoul alone would also take a sign, leading spaces or "0x".
  // Eight digits always fit 32 bits.
  for (char c : word)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  argb = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
  return true;
}

// `first` must not lie past the end of the words, or the count would wrap round.
bool ReadColourBlend(const std::vector<std::string>& words, size_t first, KeyValue& value, std::string& reason) {
  const size_t count = words.size() - first;
  value.target = count > 0 ? words[first] : "";
  value.blend = count > 1 ? words[first + 1] : "";
  const size_t entries = value.target == "whole" ? 1 : value.target == "vertex" ? 4 : 0;
  // The exact count is settled before any colour is read, so the loop below cannot run past the
  // words: "whole" takes 4 words, "vertex" 10.
  if (entries == 0 || !IsBlendName(value.blend) || count != 2 + entries * 2) {
    reason = "a colour key is whole or vertex, a blend, then AARRGGBB RATE once or for each corner";
    return false;
  }
  value.colours.resize(entries);
  for (size_t i = 0; i < entries; ++i) {
    // Colour and rate alternate after the two leading words; the third corner (i = 2) has its
    // colour at first + 6 and its rate at first + 7.
    if (!ReadColour(words[first + 2 + i * 2], value.colours[i].argb)) {
      reason = "a colour is 8 hexadecimal digits AARRGGBB";
      return false;
    }
    if (!ReadReal(words[first + 3 + i * 2], value.colours[i].rate)) {
      reason = "expected a number";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadReal(const std::string& word, float& value) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  const double parsed = std::strtod(word.c_str(), &end);
  // An empty word needs its own test, since strtod then stops at the terminator as if all had been
  // read. The last test refuses "inf" and "nan", and also 1e39, which fits a double but not a
  // float.
  if (word.empty() || errno != 0 || *end != '\0' || !std::isfinite(static_cast<float>(parsed))) return false;
  value = static_cast<float>(parsed);
  return true;
}

bool ReadWhole(const std::string& word, uint32_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(word.c_str(), &end, 10);
  // strtoull takes a leading minus and wraps the number round instead of failing, hence the test
  // for '-'. 4294967295 is the largest value accepted.
  if (word.empty() || word[0] == '-' || errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ReadKeyValue(KeyValueKind kind, const std::vector<std::string>& words, size_t first, KeyValue& value,
                  std::string& reason) {
  const size_t count = first <= words.size() ? words.size() - first : 0;
  switch (kind) {
    case KeyValueKind::Number:
      if (count == 1 && ReadReal(words[first], value.number)) return true;
      reason = "the value is one number";
      return false;
    case KeyValueKind::Flag:
      if (count == 1 && (words[first] == "0" || words[first] == "1")) {
        value.flag = words[first] == "1";
        return true;
      }
      reason = "the value is 0 or 1";
      return false;
    case KeyValueKind::Cell:
    case KeyValueKind::Word:
      if (count == 1) {
        value.word = words[first];
        return true;
      }
      reason = "the value is one word";
      return false;
    case KeyValueKind::Colour:
      return ReadColourBlend(words, first, value, reason);
    case KeyValueKind::Deform:
      if (count == value.corners.size()) {
        bool read = true;
        // Stops at the first word that is not a number; corners read before it stay changed
        // although the result is false.
        for (size_t i = 0; i < count && read; ++i) read = ReadReal(words[first + i], value.corners[i]);
        if (read) return true;
      }
      reason = "a deformation is X Y for each corner LT RT LB RB";
      return false;
  }
  // Each listed kind returns inside the switch, so only a value outside the enum gets here.
  reason = "the tag's value is not known";
  return false;
}

}  // namespace articulated_writer
