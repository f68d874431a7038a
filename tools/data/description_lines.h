#pragma once
// The small text descriptions the sample generators read: one instruction a line, words split
// at blanks, double-quoted words kept whole (no escapes), "#" outside quotes starting a comment.
#include <string>
#include <vector>

struct DescriptionLine {
  int number = 0;  // 1-based, for messages
  std::vector<std::string> words;
};

// False (with a message naming the file and line) when a quote is not closed or the file
// cannot be read. `quoted` marks which words were quoted.
bool ReadDescription(const char* path, std::vector<DescriptionLine>& lines, std::vector<std::vector<bool>>* quoted);
// A number in decimal or "0x" hexadecimal, with an optional sign; false when it is not one.
bool ParseWholeNumber(const std::string& word, long long& value);
bool ParseRealNumber(const std::string& word, double& value);
