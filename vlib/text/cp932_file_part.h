#pragma once
// The file part of a code page 932 path: the text after the last '\' or '/', where the trail
// byte of a double-byte character is never taken for a separator.
#include <string>

std::string FilePartCp932(const char* path);
