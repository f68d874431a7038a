#pragma once
// Requests to the information server: the product query that identifies the game, the generic
// GET the scripts and the screenshot upload use, and the buffer forms of the web encodings.
#include <cstddef>
#include <string>
#include <string_view>

#include "vlib/text/web_encoding.h"

struct FixedFileVersion;

inline constexpr const char* kProductId = "marrowen_1";
inline constexpr const char* kBuildType = "release";
inline constexpr size_t kProductQueryBytes = 2084;
inline constexpr size_t kInfoAnswerBytes = 4096;  // an answer buffer holds one byte more

// UrlEncodeText into `out`: at most max - 1 characters and a terminator when max is not 0, else the
// whole text (the caller sized it). With `out` null a new block is returned, freed by the
// caller with std::free.
char* UrlEncode(const char* text, char* out, size_t max);

// EncodeBase64Text with its line breaks into `out` (sized by the caller), or into a new block
// freed with std::free.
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

// The scripts' request: "" without network use or without the player's account record;
// otherwise the account (base64 for the web) goes first in the extra query, the server must be
// an https address (the account travels in the address), and at most 4,095 bytes of the answer
// come back.
std::string RequestInfoServer(const char* path, const char* query);
// The player's account data the shell holds; empty when it holds none, as in this build.
const std::string& ShellAccountRecord();
