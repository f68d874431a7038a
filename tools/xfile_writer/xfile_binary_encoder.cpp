// Binary form: template declarations re-encoded token by token from their text; member values
// as runs of integer and float lists, strings as string tokens ended by ';'.
#include <cstring>
#include <string>

#include "platform/gfx/xfile/xfile_tokens.h"
#include "tools/xfile_writer/xfile_encoders.h"

namespace xfile_writer {
namespace {

using platform::xfile::TokenKind;
using platform::xfile::XToken;

// Token numbers of the binary X format. The punctuation marks run from 10 to 20 and the type
// keywords start at 40; both ranges are computed below instead of being listed here.
enum BinaryToken : uint16_t {
  kTokenName = 1, kTokenString = 2, kTokenInteger = 3, kTokenGuid = 5, kTokenIntegerList = 6,
  kTokenFloatList = 7, kTokenOpenBrace = 10, kTokenCloseBrace = 11, kTokenSemicolon = 20, kTokenTemplate = 31,
};

// Collects the output in little-endian order, built from shifts so that the byte order of the host
// does not matter for U16 and U32.
class BinaryOut {
 public:
  void U16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Names and strings share this layout: token, 32-bit length, then the characters without a
  // terminating zero.
  void Text(uint16_t token, const std::string& text) {
    U16(token);
    U32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Guid(const GUID& guid) {
    U16(kTokenGuid);
    U32(guid.Data1);
    U16(guid.Data2);
    U16(guid.Data3);
    bytes.insert(bytes.end(), guid.Data4, guid.Data4 + 8);
  }
  std::vector<uint8_t> bytes;
};

// The position in the table fixes the token: WORD is 40, DWORD 41, and array, the last, 52. The
// order must therefore not change. Zero means an ordinary name.
uint16_t KeywordToken(const std::string& word) {
  static const char* const kKeywords[] = {"WORD", "DWORD", "FLOAT", "DOUBLE", "CHAR", "UCHAR", "SWORD",
                                          "SDWORD", "void", "STRING", "unicode", "cstring", "array"};
  if (word == "template") return kTokenTemplate;
  for (uint16_t i = 0; i < std::size(kKeywords); ++i)
    if (word == kKeywords[i]) return static_cast<uint16_t>(40 + i);
  return 0;
}

void EncodeTemplate(const std::string& declaration, BinaryOut& out) {
  std::vector<XToken> tokens;
  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(declaration.data());
  platform::xfile::TokenizeXText({bytes, declaration.size()}, tokens, error);
  for (const XToken& token : tokens) {
    switch (token.kind) {
      case TokenKind::Name:
        // Keywords become a bare token; other words, such as template and member names, are
        // written out with their length.
        if (const uint16_t keyword = KeywordToken(token.text)) out.U16(keyword);
        else out.Text(kTokenName, token.text);
        break;
      case TokenKind::Integer:
        out.U16(kTokenInteger);
        out.U32(token.integer);
        break;
      case TokenKind::Guid:
        out.Guid(token.guid);
        break;
      case TokenKind::Punct: {
        static constexpr char kMarks[] = "{}()[]<>.,;";
        // The marks stand in token order, so the offset gives the number: '{' is 10, '<' is 16 and
        // ';' is 20. The mark must be one of those in kMarks.
        out.U16(static_cast<uint32_t>(10 + (std::strchr(kMarks, token.punct) - kMarks)));
        break;
      }
      default:
        break;
    }
  }
}

// Groups neighbouring numbers of the same sort into one list with a count. Two Dwords, a Word and
// a Float become an integer list of 3 and a float list of 1. Words take 32 bits like Dwords, and
// the template tells the reader the real type.
void EncodeValues(const std::vector<XValue>& values, BinaryOut& out) {
  for (size_t i = 0; i < values.size();) {
    const XValue::Kind kind = values[i].kind;
    if (kind == XValue::Kind::String) {
      out.Text(kTokenString, values[i].text);
      // The terminator of a string is 32 bits wide in the binary format, unlike the 16-bit tokens
      // elsewhere.
      out.U32(kTokenSemicolon);
      ++i;
      continue;
    }
    const bool floats = kind == XValue::Kind::Float;
    size_t end = i;
    while (end < values.size() && values[end].kind != XValue::Kind::String &&
           (values[end].kind == XValue::Kind::Float) == floats)
      ++end;
    out.U16(floats ? kTokenFloatList : kTokenIntegerList);
    out.U32(static_cast<uint32_t>(end - i));
    for (; i < end; ++i) {
      uint32_t bits = values[i].integer;
      // Copies the bit pattern of the float; a plain conversion would write 1 for 1.0 instead of
      // 0x3F800000.
      if (floats) std::memcpy(&bits, &values[i].real, 4);
      out.U32(bits);
    }
  }
}

// Values come first, then references in braces of their own, then the children by recursion. An
// unnamed object has its opening brace straight after the type.
void EncodeObject(const XObject& object, BinaryOut& out) {
  out.Text(kTokenName, object.type);
  if (!object.name.empty()) out.Text(kTokenName, object.name);
  out.U16(kTokenOpenBrace);
  EncodeValues(object.values, out);
  for (const std::string& reference : object.references) {
    out.U16(kTokenOpenBrace);
    out.Text(kTokenName, reference);
    out.U16(kTokenCloseBrace);
  }
  for (const XObject& child : object.children) EncodeObject(child, out);
  out.U16(kTokenCloseBrace);
}

}  // namespace

std::vector<uint8_t> EncodeXBinary(const XTree& tree) {
  BinaryOut out;
  // Templates go first so that a reader knows the layouts before it meets the data.
  for (const std::string& declaration : tree.templates) EncodeTemplate(declaration, out);
  for (const XObject& object : tree.objects) EncodeObject(object, out);
  return std::move(out.bytes);
}

}  // namespace xfile_writer
