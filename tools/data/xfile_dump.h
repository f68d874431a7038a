#pragma once
// The objects of an X file as text, in the words of the model descriptions where an object has
// them ("frame", "material", "key", "keytable", "sound" ...), one object a line, indented by depth.
#include <cstdint>
#include <string>
#include <vector>

// False (with the reader's log line on stderr) when the file does not open.
bool DumpXFile(const std::vector<uint8_t>& file, const char* name, std::string& out);
