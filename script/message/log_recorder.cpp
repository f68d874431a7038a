/*
 * Cleans a whole message and puts it into the log without disturbing the page being filled.
 * RecordMessageToLog swaps the window's current entry out, fills a fresh one, commits it and puts
 * the page back. The clean-up works on wide strings and the result is stored as ANSI bytes; one
 * line that cannot be converted switches the prefix removal and folding off for the whole message.
 */
#include "script/message/log_recorder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "device/text/markup_text.h"
#include "platform/codepage/codepage.h"
#include "script/message/log_text_patterns.h"
#include "script/message/message_log.h"

namespace cp = platform::codepage;

namespace {

constexpr size_t kMaxLogLines = 3;

bool ToWide(const std::string& text, std::wstring& out) { return cp::to_wide(text, cp::kAnsi, out); }

std::string ToNarrow(const std::wstring& text) {
  std::string out;
  if (!cp::from_wide(text, cp::kAnsi, out)) out.clear();
  return out;
}

// The line's bytes without colour tags and icon codes.
std::string StrippedNarrow(const std::wstring& line) {
  const std::string narrow = ToNarrow(line);
  std::string stripped(narrow.size() + 1, '\0');
  stripped.resize(StripTextTags(stripped.data(), narrow.data(), narrow.data() + narrow.size(), 0));
  return stripped;
}

bool IsBlankLogLine(const std::wstring& line) {
  std::wstring stripped;
  if (!ToWide(StrippedNarrow(line), stripped)) return false;
  return stripped.empty() || IsBlankRun(stripped);
}

void AppendTextLines(const char* text, std::vector<std::string>& lines) {
  if (!text || !*text) {
    lines.emplace_back();
    return;
  }
  std::wstring wide;
  if (!ToWide(text, wide)) {
    lines.emplace_back(text);
    return;
  }
  wide = RemoveIconCodes(wide);
  const std::vector<std::wstring> parts = HasLineBreak(wide) ? SplitLogLines(wide) : std::vector<std::wstring>{wide};
  // Parts are gathered here first, so a failure halfway adds the whole text as one line and no
  // pieces of it.
  std::vector<std::string> narrow;
  for (const std::wstring& part : parts) {
    std::string line;
    if (!cp::from_wide(part, cp::kAnsi, line)) {
      lines.emplace_back(text);
      return;
    }
    narrow.push_back(std::move(line));
  }
  for (std::string& line : narrow) lines.push_back(std::move(line));
}

std::vector<std::wstring> FoldLines(const std::vector<std::wstring>& lines) {
  std::vector<size_t> weights;
  for (const std::wstring& line : lines) weights.push_back(StrippedNarrow(line).size());
  const size_t heaviest = *std::max_element(weights.begin(), weights.end());
  const size_t first = std::find(weights.begin(), weights.end(), heaviest) - weights.begin();
  const size_t last = weights.size() - 1 - (std::find(weights.rbegin(), weights.rend(), heaviest) - weights.rbegin());
  const auto begin = lines.begin();
  const auto end = lines.end();
  if (first == 0) return {lines.front(), JoinLogLines(begin + 1, end)};
  if (last == lines.size() - 1) return {JoinLogLines(begin, end - 1), lines.back()};
  return {JoinLogLines(begin, begin + first), lines[first], JoinLogLines(begin + first + 1, end)};
}

}  // namespace

void RecordMessageToLog(CMessageWindow& window, const char* text, const char* name, const char* voice,
                        const char* face) {
  CMessageEntry saved;
  // CommitMessageEntry works on the window from GetMessageWindow, so `window` must be that one.
  // With the backlog open nothing is filled or logged, and the page still comes back at the end.
  std::swap(saved, window.current);
  CMessageEntry& entry = window.current;
  if (!IsBacklogOpen()) {
    ResetMessageEntry(entry);  // takes the current layer's font
    entry.name = name ? name : "";
    entry.face = face ? face : "";
    entry.voices.emplace_back(voice ? voice : "");
    AppendTextLines(text, entry.lines);

    std::vector<std::wstring> lines;
    bool converted = true;
    for (const std::string& line : entry.lines) {
      std::wstring wide;
      converted = converted && ToWide(line, wide);
      lines.push_back(RemoveControlPrefixes(wide));
    }
    // A line that is not valid text is logged as it came rather than lost.
    if (converted) {
      // Blank lines go only when there are more than three lines: five with two blank ones end as
      // three and are not folded.
      if (lines.size() > kMaxLogLines) {
        lines.erase(std::remove_if(lines.begin(), lines.end(), IsBlankLogLine), lines.end());
      }
      if (lines.size() > kMaxLogLines) lines = FoldLines(lines);
      entry.lines.clear();
      for (const std::wstring& line : lines) entry.lines.push_back(ToNarrow(line));
    }
  }
  CommitMessageEntry();
  window.current = std::move(saved);
}
