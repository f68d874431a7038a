/*
 * Builds small collision meshes for tests out of a line-based text description.
 * CollisionTest::Load drives the chain: CollisionXFile has CollisionDescription expand the quad
 * and ramp shorthand into triangles, splits the result into words, and encodes the parsed figure
 * as a text X file, which Load writes to disk and reads back through Collision_Load. SetUp has to
 * run first, because it makes folder_ the program folder that Load's relative path refers to.
 */
#include "tests/model/collision/collision_fixture.h"

#include <sstream>
#include <vector>

#include "tools/data/description_lines.h"
#include "tools/xfile_writer/figure_description.h"
#include "tools/xfile_writer/figure_tree.h"
#include "tools/xfile_writer/xfile_tree.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace collision_test {
namespace {

std::string Corner(float x, float y, float z) {
  std::ostringstream text;
  text << x << ' ' << y << ' ' << z << ' ';
  return text.str();
}

// Two triangles, clockwise seen from above (x east, z north): front faces pointing up.
std::string Quad(float x0, float z0, float x1, float z1, float y0, float y1, const std::string& material) {
  // y0 goes with x0 and y1 with x1, so any slope runs along x. Both triangles share the diagonal a
  // to c. Each corner ends in a space, so the material can follow directly.
  const std::string a = Corner(x0, y0, z0), b = Corner(x0, y0, z1), c = Corner(x1, y1, z1), d = Corner(x1, y1, z0);
  return "triangle " + a + b + c + material + "\ntriangle " + a + c + d + material + "\n";
}

}  // namespace

std::string CollisionDescription(const std::string& body) {
  std::string description = "frame root - 0 0 0\nmesh way root\n";
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0, y0 = 0, y1 = 0;
    std::string material;
    if (verb == "quad") {
      words >> x0 >> z0 >> x1 >> z1 >> y0 >> material;
      description += Quad(x0, z0, x1, z1, y0, y0, material);
    } else if (verb == "ramp") {
      words >> x0 >> z0 >> x1 >> z1 >> y0 >> y1 >> material;
      description += Quad(x0, z0, x1, z1, y0, y1, material);
    } else {
      // Any other line, such as material, triangle or box, passes through unchanged.
      description += line + "\n";
    }
  }
  return description;
}

std::string CollisionXFile(const std::string& body) {
  std::vector<DescriptionLine> lines;
  std::istringstream text(CollisionDescription(body));
  int number = 0;
  for (std::string line; std::getline(text, line);) {
    // Counted before blank lines are dropped, so numbers refer to the expanded description, not to
    // the caller's body.
    DescriptionLine parsed{++number, {}};
    std::istringstream words(line);
    for (std::string word; words >> word;) parsed.words.push_back(word);
    if (!parsed.words.empty()) lines.push_back(parsed);
  }
  xfile_writer::FigureDescription figure;
  std::string error;
  EXPECT_TRUE(xfile_writer::ReadFigureDescription(lines, figure, error)) << error;
  const std::vector<uint8_t> file =
      xfile_writer::EncodeXFile(xfile_writer::BuildFigureTree(figure), xfile_writer::XEncoding::Text);
  return std::string(file.begin(), file.end());
}

void CollisionTest::SetUp() {
  SetProgramFolder(folder_.path().wstring());
  loggingEnabled = 1;
}

void CollisionTest::TearDown() { SetProgramFolder(L""); }

CollisionPtr CollisionTest::Load(const std::string& name, const std::string& body) {
  folder_.write("mesh/" + name + ".x", CollisionXFile(body));
  CollisionMesh* mesh = nullptr;
  const std::string path = "mesh\\" + name + ".x";
  EXPECT_EQ(Collision_Load(&mesh, path.c_str()), S_OK) << path;
  return CollisionPtr(mesh);
}

SWalker CollisionTest::Walker(float radius) const {
  SWalker walker{};
  walker.radius = radius;
  walker.height = 4.0f;
  // 0 is a valid face index, so "none" has to be -1; the remaining fields stay zeroed.
  walker.face = -1;
  walker.carried[0] = walker.carried[1] = walker.carried[2] = -1;
  walker.wallFace = walker.wallEdge = -1;
  return walker;
}

}  // namespace collision_test
