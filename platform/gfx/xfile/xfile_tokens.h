#pragma once
// The token stream every X-file encoding is read as, so that one parser serves the text and
// binary forms. Binary keyword tokens become names ("template", "DWORD", "array" ...) and each
// value of a binary number list becomes one number token. Tokens are read one at a time from the
// file's bytes, never gathered, so a file costs its bytes and the data it describes, whatever
// number of values it holds.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/xfile/xfile.h"

namespace platform::xfile {

enum class TokenKind : uint8_t { Name, String, Integer, Float, Guid, Punct };

struct XToken {
  TokenKind kind = TokenKind::Punct;
  char punct = 0;
  uint32_t integer = 0;
  double real = 0;
  GUID guid{};
  std::string text;
  // Where the token starts in the file.
  size_t at = 0;
};

// printf-style error text; always false so that readers can `return XFail(...)`.
bool XFail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool ParseGuidText(std::string_view text, GUID& guid);

class XTokenSource {
 public:
  virtual ~XTokenSource() = default;
  // The next token; false at the end of the body (`error` left empty) or on a fault (`error` set).
  virtual bool Next(XToken& token, std::string& error) = 0;
  // Bytes not yet read, the values still due from a binary list included: no later value, nor
  // array element, can take fewer than one byte of them.
  virtual size_t BytesLeft() const = 0;
};

// `origin` is where the body starts in the file, so that messages give file offsets.
std::unique_ptr<XTokenSource> TextTokens(std::span<const uint8_t> body, size_t origin = 0);
std::unique_ptr<XTokenSource> BinaryTokens(std::span<const uint8_t> body, int floatBytes, size_t origin = 0);

// The file's 16-byte header read: its body, inflated into `inflated` when compressed, as a
// token source.
bool OpenXTokens(std::span<const uint8_t> file, std::vector<uint8_t>& inflated,
                 std::unique_ptr<XTokenSource>& tokens, std::string& error);

// Every token of a short text, for those who re-encode template declarations.
bool TokenizeXText(std::span<const uint8_t> body, std::vector<XToken>& tokens, std::string& error,
                   size_t origin = 0);

// MSZIP: a 32-bit size of the whole inflated file (header included), then blocks of 16-bit
// inflated size, 16-bit stored size (counting the "CK" mark), "CK" and a raw deflate stream
// that may refer back to the previous block's output.
bool InflateMszip(std::span<const uint8_t> packed, size_t headerBytes, std::vector<uint8_t>& body,
                  std::string& error);

}  // namespace platform::xfile
