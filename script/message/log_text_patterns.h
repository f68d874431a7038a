#pragma once
// The text clean-up of recorded messages, written as plain scans over UTF-32 copies (a
// recursive pattern matcher can overflow the stack on long lines). Each keeps the meaning of
// its pattern, named beside it.
#include <string>
#include <utility>
#include <vector>

// Blank characters: U+3000, blank, tab, CR, LF (and the other ASCII white space for "\s").
bool IsLogBlank(wchar_t c);
// "\w": ASCII letters, digits and "_".
bool IsLogWordChar(wchar_t c);

// "\{[\da-fA-F]*\}" removed everywhere.
std::wstring RemoveIconCodes(const std::wstring& text);
// "[\r\n]"
bool HasLineBreak(const std::wstring& text);
// "\r\n?" replaced by LF, then every "[^\n]+".
std::vector<std::wstring> SplitLogLines(const std::wstring& text);
// "^&\-?\w|[*@+!]" removed once (the leading form only at the start).
std::wstring RemoveControlPrefixesOnce(const std::wstring& text);
// The above repeated until the text no longer gets shorter.
std::wstring RemoveControlPrefixes(const std::wstring& text);
// "[\s　]+" over the whole text (an empty text does not match).
bool IsBlankRun(const std::wstring& text);

// Skips blanks and complete open..close tags from the start: (rest, last tag's text).
std::pair<std::wstring, std::wstring> SplitLeadingTags(const std::wstring& text, wchar_t open, wchar_t close);
// Keeps the last colour tag that opens the line and drops the other tags and blanks at both ends.
std::wstring NormalizeLogLine(const std::wstring& line);
// The normalised lines joined by " []".
std::wstring JoinLogLines(std::vector<std::wstring>::const_iterator begin, std::vector<std::wstring>::const_iterator end);
