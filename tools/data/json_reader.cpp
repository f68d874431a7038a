/*
 * Parses a JSON text into a tree of json_value_t by recursive descent. ParseJson clears the result
 * and runs a json_parser over the text, in which parse_value picks a routine by the next
 * character, and arrays and objects call back into it for their contents. The routines share one
 * read position and one error message, and return false up the whole chain as soon as something
 * fails. Strings are decoded to UTF-8 and numbers are sorted into signed, unsigned or real.
 */
#include "tools/data/json_reader.h"

#include <charconv>
#include <cstdio>

namespace {

// Good for one document: the position and the error are not reset between calls of parse. It views
// the text without copying it, so the text must outlive the parser.
class json_parser {
 public:
  json_parser(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  bool parse(json_value_t& out, std::string& error) {
    skip_space();
    if (!parse_value(out, 0)) {
      error = error_;
      return false;
    }
    skip_space();
    // A valid value may be followed by white space only, so "1 2" is refused here.
    if (at_ < text_.size()) {
      fail("unexpected text after the document");
      error = error_;
      return false;
    }
    return true;
  }

 private:
  bool fail(const char* what) {
    if (!error_.empty()) return false;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "line %zu, column %zu: ", line, column);
    error_ = std::string(prefix) + what;
    return false;
  }

  bool at_end() const { return at_ >= text_.size(); }
  // The '\0' at the end matches no token, so callers need no separate bounds check; at_end tells
  // it from a real zero byte.
  char peek() const { return at_end() ? '\0' : text_[at_]; }

  void skip_space() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }

  bool expect_word(std::string_view word) {
    // Near the end substr yields a shorter piece, which simply compares unequal. The position
    // moves only on a match, so the error points at the start of the word.
    if (text_.substr(at_, word.size()) != word) return fail("unknown literal");
    at_ += word.size();
    return true;
  }

  // Expects white space to be skipped already and leaves the position just behind the value. Depth
  // counts only open arrays and objects: a limit of 1 accepts [1] and refuses [[1]], and a limit
  // of 0 accepts plain values alone.
  bool parse_value(json_value_t& out, std::size_t depth) {
    switch (peek()) {
      case '{':
        return parse_object(out, depth + 1);
      case '[':
        return parse_array(out, depth + 1);
      case '"':
        out.kind = json_value_t::kind_t::string;
        return parse_string(out.text);
      case 't':
        out.kind = json_value_t::kind_t::boolean;
        out.boolean = true;
        return expect_word("true");
      case 'f':
        out.kind = json_value_t::kind_t::boolean;
        return expect_word("false");
      case 'n':
        out.kind = json_value_t::kind_t::null;
        return expect_word("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(out);
        return fail(at_end() ? "unexpected end of the document" : "expected a value");
    }
  }

  bool enter(std::size_t depth) {
    // This check bounds the recursion, and so the stack used by nested input. It comes before the
    // step over the bracket, so the error points at the bracket.
    if (depth > max_depth_) return fail("arrays and objects nested too deeply");
    ++at_;
    skip_space();
    return true;
  }

  bool parse_array(json_value_t& out, std::size_t depth) {
    if (!enter(depth)) return false;
    out.kind = json_value_t::kind_t::array;
    // Empty arrays are settled here, so the loop below can insist on a value after each comma:
    // "[1,]" fails with "expected a value".
    if (peek() == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      out.items.emplace_back();
      if (!parse_value(out.items.back(), depth)) return false;
      skip_space();
      if (peek() == ',') {
        ++at_;
        skip_space();
        continue;
      }
      if (peek() == ']') {
        ++at_;
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  bool parse_object(json_value_t& out, std::size_t depth) {
    if (!enter(depth)) return false;
    out.kind = json_value_t::kind_t::object;
    if (peek() == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      if (peek() != '"') return fail("expected a member name");
      std::string key;
      if (!parse_string(key)) return false;
      skip_space();
      if (peek() != ':') return fail("expected ':'");
      ++at_;
      skip_space();
      // Members stay in document order and duplicates are kept: {"a":1,"a":2} yields two members
      // named a.
      out.members.push_back({std::move(key), json_value_t()});
      if (!parse_value(out.members.back().value, depth)) return false;
      skip_space();
      if (peek() == ',') {
        ++at_;
        skip_space();
        continue;
      }
      if (peek() == '}') {
        ++at_;
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }

  bool parse_hex4(unsigned& code) {
    if (text_.size() - at_ < 4) return fail("incomplete \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
      else return fail("bad hex digit in \\u escape");
    }
    return true;
  }

  // Splits the code point into six-bit groups behind a lead byte that tells the length: 0xE9
  // becomes C3 A9.
  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Called with the position just behind the backslash.
  bool parse_escape(std::string& out) {
    if (at_end()) return fail("unterminated string");
    const char c = text_[at_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      // Steps back so that the error points at the unknown character.
      default: --at_; return fail("unknown escape");
    }
    unsigned code;
    if (!parse_hex4(code)) return false;
    // A low surrogate is valid only as the second half of a pair, which is consumed below, so one
    // met here stands alone.
    if (code >= 0xDC00 && code <= 0xDFFF) return fail("unpaired low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(at_, 2) != "\\u") return fail("unpaired high surrogate");
      at_ += 2;
      unsigned low;
      if (!parse_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("unpaired high surrogate");
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, code);
    return true;
  }

  // Appends to the output, so callers pass an empty string.
  bool parse_string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_end()) return fail("unterminated string");
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
      // and be taken for a control character.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      ++at_;
      if (c == '\\') {
        if (!parse_escape(out)) return false;
      } else {
        out += c;
      }
    }
  }

  void skip_digits() {
    while (!at_end() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
  }

  bool parse_number(json_value_t& out) {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    // Nothing is read after a leading zero, so in "01" the 1 is left over and the caller refuses
    // it.
    if (peek() == '0') {
      ++at_;
    } else if (peek() >= '1' && peek() <= '9') {
      skip_digits();
    } else {
      return fail("expected a digit");
    }
    bool integral = true;
    if (peek() == '.') {
      integral = false;
      ++at_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("expected a digit after '.'");
      skip_digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("expected a digit in the exponent");
      skip_digits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    // Whole numbers try the signed field first, then the unsigned one unless negative, and fall
    // through to real when neither can hold them. Any fraction or exponent makes the number real,
    // so 1.0 and 1e2 are not integers.
    if (integral) {
      if (std::from_chars(first, last, out.integer).ec == std::errc()) {
        out.kind = json_value_t::kind_t::integer;
        return true;
      }
      if (*first != '-' && std::from_chars(first, last, out.unsigned_integer).ec == std::errc()) {
        out.kind = json_value_t::kind_t::unsigned_integer;
        return true;
      }
    }
    out.kind = json_value_t::kind_t::real;
    const auto result = std::from_chars(first, last, out.real);
    if (result.ec == std::errc::result_out_of_range) {
      // Goes back to the first character, so that the error for a number like 1e99999 points at
      // its start.
      at_ = start;
      return fail("number out of range");
    }
    return result.ec == std::errc() || fail("bad number");
  }

  std::string_view text_;
  std::size_t max_depth_;
  // Byte offset of the next unread character; it does not go past the end of the text.
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// On failure the output keeps whatever was parsed before the error, so use it only after true. On
// success the error string is left untouched.
bool ParseJson(std::string_view text, std::size_t max_depth, json_value_t& out, std::string& error) {
  out = json_value_t();
  return json_parser(text, max_depth).parse(out, error);
}
