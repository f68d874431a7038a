#pragma once
// Requests to the information server and the text encoders that build them: the product
// query that identifies the game, the generic GET the scripts and the screenshot upload use,
// URL encoding and base64, and the bodies of the script functions over them.
#include <cstddef>
#include <string>
#include <string_view>

struct FixedFileVersion;

inline constexpr const char* kProductId = "marrowen_1";
inline constexpr const char* kBuildType = "release";
inline constexpr size_t kProductQueryBytes = 2084;
inline constexpr size_t kInfoAnswerBytes = 4096;  // an answer buffer holds one byte more

// Encodes code page 932 text for a query: the characters ; / ? : @ & = + , $ # % < > " and every
// byte that is not above 0x20 as a signed 8-bit value (controls, space, 0x80 and up, the
// half-width katakana included) become %XX; a double-byte character becomes two escapes.
std::string UrlEncodeText(std::string_view text);
// The same into `out`: at most max - 1 characters and a terminator when max is not 0, else the
// whole text (the caller sized it). With `out` null a new block is returned, freed by the
// caller with std::free.
char* UrlEncode(const char* text, char* out, size_t max);

// Base64 (RFC 4648 alphabet) with a CR LF after every 76th character and '=' padding to a
// multiple of 4. With `escape`, '+' and '/' are written as %2b and %2f (each counted as one
// character for the line breaks).
std::string EncodeBase64Text(const void* data, size_t length, bool escape);
// The same into `out` (sized by the caller), or into a new block freed with std::free.
char* EncodeBase64(const void* data, size_t length, char* out, bool escape);

// "product=marrowen_1&type=release&major=%d&minor=%d&revision=%d" from the first three numbers
// of the product version; `buffer` holds kProductQueryBytes.
char* FormatProductQuery(char* buffer, const FixedFileVersion& version);
// The same for the running program's version; a null buffer uses a buffer of this thread's.
char* BuildProductQuery(char* buffer);

// A GET of "<info server><marrowen_1/><path>?<product query>[&extra]" (the path part only when
// a path is given). Only while network use is allowed and the server's address is set. On
// success the answer (at most kInfoAnswerBytes) is terminated in `answer`, which holds
// kInfoAnswerBytes + 1; on failure `answer` is left as it was.
bool QueryInfoServer(const char* path, const char* extra, char* answer);

// The script functions: the server's answer or "" on failure; the encoded text (at most 4,094
// characters); the base64 text.
std::string _RequestGameServer(const char* path, const char* extra);
std::string _UrlEncode(const char* text);
std::string _EncodeBase64(const char* text, bool escape);
