#pragma once
// Small helpers for writing the figure files with tinyxml2.
#include <string>

#include <tinyxml2.h>

namespace articulated_writer {

// The shortest text that reads back as the same float.
std::string RealText(float value);
// Two reals parted by a blank, as positions and offsets are written.
std::string RealPairText(float x, float y);
// A child element holding `text`.
tinyxml2::XMLElement* AddText(tinyxml2::XMLElement* parent, const char* name, const std::string& text);
// A new document with the XML declaration and a root element of that name.
tinyxml2::XMLElement* StartDocument(tinyxml2::XMLDocument& document, const char* root);
std::string DocumentText(const tinyxml2::XMLDocument& document);

}  // namespace articulated_writer
