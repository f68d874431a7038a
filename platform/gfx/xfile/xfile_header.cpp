// File header, 16 bytes: "xof ", version "0302" or "0303", encoding "txt ", "bin ", "tzip" or
// "bzip", float width "0032" or "0064". Compressed encodings are inflated, then read as their
// plain form.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {

// Returns false in every case, so a caller can store the reason and fail in one statement.
// Messages longer than 255 characters are cut off.
bool XFail(std::string& error, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  error = text;
  return false;
}

// Checks the header, then picks the token source. For "xof 0303bin 0032" that is a binary source
// with 4-byte floats, starting at byte 16. Binary sources keep a view of `file`, or of `inflated`
// when compressed, so the caller must keep both alive and unchanged while reading tokens.
bool OpenXTokens(std::span<const uint8_t> file, std::vector<uint8_t>& inflated,
                 std::unique_ptr<XTokenSource>& tokens, std::string& error) {
  constexpr size_t kHeaderBytes = 16;
  // Comes first because the comparisons below read fixed places within these 16 bytes.
  if (file.size() < kHeaderBytes) return XFail(error, "file of %zu bytes is shorter than its header", file.size());
  const char* header = reinterpret_cast<const char*>(file.data());
  // The header has no terminating NUL, so the precision of 4 keeps the message from reading on
  // into the body.
  if (std::memcmp(header, "xof ", 4) != 0) return XFail(error, "bad signature \"%.4s\"", header);
  if (std::memcmp(header + 4, "0302", 4) != 0 && std::memcmp(header + 4, "0303", 4) != 0)
    return XFail(error, "unknown version \"%.4s\"", header + 4);
  int floatBytes = 0;
  // Checked for text files too, although only the binary source uses the width.
  if (std::memcmp(header + 12, "0032", 4) == 0) floatBytes = 4;
  else if (std::memcmp(header + 12, "0064", 4) == 0) floatBytes = 8;
  else return XFail(error, "unknown float width \"%.4s\"", header + 12);

  const std::string_view encoding(header + 8, 4);
  const auto body = file.subspan(kHeaderBytes);
  if (encoding == "txt ") {
    tokens = TextTokens(body, kHeaderBytes);
  } else if (encoding == "bin ") {
    tokens = BinaryTokens(body, floatBytes, kHeaderBytes);
  } else if (encoding == "tzip" || encoding == "bzip") {
    if (!InflateMszip(body, kHeaderBytes, inflated, error)) return false;
    if (encoding == "tzip") tokens = TextTokens(inflated, kHeaderBytes);
    else tokens = BinaryTokens(inflated, floatBytes, kHeaderBytes);
  } else {
    return XFail(error, "unknown encoding \"%.4s\"", header + 8);
  }
  return true;
}

}  // namespace platform::xfile
