/*
 * Draws standing figures as flat shapes on a fresh 288 x 512 canvas. One painter serves all three
 * pictures; a small look record gives the hair, the dress, the sideways shift of the features and
 * the mouth, so the two expressions of the first figure differ in nothing but the mouth. Shapes
 * are painted from back to front, and their order decides what covers what.
 */
#include "tools/sample_art/stand_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

constexpr int kWidth = 288;
constexpr int kHeight = 512;

enum class Mouth { Smile, Open };

struct FigureLook {
  uint32_t hair;
  uint32_t dress;
  int face_shift;  // eyes and mouth move right when the figure turns to its side
  Mouth mouth;
};

// A disc as a box whose corners are all rounding.
void Disc(Canvas& canvas, double cx, double cy, double r, uint32_t fill, uint32_t outline) {
  // The corner radius is half the box's side, which leaves no straight edge.
  RoundedBox(canvas, cx - r, cy - r, cx + r, cy + r, r, 2.0, fill, outline);
}

Canvas Figure(const FigureLook& look) {
  const uint32_t skin = Argb(255, 250, 222, 200);
  const uint32_t line = Argb(255, 70, 50, 50);
  const uint32_t eye = Argb(255, 40, 40, 60);
  Canvas canvas(kWidth, kHeight);
  RoundedBox(canvas, 74, 30, 214, 210, 60, 2, look.hair, line);     // hair behind the head
  RoundedBox(canvas, 40, 222, 80, 420, 18, 2, skin, line);          // arms
  RoundedBox(canvas, 208, 222, 248, 420, 18, 2, skin, line);
  RoundedBox(canvas, 64, 210, 224, 512, 36, 2, look.dress, line);   // dress
  // Comes after the dress and before the face, so it overlaps the collar while the face covers its
  // top: the neck starts at y 168 and the face reaches down to 182.
  RoundedBox(canvas, 128, 168, 160, 226, 10, 2, skin, line);        // neck
  Disc(canvas, 144, 120, 62, skin, line);                           // face
  RoundedBox(canvas, 82, 40, 206, 96, 28, 2, look.hair, line);      // fringe
  const double shift = look.face_shift;
  // At a shift of 12 the eyes sit at x 131 and 181; the right one ends at 189, still inside the
  // face, whose edge is at 206.
  Disc(canvas, 119 + shift, 120, 8, eye, eye);
  Disc(canvas, 169 + shift, 120, 8, eye, eye);
  if (look.mouth == Mouth::Smile) {
    FillTriangle(canvas, 130 + shift, 150, 158 + shift, 150, 144 + shift, 162, line);
  } else {
    Disc(canvas, 144 + shift, 156, 8, Argb(255, 180, 60, 70), line);
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> StandPictures() {
  const uint32_t rina_hair = Argb(255, 120, 70, 40), rina_dress = Argb(255, 90, 130, 200);
  const uint32_t aki_hair = Argb(255, 40, 40, 50), aki_dress = Argb(255, 200, 90, 100);
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("s_rina_1", Figure({rina_hair, rina_dress, 0, Mouth::Smile}));
  pictures.emplace_back("s_rina_2", Figure({rina_hair, rina_dress, 0, Mouth::Open}));
  pictures.emplace_back("s_aki_1r", Figure({aki_hair, aki_dress, 12, Mouth::Smile}));
  return pictures;
}

}  // namespace sample_art
