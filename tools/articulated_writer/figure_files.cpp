/*
 * Builds the three XML texts of a figure and returns them paired with their file names. The
 * project and the cell map are put together here, the animation pack by AnimePackText. The files
 * refer to one another by name, so every reference and every file name is made from the same base
 * name and the shared extension constants.
 */
#include "tools/articulated_writer/figure_files.h"

#include "tools/articulated_writer/anime_pack_xml.h"
#include "tools/articulated_writer/xml_text.h"

namespace articulated_writer {
namespace {

std::string ProjectText(const ArticulatedFigure& figure, const std::string& name) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* project = StartDocument(document, "SpriteStudioProject");
  // The folder goes into the project while the image's path goes into the cell map, so the two
  // texts must come from the same figure.
  AddText(project->InsertNewChildElement("settings"), "imageBaseDirectory", figure.imageFolder);
  AddText(project->InsertNewChildElement("cellmapNames"), "value", name + kCellMapExtension);
  AddText(project->InsertNewChildElement("animepackNames"), "value", name + kAnimePackExtension);
  return DocumentText(document);
}

std::string CellMapText(const ArticulatedFigure& figure, const std::string& name) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* cellMap = StartDocument(document, "SpriteStudioCellMap");
  AddText(cellMap, "name", name);
  AddText(cellMap, "imagePath", figure.imagePath);
  tinyxml2::XMLElement* cells = cellMap->InsertNewChildElement("cells");
  for (const FigureCell& cell : figure.cells) {
    tinyxml2::XMLElement* element = cells->InsertNewChildElement("cell");
    AddText(element, "name", cell.name);
    // Position and size are pairs in one text with a space between: a cell at x 16, y 32 gives "16
    // 32".
    AddText(element, "pos", std::to_string(cell.x) + " " + std::to_string(cell.y));
    AddText(element, "size", std::to_string(cell.width) + " " + std::to_string(cell.height));
    AddText(element, "pivot", RealPairText(cell.pivotX, cell.pivotY));
    AddText(element, "rotated", cell.rotated ? "1" : "0");
  }
  return DocumentText(document);
}

}  // namespace

// The name is the bare one without an extension, as each use adds its own. The figure should have
// come through ReadArticulatedDescription, which adds the starting keys that the pack needs.
std::vector<FigureFile> WriteFigureFiles(const ArticulatedFigure& figure, const std::string& name) {
  return {{name + kProjectExtension, ProjectText(figure, name)},
          {name + kAnimePackExtension, AnimePackText(figure, name)},
          {name + kCellMapExtension, CellMapText(figure, name)}};
}

}  // namespace articulated_writer
