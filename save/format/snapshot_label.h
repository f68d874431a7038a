#pragma once
// The label a slot's picture shows: the page text with ruby readings, colour tags and line ends
// taken out. Code page 932; a lead byte and its trail byte stay together.
#include <string>

namespace velkor::save {

// "{base/reading}" becomes "base"; a braced part without a slash vanishes. With no closing
// brace, the text after a slash is dropped, or, without a slash, only the brace.
std::string StripRubyText(const std::string& text);
// Removes every "[...]" part, brackets included.
std::string StripBracketTags(const std::string& text);
std::string CleanSnapshotLabel(const char* text);

}  // namespace velkor::save
