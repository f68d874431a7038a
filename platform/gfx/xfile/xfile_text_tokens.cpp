// Text encoding: names, numbers, "strings", <GUID>s and the marks { } [ ] ; , . ;
// comments run from // or # to the end of the line.
#include <cstdlib>
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

// Bytes from 0x80 up count as letters, so a name in UTF-8 or a code page stays in one token.
bool IsNameStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(uint8_t c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the digits most significant first. There is no bounds check, so the caller must know that
// at + digits lies within the text.
bool ReadHex(std::string_view text, size_t at, size_t digits, uint32_t& value) {
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

// Finds how far the number reaches, then converts that copy and requires the conversion to use all
// of it. So 12abc gives 12 and leaves abc for the next token, while 1e or a lone sign is refused.
// On entry text[at] must be a digit or a sign.
bool ReadNumber(std::string_view text, size_t& at, size_t origin, XToken& token, std::string& error) {
  const size_t start = at;
  bool real = false;
  if (text[at] == '-' || text[at] == '+') ++at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at < text.size() && text[at] == '.') {
    real = true;
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    real = true;
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  const std::string number(text.substr(start, at - start));
  char* end = nullptr;
  if (real || number[0] == '-' || number[0] == '+') {
    token.kind = real ? TokenKind::Float : TokenKind::Integer;
    token.real = std::strtod(number.c_str(), &end);
    // A signed integer fills both fields: -5 gives real -5.0 and integer 0xFFFFFFFB, the same 32
    // bits as a signed value.
    if (!real) token.integer = static_cast<uint32_t>(std::strtoll(number.c_str(), nullptr, 10));
  } else {
    token.kind = TokenKind::Integer;
    // On overflow strtoull returns its largest value, which the 32-bit limit below also catches.
    const unsigned long long value = std::strtoull(number.c_str(), &end, 10);
    if (value > 0xFFFFFFFFull)
      return XFail(error, "integer %s at %zu does not fit 32 bits", number.c_str(), origin + start);
    token.integer = static_cast<uint32_t>(value);
    token.real = static_cast<double>(value);
  }
  if (end != number.c_str() + number.size())
    return XFail(error, "bad number \"%s\" at %zu", number.c_str(), origin + start);
  return true;
}

}  // namespace

// Takes the 8-4-4-4-12 form without its brackets. The length is settled first because ReadHex
// trusts its offsets. After a failure guid may be partly filled.
bool ParseGuidText(std::string_view text, GUID& guid) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  uint32_t part = 0;
  if (!ReadHex(text, 0, 8, guid.Data1)) return false;
  if (!ReadHex(text, 9, 4, part)) return false;
  guid.Data2 = static_cast<uint16_t>(part);
  if (!ReadHex(text, 14, 4, part)) return false;
  guid.Data3 = static_cast<uint16_t>(part);
  for (size_t i = 0; i < 8; ++i) {
    // The eight bytes straddle the dash at 23: i = 0 and 1 read at 19 and 21, i = 2 to 7 at 24 to
    // 34.
    const size_t at = i < 2 ? 19 + i * 2 : 24 + (i - 2) * 2;
    if (!ReadHex(text, at, 2, part)) return false;
    guid.Data4[i] = static_cast<uint8_t>(part);
  }
  return true;
}

namespace {

// Walks the body with one cursor, at_. It only views the bytes, so the body must outlive the
// source; token texts are copies and may be kept longer.
class TextTokenSource final : public XTokenSource {
 public:
  TextTokenSource(std::span<const uint8_t> body, size_t origin)
      : text_(reinterpret_cast<const char*>(body.data()), body.size()), origin_(origin) {}

  bool Next(XToken& token, std::string& error) override {
    while (at_ < text_.size()) {
      const uint8_t c = static_cast<uint8_t>(text_[at_]);
      // Skipping zero bytes also keeps them from Read, where strchr would match the zero that ends
      // its list of marks.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0) {
        ++at_;
      } else if (c == '#' || (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return Read(c, token, error);
      }
    }
    error.clear();
    return false;
  }
  size_t BytesLeft() const override { return text_.size() - at_; }

 private:
  bool Read(uint8_t c, XToken& token, std::string& error) {
    // Callers reuse one token, and TokenizeXText has moved from it, so nothing of the last one may
    // remain.
    token = XToken{};
    token.at = origin_ + at_;
    // A leading dot is a mark, so [...] gives five tokens and a number has to start with a digit
    // or a sign.
    if (std::strchr("{}[];,.", c)) {
      token.punct = static_cast<char>(c);
      ++at_;
    } else if (c == '"') {
      const size_t close = text_.find('"', at_ + 1);
      if (close == std::string_view::npos) return XFail(error, "string at %zu has no end", origin_ + at_);
      token.kind = TokenKind::String;
      // The next quote ends the string whatever stands before it: there are no escapes, and
      // comment marks inside are plain text.
      token.text = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
    } else if (c == '<') {
      const size_t close = text_.find('>', at_ + 1);
      token.kind = TokenKind::Guid;
      if (close == std::string_view::npos || !ParseGuidText(text_.substr(at_ + 1, close - at_ - 1), token.guid))
        return XFail(error, "bad GUID at %zu", origin_ + at_);
      at_ = close + 1;
    } else if (IsDigit(c) || c == '-' || c == '+') {
      if (!ReadNumber(text_, at_, origin_, token, error)) return false;
    } else if (IsNameStart(c)) {
      const size_t start = at_;
      while (at_ < text_.size() && IsNameChar(static_cast<uint8_t>(text_[at_]))) ++at_;
      token.kind = TokenKind::Name;
      token.text = text_.substr(start, at_ - start);
    } else {
      return XFail(error, "unexpected byte 0x%02X at %zu", c, origin_ + at_);
    }
    return true;
  }

  std::string_view text_;
  size_t origin_;
  size_t at_ = 0;
};

}  // namespace

std::unique_ptr<XTokenSource> TextTokens(std::span<const uint8_t> body, size_t origin) {
  return std::make_unique<TextTokenSource>(body, origin);
}

bool TokenizeXText(std::span<const uint8_t> body, std::vector<XToken>& tokens, std::string& error, size_t origin) {
  TextTokenSource source(body, origin);
  XToken token;
  while (source.Next(token, error)) tokens.push_back(std::move(token));
  return error.empty();
}

}  // namespace platform::xfile
