/*
 * Builds XML as plain strings from the inside out: keys go into attributes, attributes into part
 * animations, these into animes, and animes together with parts into a pack. The builders share no
 * state and check nothing, so nesting and names must be right in the caller. ReadProject turns
 * finished cell map and pack texts into a project through the XML readers and indexes it last; it
 * takes no text made by ProjectXml.
 */
#pragma once
// Small SpriteStudio XML files for the articulated tests, and a project read from them in memory
// (indexed, without textures).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/articulated/ss_project.h"
#include "model/articulated/ss_project_index.h"
#include "model/articulated/ss_xml_reader.h"

namespace articulated_test {

// The body goes in unescaped, which lets elements nest; for the same reason a text with < or &
// would be read as markup. The name is used in the closing tag too, so it can't carry attributes,
// and KeyXml and AttributeXml write their own tags.
inline std::string Element(const std::string& name, const std::string& body) {
  return "<" + name + ">" + body + "</" + name + ">";
}

inline std::string Values(const std::vector<std::string>& texts) {
  std::string body;
  for (const std::string& text : texts) body += Element("value", text);
  return body;
}

inline std::string ProjectXml(const std::vector<std::string>& cell_maps, const std::vector<std::string>& packs,
                              const std::string& image_base = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SpriteStudioProject>" +
         Element("settings", Element("imageBaseDirectory", image_base)) +
         Element("cellmapNames", Values(cell_maps)) + Element("animepackNames", Values(packs)) +
         "</SpriteStudioProject>";
}

struct Cell {
  std::string name;
  float x, y, w, h;
  // Raw XML placed inside the cell element after its size, for settings the struct has no field
  // for.
  std::string extra = "";
};

inline std::string CellMapXml(const std::string& name, const std::string& image_path, const std::vector<Cell>& cells) {
  std::string body;
  for (const Cell& cell : cells) {
    // std::to_string writes floats with six decimals, and a space parts the two numbers: x 16 and
    // y 0 become "16.000000 0.000000".
    body += Element("cell", Element("name", cell.name) + Element("pos", std::to_string(cell.x) + " " + std::to_string(cell.y)) +
                                Element("size", std::to_string(cell.w) + " " + std::to_string(cell.h)) + cell.extra);
  }
  return "<SpriteStudioCellMap>" + Element("name", name) + Element("imagePath", image_path) + Element("cells", body) +
         "</SpriteStudioCellMap>";
}

// The type is already written as normal before extra, so a type element in extra would be a second
// one.
inline std::string PartXml(const std::string& name, int index, int parent, const std::string& extra = "") {
  return Element("value", Element("name", name) + Element("arrayIndex", std::to_string(index)) +
                              Element("parentIndex", std::to_string(parent)) + Element("type", "normal") + extra);
}

inline std::string KeyXml(int time, const std::string& value, const std::string& ip_type = "linear",
                          const std::string& extra = "") {
  return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip_type + "\">" + Element("value", value) + extra +
         "</key>";
}

inline std::string AttributeXml(const std::string& tag, const std::string& keys) {
  return "<attribute tag=\"" + tag + "\">" + keys + "</attribute>";
}

inline std::string PartAnimeXml(const std::string& part, const std::string& attributes) {
  return Element("partAnime", Element("partName", part) + Element("attributes", attributes));
}

// With fps fixed at 30, the default of 30 frames lasts one second. Further settings go in the same
// settings element, after the frame count.
inline std::string AnimeXml(const std::string& name, const std::string& part_animes, int frames = 30,
                            const std::string& settings = "") {
  return Element("anime", Element("name", name) +
                              Element("settings", "<fps>30</fps><frameCount>" + std::to_string(frames) +
                                                      "</frameCount>" + settings) +
                              Element("partAnimes", part_animes));
}

inline std::string PackXml(const std::string& name, const std::string& parts, const std::vector<std::string>& cell_maps,
                           const std::string& animes, const std::string& sort_mode = "prio") {
  return "<SpriteStudioAnimePack>" + Element("name", name) + Element("settings", Element("sortMode", sort_mode)) +
         Element("Model", Element("partList", parts)) + Element("cellmapNames", Values(cell_maps)) +
         Element("animeList", animes) + "</SpriteStudioAnimePack>";
}

// A project of these cell maps and packs (as file texts), read and indexed without files.
inline std::unique_ptr<articulated::SsProject> ReadProject(const std::vector<std::string>& cell_map_files,
                                                           const std::vector<std::string>& pack_files) {
  auto project = std::make_unique<articulated::SsProject>();
  for (const std::string& text : cell_map_files) {
    auto cell_map = std::make_unique<articulated::SsCellMap>();
    std::string error;
    // EXPECT, since ASSERT needs a function returning void. After a failed read the test is marked
    // failed but the object is still added, so the later ones keep their places in the list.
    EXPECT_TRUE(articulated::ReadSsCellMapXml(text.data(), text.size(), *cell_map, error)) << error;
    project->cellMaps.push_back(std::move(cell_map));
  }
  for (const std::string& text : pack_files) {
    auto pack = std::make_unique<articulated::SsAnimePack>();
    std::string error;
    EXPECT_TRUE(articulated::ReadSsAnimePackXml(text.data(), text.size(), *pack, error)) << error;
    project->packs.push_back(std::move(pack));
  }
  // Comes after both loops so that the index sees every cell map and pack.
  articulated::IndexSsProject(*project);
  return project;
}

}  // namespace articulated_test
