/*
 * Builds the XML text of the animation pack from a figure whose names and indices have already
 * been checked; nothing is checked again here. AnimePackText makes the document and appends the
 * parts, the cell map's name and the animations, each helper adding its own elements under the
 * parent it is given. An animation holds the keys of all its parts in one unsorted list, so
 * AddPartAnime picks them apart by part, tag and frame. Parts are tied together by their place in
 * figure.parts, which therefore has to be the order they are written in.
 */
#include "tools/articulated_writer/anime_pack_xml.h"

#include <algorithm>
#include <string>

#include "tools/articulated_writer/attribute_tags.h"
#include "tools/articulated_writer/key_value_xml.h"
#include "tools/articulated_writer/xml_text.h"

namespace articulated_writer {
namespace {

// The index written here is what other parts' parentIndex refers to. With "body" first and "arm"
// hung from it, arm gets arrayIndex 1 and parentIndex 0, and body, a root, gets parentIndex -1.
void AddPart(tinyxml2::XMLElement* partList, const FigurePart& part, size_t index) {
  tinyxml2::XMLElement* element = partList->InsertNewChildElement("value");
  AddText(element, "name", part.name);
  AddText(element, "arrayIndex", std::to_string(index));
  AddText(element, "parentIndex", std::to_string(part.parent));
  AddText(element, "type", part.cell.empty() ? "null" : "normal");
  AddText(element, "inheritType", "self");
  AddText(element, "alphaBlendType", part.blend);
  AddText(element, "show", "1");
  // Each part hides by its own HIDE keys, whatever its parent does.
  tinyxml2::XMLElement* rates = element->InsertNewChildElement("ineheritRates");
  AddText(rates, "ALPH", "1");
  for (const char* tag : {"FLPH", "FLPV", "HIDE"}) AddText(rates, tag, "0");
}

// The loader knows the kinds by name from "none" on; "invalid" it reads by its number.
std::string InterpolationText(int kind) {
  // The sign is tested first because InterpolationName(-1) would give the word "invalid" instead
  // of "-1".
  return kind < 0 ? std::to_string(kind) : InterpolationName(kind);
}

void AddKey(tinyxml2::XMLElement* attribute, const FigureKey& key) {
  tinyxml2::XMLElement* element = attribute->InsertNewChildElement("key");
  element->SetAttribute("time", key.frame);
  element->SetAttribute("ipType", InterpolationText(key.interpolation).c_str());
  if (key.hasCurve) {
    tinyxml2::XMLElement* curve = element->InsertNewChildElement("curve");
    // These names follow the order of FigureKey::curve and must stay as many as its points, since
    // the loop indexes both.
    const char* points[] = {"startTime", "startValue", "endTime", "endValue"};
    for (size_t i = 0; i < key.curve.size(); ++i) curve->SetAttribute(points[i], RealText(key.curve[i]).c_str());
  }
  // A KeyValue does not say which of its fields was filled, so the tag's kind goes along with it.
  AddKeyValue(element, AttributeTagAt(key.tag).kind, key.value);
}

void AddPartAnime(tinyxml2::XMLElement* partAnimes, const FigureAnimation& animation, const FigurePart& part,
                  int partIndex) {
  tinyxml2::XMLElement* element = partAnimes->InsertNewChildElement("partAnime");
  AddText(element, "partName", part.name);
  tinyxml2::XMLElement* attributes = element->InsertNewChildElement("attributes");
  std::vector<const FigureKey*> keys;
  for (const FigureKey& key : animation.keys)
    if (key.part == partIndex) keys.push_back(&key);
  // The list follows the description, with the reader's own frame 0 keys appended last, so it has
  // to be sorted before writing.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const FigureKey* a, const FigureKey* b) { return a->frame < b->frame; });
  // Keys POSX at 10, HIDE at 0 and POSX at 5 come out as POSX with 5 and 10, then HIDE with 0.
  for (int tag = 0; tag < kAttributeTagCount; ++tag) {
    tinyxml2::XMLElement* attribute = nullptr;
    for (const FigureKey* key : keys) {
      if (key->tag != tag) continue;
      // Made at the first key found, so a tag without keys leaves no empty element.
      if (!attribute) {
        attribute = attributes->InsertNewChildElement("attribute");
        attribute->SetAttribute("tag", AttributeTagAt(tag).name);
      }
      AddKey(attribute, *key);
    }
  }
}

void AddAnimation(tinyxml2::XMLElement* animeList, const ArticulatedFigure& figure, const FigureAnimation& animation) {
  tinyxml2::XMLElement* element = animeList->InsertNewChildElement("anime");
  AddText(element, "name", animation.name);
  tinyxml2::XMLElement* settings = element->InsertNewChildElement("settings");
  AddText(settings, "fps", std::to_string(animation.fps));
  AddText(settings, "frameCount", std::to_string(animation.frameCount));
  // Left out when empty, so that the pack's own setting below, "prio", stands.
  if (!animation.sortMode.empty()) AddText(settings, "sortMode", animation.sortMode);
  tinyxml2::XMLElement* partAnimes = element->InsertNewChildElement("partAnimes");
  for (size_t part = 0; part < figure.parts.size(); ++part)
    AddPartAnime(partAnimes, animation, figure.parts[part], static_cast<int>(part));
}

}  // namespace

std::string AnimePackText(const ArticulatedFigure& figure, const std::string& name) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* pack = StartDocument(document, "SpriteStudioAnimePack");
  AddText(pack, "name", name);
  AddText(pack->InsertNewChildElement("settings"), "sortMode", "prio");
  tinyxml2::XMLElement* partList = pack->InsertNewChildElement("Model")->InsertNewChildElement("partList");
  for (size_t part = 0; part < figure.parts.size(); ++part) AddPart(partList, figure.parts[part], part);
  // Must match the file name WriteFigureFiles gives the cell map; both add kCellMapExtension to
  // the same name.
  AddText(pack->InsertNewChildElement("cellmapNames"), "value", name + kCellMapExtension);
  tinyxml2::XMLElement* animeList = pack->InsertNewChildElement("animeList");
  for (const FigureAnimation& animation : figure.animations) AddAnimation(animeList, figure, animation);
  return DocumentText(document);
}

}  // namespace articulated_writer
