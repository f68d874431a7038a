#pragma once
// The "#n" global words of message text and the plain form of a marked-up line.
#include <string>

// 0 "Result" (%d), 1 "Code" (%d), 2 and 3 the same unsigned, 4 and 5 the same read as reals;
// any other number logs an error and gives "".
std::string GetGlobalWord(int number);
// Every "#" followed by decimal digits replaced by its word.
std::string ExpandGlobalWords(const std::string& text);
// The words expanded, ruby replaced by its base text, colour tags removed; an unterminated
// "[" or "{" drops the rest of the text.
std::string StripMessageTags(const std::string& text);
