// Writes the sample data's menu skin below a folder: bmp/frame0.png ... frame5.png,
// bmp/balloon.png and data/mainFrame.dat; and the title's pictures: bmp/title/bg.png,
// bmp/title/buttons.png, buttons_hover.png, buttons_pressed.png and bmp/staff_stand.png.
#include <cstdio>
#include <string>

#include "tools/sample_art/menu_art.h"
#include "tools/sample_art/title_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: marrowen-sample-art <output folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  std::string error;
  for (int i = 0; i < 6; ++i) {
    const std::string path = root + "/bmp/frame" + std::to_string(i) + ".png";
    if (!sample_art::FrameImage(i).write_png(path, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  if (!sample_art::BalloonImage().write_png(root + "/bmp/balloon.png", error) ||
      !sample_art::WriteFile(root + "/data/mainFrame.dat", sample_art::FrameMetricsFile(), error)) {
    std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
    return 1;
  }
  const struct {
    const char* path;
    sample_art::Canvas canvas;
  } title[] = {
      {"/bmp/title/bg.png", sample_art::TitleBackground()},
      {"/bmp/title/buttons.png", sample_art::TitleButtons(0)},
      {"/bmp/title/buttons_hover.png", sample_art::TitleButtons(1)},
      {"/bmp/title/buttons_pressed.png", sample_art::TitleButtons(2)},
      {"/bmp/staff_stand.png", sample_art::StaffStandingPicture()},
  };
  for (const auto& picture : title) {
    if (!picture.canvas.write_png(root + picture.path, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
