/*
 * Builds small tinyxml2 trees and turns them into text, with reals spelled the same in every
 * locale.
 */
#include "tools/articulated_writer/xml_text.h"

#include <charconv>

namespace articulated_writer {

std::string RealText(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminator, so the end pointer gives the length.
  return std::string(text, written.ptr);
}

std::string RealPairText(float x, float y) { return RealText(x) + " " + RealText(y); }

tinyxml2::XMLElement* AddText(tinyxml2::XMLElement* parent, const char* name, const std::string& text) {
  tinyxml2::XMLElement* element = parent->InsertNewChildElement(name);
  element->SetText(text.c_str());
  return element;
}

tinyxml2::XMLElement* StartDocument(tinyxml2::XMLDocument& document, const char* root) {
  // Children are appended in call order, and the declaration has to come before the root.
  document.InsertEndChild(document.NewDeclaration());
  return document.InsertEndChild(document.NewElement(root))->ToElement();
}

std::string DocumentText(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  // The printer owns the text, so it is copied out before the printer goes.
  document.Print(&printer);
  return printer.CStr();
}

}  // namespace articulated_writer
