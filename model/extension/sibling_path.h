#pragma once
// A file named in an extension block, looked for beside another file (a model's texture): the
// reference path's drive and folder with the file's base name and extension. False (with a log
// line, `out` empty) when the result would leave the program folder and the archives.
#include <string>

bool MakeSiblingPath(std::string& out, const char* reference_path, const char* file);
