/*
 * Loads a project, then the cell maps and animation packs it names, and appends their contents as
 * lines to the caller's string. Dump opens the named files relative to the project's folder and
 * hands each root element to DumpCellMap or DumpPack, which reaches DumpKey for the single keys.
 * They all append to the same string, so the line order is the order of the walk, and lines added
 * before a failure stay there. A missing member reads as empty text and does not stop the dump.
 */
#include "tools/data/articulated_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <tinyxml2.h>

#include "tools/articulated_writer/attribute_tags.h"
#include "tools/articulated_writer/relative_path.h"

namespace {

using tinyxml2::XMLElement;

// A member is an attribute of its name or, failing that, its first child element of that name.
std::string Text(const XMLElement* parent, const char* name) {
  // A null parent is allowed, so callers can pass the result of FirstChildElement, such as a
  // missing "settings", without a test of their own.
  if (!parent) return "";
  if (const char* attribute = parent->Attribute(name)) return attribute;
  const XMLElement* child = parent->FirstChildElement(name);
  return child && child->GetText() ? child->GetText() : "";
}

// Interpolation kinds in the description's words; the files may give them by number.
std::string InterpolationWord(const std::string& text) {
  if (text.empty()) return "none";
  char* end = nullptr;
  const long kind = std::strtol(text.c_str(), &end, 10);
  // Only a number from -1 to 5 that fills the whole text is looked up. "2" is turned into its
  // word, while "2x", "7" or a kind already given as a word comes back unchanged.
  if (*end != '\0' || kind < -1 || kind > 5) return text;
  return articulated_writer::InterpolationName(static_cast<int>(kind));
}

// The items are the child elements of the first `list` element, whatever their names; a missing
// list gives an empty vector. The pointers belong to the document, which must outlive them.
std::vector<const XMLElement*> Items(const XMLElement* parent, const char* list) {
  std::vector<const XMLElement*> items;
  const XMLElement* element = parent ? parent->FirstChildElement(list) : nullptr;
  for (const XMLElement* item = element ? element->FirstChildElement() : nullptr; item;
       item = item->NextSiblingElement())
    items.push_back(item);
  return items;
}

// Every text below `element`, in file order.
void AddLeafTexts(const XMLElement* element, std::string& out) {
  // An element without child elements is a leaf. One without text is written as two quotes, so the
  // values after it keep their place in the line.
  if (!element->FirstChildElement()) {
    out += " ";
    out += element->GetText() ? element->GetText() : "\"\"";
    return;
  }
  for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    AddLeafTexts(child, out);
}

// Holds the caller's string by reference, so that string must outlive the object.
class ProjectDump {
 public:
  explicit ProjectDump(std::string& out) : out_(out) {}

  bool Load(tinyxml2::XMLDocument& document, const std::string& path) {
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
      // The line number is zero when the file could not be opened at all, and the message then
      // leaves it out.
      if (document.ErrorLineNum() > 0)
        std::fprintf(stderr, "marrowen-data: %s: %s on line %d\n", path.c_str(), document.ErrorName(),
                     document.ErrorLineNum());
      else
        std::fprintf(stderr, "marrowen-data: %s: %s\n", path.c_str(), document.ErrorName());
      return false;
    }
    return true;
  }

  bool Dump(const std::string& path) {
    tinyxml2::XMLDocument document;
    if (!Load(document, path)) return false;
    const XMLElement* project = document.RootElement();
    out_ += "project " + std::filesystem::path(path).filename().string() + " " +
            Text(project->FirstChildElement("settings"), "imageBaseDirectory") + "\n";
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const bool cellMaps : {true, false})
      for (const XMLElement* name : Items(project, cellMaps ? "cellmapNames" : "animepackNames")) {
        const std::string file = name->GetText() ? name->GetText() : "";
        // This comes before the join below, because joining an absolute path to a folder would
        // drop the folder altogether.
        if (!articulated_writer::StaysInsideFolder(file)) {
          std::fprintf(stderr, "marrowen-data: %s: the file \"%s\" lies outside the project's folder\n",
                       path.c_str(), file.c_str());
          return false;
        }
        // A fresh document for each name frees the last tree before the next file is loaded; by
        // then its texts have been copied into out_.
        tinyxml2::XMLDocument named;
        if (!Load(named, (folder / file).string())) return false;
        if (cellMaps) DumpCellMap(named.RootElement());
        else DumpPack(named.RootElement());
      }
    return true;
  }

 private:
  void DumpCellMap(const XMLElement* cellMap) {
    out_ += "cellmap " + Text(cellMap, "name") + " " + Text(cellMap, "imagePath") + "\n";
    for (const XMLElement* cell : Items(cellMap, "cells")) {
      out_ += "cell " + Text(cell, "name") + " " + Text(cell, "pos") + " " + Text(cell, "size") + " " +
              Text(cell, "pivot") + (Text(cell, "rotated") == "1" ? " rotated\n" : "\n");
    }
  }

  void DumpPack(const XMLElement* pack) {
    out_ += "pack " + Text(pack, "name") + "\n";
    const std::vector<const XMLElement*> parts = Items(pack->FirstChildElement("Model"), "partList");
    for (const XMLElement* part : parts) {
      const std::string parent = Text(part, "parentIndex");
      // A parent of "-1" marks a root and is shown as "-". Otherwise the index is kept until a
      // part with that arrayIndex is found: parent "0" becomes "body" when the part with index 0
      // has that name, and stays "0" when no part matches.
      std::string parentName = parent == "-1" ? "-" : parent;
      for (const XMLElement* other : parts)
        if (parent != "-1" && Text(other, "arrayIndex") == parent) parentName = Text(other, "name");
      out_ += "part " + Text(part, "name") + " " + parentName + " " + Text(part, "type") + " " +
              Text(part, "alphaBlendType") + "\n";
    }
    for (const XMLElement* anime : Items(pack, "animeList")) {
      const XMLElement* settings = anime->FirstChildElement("settings");
      const std::string sort = Text(settings, "sortMode");
      out_ += "anime " + Text(anime, "name") + " " + Text(settings, "frameCount") + " " + Text(settings, "fps") +
              (sort.empty() ? "" : " " + sort) + "\n";
      // The keys are the attribute's direct children, mixed with its "tag" and "curve", so those
      // two names are passed over. A key's own curve lies one level deeper and is read in DumpKey.
      for (const XMLElement* partAnime : Items(anime, "partAnimes"))
        for (const XMLElement* attribute : Items(partAnime, "attributes"))
          for (const XMLElement* key = attribute->FirstChildElement(); key; key = key->NextSiblingElement())
            if (std::strcmp(key->Name(), "tag") != 0 && std::strcmp(key->Name(), "curve") != 0)
              DumpKey(Text(partAnime, "partName"), attribute, key);
    }
  }

  void DumpKey(const std::string& part, const XMLElement* attribute, const XMLElement* key) {
    out_ += "key " + part + " " + Text(attribute, "tag") + " " + Text(key, "time") + " " +
            InterpolationWord(Text(key, "ipType"));
    if (const XMLElement* curve = key->FirstChildElement("curve")) {
      // A curve adds four fields, with "0" for an absent one, so the value that follows starts at
      // a fixed place.
      for (const char* point : {"startTime", "startValue", "endTime", "endValue"}) {
        const std::string text = Text(curve, point);
        out_ += " " + (text.empty() ? std::string("0") : text);
      }
    }
    // A value given as an attribute wins over a child element. A key with neither ends its line
    // here.
    if (const char* value = key->Attribute("value")) out_ += " " + std::string(value);
    else if (const XMLElement* element = key->FirstChildElement("value")) AddLeafTexts(element, out_);
    out_ += "\n";
  }

  std::string& out_;
};

}  // namespace

bool DumpArticulatedProject(const std::string& path, std::string& out) { return ProjectDump(out).Dump(path); }
