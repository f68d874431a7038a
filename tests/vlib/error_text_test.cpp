/*
 * Checks how error codes become text, both through a string supplied by the caller and through
 * GetErrorText, whose results live in a set of 16 strings used in turn. Codes without a known text
 * fall back to eight lowercase hexadecimal digits.
 */
#include "vlib/text/error_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(ErrorText, NamesWordsAndTheHexadecimalFallback) {
  struct Case {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "success"},
      {0x88760868, "D3DERR_DEVICELOST"},
      {0x8876086C, "D3DERR_INVALIDCALL"},
      {0x08760878, "S_PRESENT_OCCLUDED"},
      {0x88760B59, "D3DXERR_INVALIDDATA"},
      {0x88760384, "D3DXFERR_BADOBJECT"},
      {0x80004005, "E_FAIL"},
      {0x8007000E, "E_OUTOFMEMORY"},
      {0x80070057, "E_INVALIDARG"},
      {0x88780096, "DSERR_BUFFERLOST"},
      {0x12345678, "0x12345678"},
      {0x8876FFFF, "0x8876ffff"},
      {77777, "0x00012fd1"},
  };
  for (const Case& c : cases) {
    std::string text;
    // The returned pointer and the filled string must both carry the text.
    EXPECT_STREQ(ErrorCodeToText(text, c.code), c.text);
    EXPECT_EQ(text, c.text);
  }
  std::string plain, wrapped;
  ErrorCodeToText(plain, 2);
  // 0x80070002 is system error 2 wrapped as an HRESULT, so both forms must read the same. Only a
  // fragment is checked, along with the absence of a line break.
  ErrorCodeToText(wrapped, 0x80070002);
  EXPECT_EQ(plain, wrapped);
  EXPECT_NE(plain.find("file"), std::string::npos);
  EXPECT_EQ(plain.find('\n'), std::string::npos);
}

TEST(ErrorText, SixteenResultsStayValid) {
  std::vector<const char*> results;
  for (uint32_t i = 0; i < 16; ++i) results.push_back(GetErrorText(0x1000 + i));
  for (uint32_t i = 0; i < 16; ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%08x", 0x1000 + i);
    EXPECT_STREQ(results[i], expected);
  }
  // The seventeenth call reuses only the oldest string.
  EXPECT_STREQ(GetErrorText(0x88760868), "D3DERR_DEVICELOST");
  // Starts at 1 because the call above has overwritten the string behind results[0].
  for (uint32_t i = 1; i < 16; ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%08x", 0x1000 + i);
    EXPECT_STREQ(results[i], expected);
  }
}
