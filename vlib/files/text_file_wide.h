#pragma once
// A text file from disk or the archives as a wide string, decoded by its byte-order mark:
// UTF-32 (either order), UTF-8, UTF-16 (either order), else the ANSI code page.
#include <string>

// The empty string when the file cannot be read.
std::wstring LoadTextFileW(const wchar_t* path);
// The same decoding over bytes already in memory.
std::wstring DecodeTextFileBytes(const unsigned char* bytes, size_t size);
