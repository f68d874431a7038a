/*
 * Writes one animation key's value as a "value" child element, laid out by the kind its tag holds.
 * Single values become the element's own text, while cells, colours and corner offsets become
 * named children made through AddText. Only the fields of the given kind are read from the
 * KeyValue, so the kind passed in must match the one it was filled for.
 */
#include "tools/articulated_writer/key_value_xml.h"

#include <cstdio>

#include "tools/articulated_writer/xml_text.h"

namespace articulated_writer {
namespace {

constexpr const char* kCorners[] = {"LT", "RT", "LB", "RB"};

void AddColour(tinyxml2::XMLElement* parent, const char* name, const ColourEntry& entry) {
  char rgba[9];
  // Eight digits and the terminator fill the nine bytes exactly, and leading zeros stay:
  // 0x00ff8040 gives "00ff8040".
  std::snprintf(rgba, sizeof rgba, "%08x", static_cast<unsigned>(entry.argb));
  tinyxml2::XMLElement* colour = parent->InsertNewChildElement(name);
  AddText(colour, "rgba", rgba);
  AddText(colour, "rate", RealText(entry.rate));
}

}  // namespace

void AddKeyValue(tinyxml2::XMLElement* key, KeyValueKind kind, const KeyValue& value) {
  tinyxml2::XMLElement* element = key->InsertNewChildElement("value");
  switch (kind) {
    case KeyValueKind::Number:
      element->SetText(RealText(value.number).c_str());
      break;
    case KeyValueKind::Flag:
      element->SetText(value.flag ? "1" : "0");
      break;
    case KeyValueKind::Word:
      element->SetText(value.word.c_str());
      break;
    case KeyValueKind::Cell:
      // The figure has one cell map, the first of its pack.
      AddText(element, "mapId", "0");
      AddText(element, "name", value.word);
      break;
    case KeyValueKind::Colour:
      AddText(element, "target", value.target);
      AddText(element, "blendType", value.blend);
      if (value.colours.size() == 1) {
        AddColour(element, "color", value.colours[0]);
      } else {
        // Two colours fill LT and RT only, none leaves both out, and a fifth is ignored.
        for (size_t i = 0; i < value.colours.size() && i < 4; ++i) AddColour(element, kCorners[i], value.colours[i]);
      }
      break;
    case KeyValueKind::Deform:
      for (size_t i = 0; i < 4; ++i)
        AddText(element, kCorners[i], RealPairText(value.corners[i * 2], value.corners[i * 2 + 1]));
      break;
  }
}

}  // namespace articulated_writer
