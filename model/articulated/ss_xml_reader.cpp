/*
 * Reads the three kinds of SpriteStudio XML file into their structs and checks them on the way.
 * Each public function parses its bytes into a local document, fills a local object and moves the
 * result to the caller at the end, so a failed read leaves the caller's object as it was. The
 * helpers do not return errors: they throw through Fail, and Guarded turns that into false and a
 * text. Labels such as "part 3" are handed down so that the text says where the problem is.
 */
#include "model/articulated/ss_xml_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <tinyxml2.h>

#include "model/articulated/ss_tag_names.h"
#include "model/articulated/ss_xml_members.h"

namespace articulated {

namespace {

using xml::Element;

// Failures carry their text up to the reader's boundary.
struct ReadError {
  std::string text;
};

// As it never returns, the code after a failed check can use the optional without an else branch.
[[noreturn]] void Fail(std::string text) { throw ReadError{std::move(text)}; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Only absence fails. A member that is present but empty comes back as "" and is left to the
// caller to judge.
std::string Required(const Element& element, const char* what, const char* name) {
  std::optional<std::string> text = xml::Text(element, name);
  if (!text) Fail(std::string(what) + ": missing " + name);
  return *text;
}

int RequiredInt(const Element& element, const char* what, const char* name) {
  const std::string text = Required(element, what, name);
  const std::optional<int> value = xml::ParseInt(text);
  // The text is quoted so that an empty or blank one can still be seen in the message.
  if (!value) Fail(std::string(what) + ": bad " + name + " " + Quoted(text));
  return *value;
}

// The fallback is for absent members only. With a fallback of true, a missing "show" gives true,
// while "show" written as "yes" fails, because a member that is present must be readable.
template <class T, class Parse>
T Optional(const Element& element, const char* what, const char* name, T fallback, Parse parse) {
  const std::optional<std::string> text = xml::Text(element, name);
  if (!text) return fallback;
  const auto value = parse(*text);
  if (!value) Fail(std::string(what) + ": bad " + name + " " + Quoted(*text));
  return static_cast<T>(*value);
}

// Gives -1 for a member that is not written, which no position in the names can equal.
int OptionalEnum(const Element& element, const char* what, const char* name,
                 const std::vector<const char*>& names) {
  return Optional(element, what, name, -1, [&](const std::string& text) { return xml::ParseEnum(text, names); });
}

bool OptionalBool(const Element& element, const char* what, const char* name, bool fallback) {
  return Optional(element, what, name, fallback, xml::ParseBool);
}

float OptionalFloat(const Element& element, const char* what, const char* name) {
  return Optional(element, what, name, 0.0f, xml::ParseFloat);
}

// The elements of a list member (all its child elements), none when it is absent.
std::vector<const Element*> ListItems(const Element& element, const char* name) {
  std::vector<const Element*> items;
  if (const Element* list = xml::Child(element, name)) {
    for (const Element* item = list->FirstChildElement(); item; item = item->NextSiblingElement())
      items.push_back(item);
  }
  return items;
}

// An absent list and an empty one both give no texts.
std::vector<std::string> ListTexts(const Element& element, const char* name) {
  const Element* list = xml::Child(element, name);
  return list ? xml::ChildTexts(*list) : std::vector<std::string>();
}

// The returned element belongs to the document, so the caller creates the document and must keep
// it for as long as it reads from the root.
const Element& Root(tinyxml2::XMLDocument& document, const char* bytes, size_t size) {
  if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
    const char* reason = document.ErrorStr();
    Fail(std::string("XML error: ") + (reason ? reason : "unknown"));
  }
  const Element* root = document.RootElement();
  if (!root) Fail("XML error: no root element");
  return *root;
}

SsPart ReadPart(const Element& element, size_t position) {
  // Labelled by position, because the name itself may be what is missing.
  const std::string what = "part " + std::to_string(position);
  SsPart part;
  part.name = Required(element, what.c_str(), "name");
  part.arrayIndex = RequiredInt(element, what.c_str(), "arrayIndex");
  part.parentIndex = RequiredInt(element, what.c_str(), "parentIndex");
  const std::string type = Required(element, what.c_str(), "type");
  const std::optional<int> kind = xml::ParseEnum(type, {"null", "normal", "text", "instance"});
  if (!kind) Fail(what + ": bad type " + Quoted(type));
  part.type = *kind;
  part.inheritType = OptionalEnum(element, what.c_str(), "inheritType", {"parent", "self"});
  part.alphaBlendType = OptionalEnum(element, what.c_str(), "alphaBlendType", {"mix", "mul", "add", "sub"});
  part.show = OptionalBool(element, what.c_str(), "show", true);
  // Each child is named after a tag and holds its rate as text: an ALPH element with 0.5 sets slot
  // 9. An unknown tag, an empty element or a bad number fails the part.
  if (const Element* rates = xml::Child(element, "ineheritRates")) {
    for (const Element* rate = rates->FirstChildElement(); rate; rate = rate->NextSiblingElement()) {
      const std::optional<SsTag> tag = TagFromName(rate->Name());
      const char* text = rate->GetText();
      const std::optional<float> value = xml::ParseFloat(text ? text : "");
      if (!tag || !value) Fail(what + ": bad inherit rate " + Quoted(rate->Name()));
      part.ineheritRates[static_cast<size_t>(*tag)] = *value;
    }
  }
  return part;
}

// Indexes in range and each once, and no parent chain that comes round again.
void CheckPartLinks(const std::vector<SsPart>& parts) {
  // Signed, because the indexes are compared with it; against an unsigned size a parent of -1
  // would turn into a huge number.
  const auto count = static_cast<long long>(parts.size());
  std::vector<bool> seen(parts.size());
  for (const SsPart& part : parts) {
    // The range tests must come before the look into seen, which would otherwise be read out of
    // bounds.
    if (part.arrayIndex < 0 || part.arrayIndex >= count || seen[static_cast<size_t>(part.arrayIndex)])
      Fail("part " + Quoted(part.name) + ": bad arrayIndex " + std::to_string(part.arrayIndex));
    seen[static_cast<size_t>(part.arrayIndex)] = true;
    // -1 marks a part without a parent. The parent may come later in the list, so only its range
    // is checked here.
    if (part.parentIndex < -1 || part.parentIndex >= count || part.parentIndex == part.arrayIndex)
      Fail("part " + Quoted(part.name) + ": bad parentIndex " + std::to_string(part.parentIndex));
  }
  // As many indexes as parts, all in range and none repeated, means that each slot gets filled, so
  // the walk below meets no null.
  std::vector<const SsPart*> by_index(parts.size());
  for (const SsPart& part : parts) by_index[static_cast<size_t>(part.arrayIndex)] = &part;
  for (const SsPart& part : parts) {
    int index = part.parentIndex;
    for (long long steps = 0; index != -1; ++steps) {
      // A chain that ends passes through at most count - 1 parents. With two parts that are each
      // other's parent, the walk is still going at step 2 and fails there.
      if (steps >= count) Fail("part " + Quoted(part.name) + ": parent chain loops");
      index = by_index[static_cast<size_t>(index)]->parentIndex;
    }
  }
}

// A key without a curve gets zeros, and so does a curve member that is not written; one that is
// written badly fails.
SsCurve ReadCurve(const Element& key, const std::string& what) {
  SsCurve curve;
  const Element* element = xml::Child(key, "curve");
  if (!element) return curve;
  const std::string where = what + " curve";
  curve.startTime = OptionalFloat(*element, where.c_str(), "startTime");
  curve.startValue = OptionalFloat(*element, where.c_str(), "startValue");
  curve.endTime = OptionalFloat(*element, where.c_str(), "endTime");
  curve.endValue = OptionalFloat(*element, where.c_str(), "endValue");
  return curve;
}

SsKeyframe ReadKey(const Element& element, const std::string& what) {
  SsKeyframe key;
  key.time = RequiredInt(element, what.c_str(), "time");
  if (key.time < 0) Fail(what + ": bad time " + std::to_string(key.time));
  // Calls Optional directly because the fallback here is 0, so a key without "ipType" has no
  // interpolation, where OptionalEnum would give -1.
  const int ip = Optional(element, what.c_str(), "ipType", 0, [](const std::string& text) {
    return xml::ParseEnum(text, {"none", "linear", "hermite", "bezier", "acceleration", "deceleration"});
  });
  key.ipType = static_cast<SsInterpolation>(ip);
  key.curve = ReadCurve(element, what);
  // An attribute is kept as text, so "true" written this way stays a text, whereas the same word
  // in a child element becomes a boolean in xml::Value. A key with neither keeps its default
  // value.
  if (const char* text = element.Attribute("value")) {
    key.value = any::CAny(std::string(text));
  } else if (const Element* value = xml::Child(element, "value")) {
    std::optional<any::CAny> read = xml::Value(*value);
    if (!read) Fail(what + ": value nested too deep");
    key.value = std::move(*read);
  }
  return key;
}

SsAttribute ReadAttribute(const Element& element, const std::string& owner) {
  const std::string tag_name = Required(element, owner.c_str(), "tag");
  const std::optional<SsTag> tag = TagFromName(tag_name);
  if (!tag) Fail(owner + ": unknown attribute tag " + Quoted(tag_name));
  SsAttribute attribute;
  attribute.tag = *tag;
  const std::string what = owner + " " + tag_name + " key";
  for (const Element* key = element.FirstChildElement(); key; key = key->NextSiblingElement()) {
    // Every other child is taken as a key, whatever its name. The tag can itself be written as a
    // child element, and without this test it would be read as a key and fail for want of a time.
    if (std::strcmp(key->Name(), "curve") == 0 || std::strcmp(key->Name(), "tag") == 0) continue;
    attribute.keys.push_back(ReadKey(*key, what));
  }
  // The file may list the keys in any order, but KeyAtOrBefore and KeyAfter search them by halves
  // and need them sorted.
  std::stable_sort(attribute.keys.begin(), attribute.keys.end(),
                   [](const SsKeyframe& a, const SsKeyframe& b) { return a.time < b.time; });
  // Sorting has put equal times side by side, so comparing neighbours finds every repeat: 10, 0,
  // 10 becomes 0, 10, 10 and fails at the last one.
  for (size_t i = 1; i < attribute.keys.size(); ++i) {
    if (attribute.keys[i].time == attribute.keys[i - 1].time)
      Fail(what + ": time " + std::to_string(attribute.keys[i].time) + " repeated");
  }
  return attribute;
}

SsAnimation ReadAnimation(const Element& element, size_t position) {
  const std::string what = "animation " + std::to_string(position);
  SsAnimation animation;
  animation.name = Required(element, what.c_str(), "name");
  // From here on the messages use the name, which is easier to find in the file than a position.
  const std::string named = "animation " + Quoted(animation.name);
  const Element* settings = xml::Child(element, "settings");
  if (!settings) Fail(named + ": missing settings");
  const std::string fps_text = Required(*settings, named.c_str(), "fps");
  const std::optional<float> fps = xml::ParseFloat(fps_text);
  // A rate of zero or below is refused along with text that is no number.
  if (!fps || !(*fps > 0.0f)) Fail(named + ": bad fps " + Quoted(fps_text));
  animation.settings.fps = *fps;
  animation.settings.frameCount = RequiredInt(*settings, named.c_str(), "frameCount");
  if (animation.settings.frameCount < 0)
    Fail(named + ": bad frameCount " + std::to_string(animation.settings.frameCount));
  animation.settings.sortMode = OptionalEnum(*settings, named.c_str(), "sortMode", {"prio", "z"});
  // Presence is enough to decide, since a sort mode that is written but unreadable has already
  // failed on the line before.
  animation.overrideSettings = xml::Text(*settings, "sortMode").has_value();
  for (const Element* item : ListItems(element, "partAnimes")) {
    SsPartAnime part_anime;
    // The name is not compared with the parts of the model here. IndexPack does the lookup later
    // and leaves the part null when there is no match.
    part_anime.partName = Required(*item, named.c_str(), "partName");
    const std::string owner = named + " part " + Quoted(part_anime.partName);
    for (const Element* attribute : ListItems(*item, "attributes"))
      part_anime.attributes.push_back(ReadAttribute(*attribute, owner));
    animation.partAnimes.push_back(std::move(part_anime));
  }
  return animation;
}

// Runs one whole read and sets the error only when it fails. Just ReadError is caught, so other
// exceptions, such as running out of memory, go on to the caller.
template <class Read>
bool Guarded(std::string& error, Read read) {
  try {
    read();
    return true;
  } catch (const ReadError& failure) {
    error = failure.text;
    return false;
  }
}

}  // namespace

// Moves just the three members that come from this XML. The packs, cell maps and name index of the
// caller's project are not touched, as other steps fill them.
bool ReadSsProjectXml(const char* bytes, size_t size, SsProject& project, std::string& error) {
  return Guarded(error, [&] {
    tinyxml2::XMLDocument document;
    const Element& root = Root(document, bytes, size);
    SsProject read;
    // The settings may be missing, and then the base directory is "", the same as when only that
    // member is missing.
    if (const Element* settings = xml::Child(root, "settings"))
      read.settings.imageBaseDirectory = xml::Text(*settings, "imageBaseDirectory").value_or("");
    read.cellmapNames = ListTexts(root, "cellmapNames");
    read.animepackNames = ListTexts(root, "animepackNames");
    project.settings = std::move(read.settings);
    project.cellmapNames = std::move(read.cellmapNames);
    project.animepackNames = std::move(read.animepackNames);
  });
}

bool ReadSsAnimePackXml(const char* bytes, size_t size, SsAnimePack& pack, std::string& error) {
  return Guarded(error, [&] {
    tinyxml2::XMLDocument document;
    const Element& root = Root(document, bytes, size);
    SsAnimePack read;
    read.name = Required(root, "pack", "name");
    // Without settings, or without a sort mode in them, the pack keeps -1.
    if (const Element* settings = xml::Child(root, "settings"))
      read.settings.sortMode = OptionalEnum(*settings, "pack", "sortMode", {"prio", "z"});
    if (const Element* model = xml::Child(root, "Model")) {
      // The number of parts read so far is the position of the next one, which ReadPart uses in
      // its messages.
      for (const Element* item : ListItems(*model, "partList"))
        read.Model.partList.push_back(ReadPart(*item, read.Model.partList.size()));
    }
    // The walk in LinkAnimatedAncestors has no step limit and ends only because looping parent
    // chains are refused here.
    CheckPartLinks(read.Model.partList);
    read.cellmapNames = ListTexts(root, "cellmapNames");
    for (const Element* item : ListItems(root, "animeList"))
      read.animeList.push_back(ReadAnimation(*item, read.animeList.size()));
    // Replaces the whole pack, index members included, so a pack must be indexed after it is read,
    // not before.
    pack = std::move(read);
  });
}

// Name, image path, and the position and size of each cell are required; the remaining members
// have fallbacks. The image path is taken as written, and LoadSsProject decides whether it may be
// used.
bool ReadSsCellMapXml(const char* bytes, size_t size, SsCellMap& cell_map, std::string& error) {
  return Guarded(error, [&] {
    tinyxml2::XMLDocument document;
    const Element& root = Root(document, bytes, size);
    SsCellMap read;
    read.name = Required(root, "cell map", "name");
    read.imagePath = Required(root, "cell map", "imagePath");
    read.overrideTexSettings = OptionalBool(root, "cell map", "overrideTexSettings", false);
    read.wrapMode = OptionalEnum(root, "cell map", "wrapMode", {"clamp", "repeat", "mirror"});
    read.filterMode = OptionalEnum(root, "cell map", "filterMode", {"nearest", "linear"});
    for (const Element* item : ListItems(root, "cells")) {
      const std::string what = "cell " + std::to_string(read.cells.size());
      SsCell cell;
      cell.name = Required(*item, what.c_str(), "name");
      // Both members are required number pairs. The loop carries a pointer to each array, so
      // ParsePair writes straight into the cell.
      for (auto [name, pair] : {std::pair{"pos", &cell.pos}, std::pair{"size", &cell.size}}) {
        const std::string text = Required(*item, what.c_str(), name);
        if (!xml::ParsePair(text, *pair)) Fail(what + ": bad " + name + " " + Quoted(text));
      }
      // A cell without a pivot keeps 0, 0, but a pivot that is written must be two good numbers.
      if (const std::optional<std::string> pivot = xml::Text(*item, "pivot")) {
        if (!xml::ParsePair(*pivot, cell.pivot)) Fail(what + ": bad pivot " + Quoted(*pivot));
      }
      cell.rotated = OptionalBool(*item, what.c_str(), "rotated", false);
      read.cells.push_back(std::move(cell));
    }
    cell_map = std::move(read);
  });
}

}  // namespace articulated
