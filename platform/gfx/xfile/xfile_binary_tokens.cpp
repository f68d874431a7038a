// Binary encoding: 16-bit token codes, little-endian.
//   1 name: 32-bit length, bytes          2 string: 32-bit length, bytes, 32-bit terminator (; or ,)
//   3 integer: 32-bit                     5 GUID: 16 bytes
//   6 integer list: 32-bit count, values  7 float list: 32-bit count, values of the header's width
//   10-20 the marks { } ( ) [ ] < > . , ; 31 "template"; 40-53 the type keywords
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

uint32_t BinaryU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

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
  return code >= 10 && code <= 20 ? kMarks[code - 10] : 0;
}

class BinaryTokenReader {
 public:
  BinaryTokenReader(std::span<const uint8_t> body, int floatBytes, std::vector<XToken>& tokens, std::string& error,
                    size_t origin)
      : body_(body), floatBytes_(floatBytes), tokens_(tokens), error_(error), origin_(origin) {}

  bool Run() {
    while (at_ < body_.size()) {
      if (!Need(2, "token")) return false;
      const uint16_t code = static_cast<uint16_t>(body_[at_] | body_[at_ + 1] << 8);
      const size_t tokenAt = at_;
      at_ += 2;
      if (!ReadToken(code, tokenAt)) return false;
    }
    return true;
  }

 private:
  bool Need(size_t bytes, const char* what) {
    if (bytes > body_.size() - at_)
      return XFail(error_, "%s at %zu needs %zu bytes, %zu left", what, origin_ + at_, bytes, body_.size() - at_);
    return true;
  }
  bool ReadU32(uint32_t& value, const char* what) {
    if (!Need(4, what)) return false;
    value = BinaryU32(&body_[at_]);
    at_ += 4;
    return true;
  }
  bool ReadText(TokenKind kind) {
    uint32_t length = 0;
    if (!ReadU32(length, "name length")) return false;
    if (!Need(length, "name")) return false;
    XToken token;
    token.kind = kind;
    token.text.assign(reinterpret_cast<const char*>(&body_[at_]), length);
    at_ += length;
    tokens_.push_back(std::move(token));
    return true;
  }
  bool ReadList(bool floats) {
    uint32_t count = 0;
    if (!ReadU32(count, "list count")) return false;
    const size_t width = floats ? static_cast<size_t>(floatBytes_) : 4;
    if (count > (body_.size() - at_) / width)
      return XFail(error_, "list of %u values at %zu is past the end", count, origin_ + at_);
    for (uint32_t i = 0; i < count; ++i, at_ += width) {
      XToken token;
      token.kind = floats ? TokenKind::Float : TokenKind::Integer;
      if (!floats) {
        token.integer = BinaryU32(&body_[at_]);
        token.real = token.integer;
      } else if (width == 4) {
        float value;
        std::memcpy(&value, &body_[at_], 4);
        token.real = value;
      } else {
        std::memcpy(&token.real, &body_[at_], 8);
      }
      tokens_.push_back(token);
    }
    return true;
  }
  bool ReadToken(uint16_t code, size_t tokenAt) {
    XToken token;
    switch (code) {
      case 1:
        return ReadText(TokenKind::Name);
      case 2: {
        if (!ReadText(TokenKind::String)) return false;
        uint32_t terminator = 0;
        return ReadU32(terminator, "string terminator");
      }
      case 3:
        token.kind = TokenKind::Integer;
        if (!ReadU32(token.integer, "integer")) return false;
        token.real = token.integer;
        break;
      case 5:
        if (!Need(16, "GUID")) return false;
        token.kind = TokenKind::Guid;
        token.guid.Data1 = BinaryU32(&body_[at_]);
        token.guid.Data2 = static_cast<uint16_t>(body_[at_ + 4] | body_[at_ + 5] << 8);
        token.guid.Data3 = static_cast<uint16_t>(body_[at_ + 6] | body_[at_ + 7] << 8);
        std::memcpy(token.guid.Data4, &body_[at_ + 8], 8);
        at_ += 16;
        break;
      case 6:
        return ReadList(false);
      case 7:
        return ReadList(true);
      default:
        if (const char* keyword = KeywordOfToken(code)) {
          token.kind = TokenKind::Name;
          token.text = keyword;
        } else if (const char mark = MarkOfToken(code)) {
          token.punct = mark;
        } else {
          return XFail(error_, "unknown token %u at %zu", code, origin_ + tokenAt);
        }
    }
    tokens_.push_back(std::move(token));
    return true;
  }

  std::span<const uint8_t> body_;
  int floatBytes_;
  std::vector<XToken>& tokens_;
  std::string& error_;
  size_t origin_;
  size_t at_ = 0;
};

}  // namespace

bool TokenizeXBinary(std::span<const uint8_t> body, int floatBytes, std::vector<XToken>& tokens,
                     std::string& error, size_t origin) {
  return BinaryTokenReader(body, floatBytes, tokens, error, origin).Run();
}

}  // namespace platform::xfile
