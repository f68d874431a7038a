// Binary encoding: 16-bit token codes, little-endian.
//   1 name: 32-bit length, bytes          2 string: 32-bit length, bytes, 32-bit terminator (; or ,)
//   3 integer: 32-bit                     5 GUID: 16 bytes
//   6 integer list: 32-bit count, values  7 float list: 32-bit count, values of the header's width
//   10-20 the marks { } ( ) [ ] < > . , ; 31 "template"; 40-53 the type keywords
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 78 56
// 34 12 gives 0x12345678. The casts come before the shifts because a promoted int would overflow
// at the top byte.
uint32_t BinaryU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Null means the code is no keyword, which lets ReadToken try the marks next.
const char* KeywordOfToken(uint16_t code) {
  switch (code) {
    case 31: return "template";
    case 40: return "WORD";
    case 41: return "DWORD";
    case 42: return "FLOAT";
    case 43: return "DOUBLE";
    case 44: return "CHAR";
    case 45: return "UCHAR";
    case 46: return "SWORD";
    case 47: return "SDWORD";
    case 48: return "void";
    case 49: return "string";
    case 50: return "unicode";
    case 51: return "cstring";
    case 52: return "array";
    default: return nullptr;
  }
}

char MarkOfToken(uint16_t code) {
  static constexpr char kMarks[] = "{}()[]<>.,;";
  // Code 10 picks the opening brace and code 20 the semicolon; 0 stands for no mark.
  return code >= 10 && code <= 20 ? kMarks[code - 10] : 0;
}

// Reads tokens on demand from bytes it does not own, so the body must outlive the source. `at_`
// does not pass the end of the body, which keeps the subtractions in Need and BytesLeft from
// wrapping. `origin_` is added only to reported positions, not to reads.
class BinaryTokenSource final : public XTokenSource {
 public:
  BinaryTokenSource(std::span<const uint8_t> body, int floatBytes, size_t origin)
      : body_(body), floatBytes_(floatBytes), origin_(origin) {}

  bool Next(XToken& token, std::string& error) override {
    for (;;) {
      // Pending list values come before anything else, since their bytes would otherwise be read
      // as token codes.
      if (listLeft_ > 0) return ListValue(token);
      if (at_ >= body_.size()) {
        // False with an empty error marks the ordinary end of the data; a failure returns false
        // with a message.
        error.clear();
        return false;
      }
      if (!Need(2, "token", error)) return false;
      const uint16_t code = static_cast<uint16_t>(body_[at_] | body_[at_ + 1] << 8);
      const size_t tokenAt = at_;
      at_ += 2;
      if (code == 6 || code == 7) {
        if (!StartList(code == 7, error)) return false;
        // The list header yields no token of its own. Looping hands out its first value, or moves
        // on to the next token when the count is 0.
        continue;
      }
      // Clears text, numbers and mark left by the previous token, since ReadToken sets only the
      // fields its kind uses.
      token = XToken{};
      token.at = origin_ + tokenAt;
      return ReadToken(code, tokenAt, token, error);
    }
  }
  size_t BytesLeft() const override { return body_.size() - at_; }

 private:
  bool Need(size_t bytes, const char* what, std::string& error) const {
    // Compares with the bytes left instead of adding to `at_`, so a huge length from the file
    // cannot overflow the sum.
    if (bytes > body_.size() - at_)
      return XFail(error, "%s at %zu needs %zu bytes, %zu left", what, origin_ + at_, bytes, body_.size() - at_);
    return true;
  }
  bool ReadU32(uint32_t& value, const char* what, std::string& error) {
    if (!Need(4, what, error)) return false;
    value = BinaryU32(&body_[at_]);
    at_ += 4;
    return true;
  }
  bool ReadText(XToken& token, std::string& error) {
    uint32_t length = 0;
    if (!ReadU32(length, "name length", error)) return false;
    if (!Need(length, "name", error)) return false;
    token.text.assign(reinterpret_cast<const char*>(&body_[at_]), length);
    at_ += length;
    return true;
  }
  // A list's values are handed out one token each, straight from the bytes.
  bool StartList(bool floats, std::string& error) {
    uint32_t count = 0;
    if (!ReadU32(count, "list count", error)) return false;
    const size_t width = floats ? static_cast<size_t>(floatBytes_) : 4;
    // Dividing avoids overflow in count times width: with 40 bytes left and 8-byte floats, at most
    // 5 values pass. Having checked the whole list here, ListValue can read without further tests.
    // `floatBytes_` must be 4 or 8, as the division relies on it.
    if (count > (body_.size() - at_) / width)
      return XFail(error, "list of %u values at %zu is past the end", count, origin_ + at_);
    listLeft_ = count;
    listFloats_ = floats;
    return true;
  }
  bool ListValue(XToken& token) {
    token = XToken{};
    token.at = origin_ + at_;
    if (!listFloats_) {
      token.kind = TokenKind::Integer;
      token.integer = BinaryU32(&body_[at_]);
      // Integers are mirrored into `real`, so a reader wanting a number can take that field for
      // integer and float tokens alike.
      token.real = token.integer;
      at_ += 4;
    } else if (floatBytes_ == 4) {
      token.kind = TokenKind::Float;
      float value;
      // Copied with memcpy because a value may start at any byte offset, where a float pointer
      // could be misaligned.
      std::memcpy(&value, &body_[at_], 4);
      token.real = value;
      at_ += 4;
    } else {
      token.kind = TokenKind::Float;
      std::memcpy(&token.real, &body_[at_], 8);
      at_ += 8;
    }
    --listLeft_;
    return true;
  }
  bool ReadToken(uint16_t code, size_t tokenAt, XToken& token, std::string& error) {
    switch (code) {
      case 1:
        token.kind = TokenKind::Name;
        return ReadText(token, error);
      case 2: {
        token.kind = TokenKind::String;
        if (!ReadText(token, error)) return false;
        uint32_t terminator = 0;
        // The terminator is consumed so that `at_` lands on the next token code; its value is
        // dropped.
        return ReadU32(terminator, "string terminator", error);
      }
      case 3:
        token.kind = TokenKind::Integer;
        if (!ReadU32(token.integer, "integer", error)) return false;
        token.real = token.integer;
        return true;
      case 5:
        // One check covers all 16 bytes, so the fields below are read without their own.
        if (!Need(16, "GUID", error)) return false;
        token.kind = TokenKind::Guid;
        token.guid.Data1 = BinaryU32(&body_[at_]);
        token.guid.Data2 = static_cast<uint16_t>(body_[at_ + 4] | body_[at_ + 5] << 8);
        token.guid.Data3 = static_cast<uint16_t>(body_[at_ + 6] | body_[at_ + 7] << 8);
        std::memcpy(token.guid.Data4, &body_[at_ + 8], 8);
        at_ += 16;
        return true;
      default:
        if (const char* keyword = KeywordOfToken(code)) {
          // Keywords come out as names with their spelling, just like a name written out under
          // code 1.
          token.kind = TokenKind::Name;
          token.text = keyword;
        } else if (const char mark = MarkOfToken(code)) {
          token.punct = mark;
        } else {
          // Reports where the code began, as `at_` has already moved past it.
          return XFail(error, "unknown token %u at %zu", code, origin_ + tokenAt);
        }
        return true;
    }
  }

  std::span<const uint8_t> body_;
  int floatBytes_;
  size_t origin_;
  size_t at_ = 0;
  uint32_t listLeft_ = 0;
  bool listFloats_ = false;
};

}  // namespace

std::unique_ptr<XTokenSource> BinaryTokens(std::span<const uint8_t> body, int floatBytes, size_t origin) {
  return std::make_unique<BinaryTokenSource>(body, floatBytes, origin);
}

}  // namespace platform::xfile
