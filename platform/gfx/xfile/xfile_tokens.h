#pragma once
// The token stream every X-file encoding is read into, so that one parser serves the text and
// binary forms. Binary keyword tokens become names ("template", "DWORD", "array" ...) and number
// lists become one number token each.
#include <cstdint>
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
};

// printf-style error text; always false so that readers can `return XFail(...)`.
bool XFail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool ParseGuidText(std::string_view text, GUID& guid);

// The whole file: its 16-byte header, then its body in the encoding the header names.
bool TokenizeXFile(std::span<const uint8_t> file, std::vector<XToken>& tokens, std::string& error);

// `origin` is where the body starts in the file, so that messages give file offsets.
bool TokenizeXText(std::span<const uint8_t> body, std::vector<XToken>& tokens, std::string& error,
                   size_t origin = 0);
bool TokenizeXBinary(std::span<const uint8_t> body, int floatBytes, std::vector<XToken>& tokens,
                     std::string& error, size_t origin = 0);
// MSZIP: a 32-bit size of the whole inflated file (header included), then blocks of 16-bit
// inflated size, 16-bit stored size (counting the "CK" mark), "CK" and a raw deflate stream
// that may refer back to the previous block's output.
bool InflateMszip(std::span<const uint8_t> packed, size_t headerBytes, std::vector<uint8_t>& body,
                  std::string& error);

}  // namespace platform::xfile
