/*
 * Splits description files into words and turns words into numbers. ReadDescription drops lines
 * without words but still counts them, so a line's number matches the file. It appends to `lines`
 * and, when given, to `quoted` in step, so the same index serves both. The two number readers
 * accept a word only when all of it was used.
 */
#include "tools/data/description_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

bool ReadDescription(const char* path, std::vector<DescriptionLine>& lines, std::vector<std::vector<bool>>* quoted) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "marrowen-data: cannot read '%s'\n", path);
    return false;
  }
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // The file is opened as binary, so a Windows line end leaves its '\r' here.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    DescriptionLine line;
    line.number = number;
    std::vector<bool> marks;
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ' || text[i] == '\t') {
        ++i;
      } else if (text[i] == '#') {
        break;
      } else if (text[i] == '"') {
        const size_t end = text.find('"', i + 1);
        if (end == std::string::npos) {
          std::fprintf(stderr, "marrowen-data: %s:%d: the quote is not closed\n", path, number);
          return false;
        }
        // An empty pair of quotes still makes a word, an empty one.
        line.words.push_back(text.substr(i + 1, end - i - 1));
        marks.push_back(true);
        i = end + 1;
      } else {
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '#') ++end;
        // A quote inside a bare word is an ordinary character, while '#' ends it: ab#c gives "ab".
        line.words.push_back(text.substr(i, end - i));
        marks.push_back(false);
        i = end;
      }
    }
    if (line.words.empty()) continue;
    lines.push_back(std::move(line));
    if (quoted) quoted->push_back(std::move(marks));
  }
  return true;
}

bool ParseWholeNumber(const std::string& word, long long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and does not clear it on success.
  errno = 0;
  value = std::strtoll(word.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0';
}

bool ParseRealNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // The finite test refuses "inf", "nan" and overflow such as "1e999".
  return end && *end == '\0' && std::isfinite(value);
}
