#pragma once
// The contents of an articulated figure's project as text, in the words of the figure
// descriptions where they have them: "project", then each cell map ("cellmap", "cell") and each
// animation pack ("pack", "part", "anime", "key"), one line each. Key values are the texts of
// the value's elements in file order.
#include <string>

// False (with one line naming the file on stderr) when a file does not open or parse, or the
// project names a file outside its own folder.
bool DumpArticulatedProject(const std::string& path, std::string& out);
