#pragma once
// Text encodings for web requests: percent-encoding of code page 932 text and base64.
#include <cstddef>
#include <string>
#include <string_view>

// Encodes code page 932 text for a query: the characters ; / ? : @ & = + , $ # % < > " and every
// byte that is not above 0x20 as a signed 8-bit value (controls, space, 0x80 and up, the
// half-width katakana included) become %XX; a double-byte character becomes two escapes.
std::string UrlEncodeText(std::string_view text);

// Base64 (RFC 4648 alphabet) with '=' padding to a multiple of 4. With `escape`, '+' and '/' are
// written as %2b and %2f. With `line_breaks` a CR LF follows every 76th character (an escape
// counted as one), as mail-style encoders write it.
std::string EncodeBase64Text(const void* data, size_t length, bool escape, bool line_breaks);
