#include "camp/options/sort_choice_help.h"

#include <cstddef>
#include <vector>

#include "vlib/text/cp932_lead_byte.h"

namespace velkor::camp {
namespace {

constexpr const char* kChoiceNames[kSortChoiceCount] = {"整頓しない", "ダンジョンでは整頓しない", "整頓できる",
                                                        "自動で整頓する"};

constexpr const char kSortHelp[] =
    "道具を整頓するかどうかを決めます。\n"
    "\n"
    "整頓しない\t\t整頓コマンドが表示されません。\n"
    "ダンジョンでは整頓しない\tダンジョン内では整頓コマンドが表示されません。\n"
    "整頓できる\t\t整頓コマンドが表示されます。\n"
    "自動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n"
    "\n"
    "Shiftキーを押しながら道具一覧を開いたときは "
    "この設定を無視し、整頓コマンドを表示します。";

constexpr int kShiftNoteAbsentChoice = 2;

bool is_line_break(char c) { return c == '\r' || c == '\n'; }
bool is_field_break(char c) { return c == '\t' || is_line_break(c); }

// Tab, CR, LF and space are never the second byte of a double-byte character,
// so the scans below may look at single bytes; only character steps need the
// lead-byte rule.
size_t char_length(std::string_view text, size_t at) {
  return at + 1 < text.size() && IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
}

bool is_space_at(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  // The full-width space.
  return c == 0x81 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x40;
}

// The start of the last character that is not white space; npos when there is
// none.
size_t last_visible(std::string_view text) {
  size_t found = std::string_view::npos;
  for (size_t at = 0; at < text.size(); at += char_length(text, at))
    if (!is_space_at(text, at)) found = at;
  return found;
}

struct cut_t {
  std::vector<std::string_view> descriptions;
  size_t end = 0;
};

// Every run of tabs followed by text up to the next tab or line break, in
// order.
cut_t tabbed_descriptions(std::string_view help) {
  cut_t cut;
  size_t at = 0;
  while (at < help.size()) {
    const size_t tab = help.find('\t', at);
    if (tab == std::string_view::npos) break;
    size_t start = tab;
    while (start < help.size() && help[start] == '\t') ++start;
    size_t stop = start;
    while (stop < help.size() && !is_field_break(help[stop])) ++stop;
    if (stop > start) {
      cut.descriptions.push_back(help.substr(start, stop - start));
      cut.end = stop;
    }
    at = stop;
  }
  return cut;
}

// The first line part from `from` on that is at least two characters long,
// starts with no tab and is followed by nothing but white space: the note
// closing the text.
std::string_view closing_note(std::string_view help, size_t from) {
  const size_t visible = last_visible(help);
  if (visible == std::string_view::npos) return {};
  size_t at = from;
  while (at < help.size()) {
    if (is_field_break(help[at])) {
      ++at;
      continue;
    }
    size_t line_end = at;
    while (line_end < help.size() && !is_line_break(help[line_end])) ++line_end;
    if (line_end <= visible) {
      at = line_end;
      continue;
    }
    if (at + char_length(help, at) < line_end) return help.substr(at, line_end - at);
    at += char_length(help, at);
  }
  return {};
}

// Each run of line breaks becomes "/{00}": a new balloon line, indented.
std::string balloon_lines(const std::string& body) {
  std::string out;
  for (size_t at = 0; at < body.size();) {
    if (!is_line_break(body[at])) {
      out += body[at++];
      continue;
    }
    while (at < body.size() && is_line_break(body[at])) ++at;
    out += "/{00}";
  }
  return out;
}

}  // namespace

const char* sort_choice_name(int choice) {
  return choice >= 0 && choice < kSortChoiceCount ? kChoiceNames[choice] : "";
}

std::string_view sort_help_text() { return std::string_view(kSortHelp, sizeof(kSortHelp) - 1); }

std::string sort_choice_help(std::string_view help, int choice) {
  const cut_t cut = tabbed_descriptions(help);
  std::string body;
  if (choice >= 0 && static_cast<size_t>(choice) < cut.descriptions.size())
    body = "{00}" + std::string(cut.descriptions[static_cast<size_t>(choice)]);
  if (choice != kShiftNoteAbsentChoice) {
    const std::string_view note = closing_note(help, cut.end);
    if (!note.empty()) {
      if (!body.empty()) body += "\n";
      body += note;
    }
  }
  return balloon_lines(body);
}

}  // namespace velkor::camp
