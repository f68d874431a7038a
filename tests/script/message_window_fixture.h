#pragma once
// The message windows, flags, page state and links put back to their start for every test,
// with a program folder for generated sprites and a fixed-width recording line sink.
#include <string>
#include <string_view>
#include <vector>

#include "script/message_window/line_layout.h"
#include "tests/script/script_test_host.h"

namespace message_window_test {

void ResetMessageWindowState();

class MessageWindowTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes program/sprite/<name>.spr with animations (name, script) and no textures.
  void WriteSprite(const std::string& name, const std::vector<std::pair<std::string, std::string>>& animations);
};

// Every byte 10 pixels wide (colour tags measure nothing); records what the layout places.
class RecordingSink : public LineSink {
 public:
  struct Placed {
    int x, y;
    uint32_t colour;
    std::string text;
    bool advance;
  };
  int Measure(std::string_view text) override;
  int FontHeight() override { return 0; }
  int FontAscent() override { return 15; }
  bool ProportionalFont() override { return proportional; }
  void Queue(int x, int y, uint32_t colour, std::string_view text, bool advance) override;
  void Ruby(int x, int y, uint32_t colour, std::string_view text, bool typed) override;
  void EndPoint(int x, int y, std::string_view text) override;
  void Draw(int x, int y, uint32_t colour, uint32_t* colour_state, const std::string& text) override;

  bool proportional = false;
  std::vector<Placed> queued, ruby, ends;
  std::vector<Placed> drawn;
};

}  // namespace message_window_test
