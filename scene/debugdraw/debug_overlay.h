#pragma once
// The developer overlay every game mode owns: lines of text from any supplier shown in a
// translucent panel at the bottom of the picture. Holding the Applications key and typing
// "plimsoker" switches it on or off; while it is on, a part's key letter followed by "visible"
// ("tvisible" for the text panel) shows or hides that part.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "scene/node/draw.h"
#include "scene/node/inputter.h"
#include "vlib/text/basic_string.h"

class D3DFont;

namespace velkor::debugdraw {

inline constexpr uint32_t kApplicationsKey = 0x5D;

// A source of text lines; the pointer stays valid until the next call on the same supplier.
class supplier_t {
 public:
  supplier_t() = default;
  virtual ~supplier_t() = default;
  supplier_t(const supplier_t&) = delete;
  supplier_t& operator=(const supplier_t&) = delete;
  // Null when there is no line with that index.
  virtual const char* line(unsigned index) = 0;
};

// A switchable part of the overlay.
class node_t {
 public:
  node_t() = default;
  virtual ~node_t() = default;
  node_t(const node_t&) = delete;
  node_t& operator=(const node_t&) = delete;
  virtual void show() {}
  virtual void hide() {}

  bool shown = false;    // on screen now
  bool enabled = true;   // the developer wants it
};

struct panel_vertex_t {
  float x, y, z, rhw;
  uint32_t colour;
};

class text_draw_t : public node_t, public draw::node_t, public std::enable_shared_from_this<text_draw_t> {
 public:
  explicit text_draw_t(draw::container_t* draws);
  ~text_draw_t() override;

  void show() override;
  void hide() override;
  void draw(const draw::bone_t& parent) override;
  void add_supplier(const std::shared_ptr<supplier_t>& supplier);

  draw::container_t* draws;
  int height = 0;  // pixels the panel covered at its last draw
  std::vector<std::weak_ptr<supplier_t>> suppliers;
  std::vector<const char*> texts;
  D3DFont* font = nullptr;  // one counted reference
  panel_vertex_t panel[4];

 private:
  void release_font();
};

class implement_t : public inputter::node_t {
 public:
  explicit implement_t(draw::container_t* draws);

  void input(const inputter::state_t& state) override;
  // Registers a part under its key letter and shows it when the overlay wants it.
  void register_part(char key, const std::shared_ptr<debugdraw::node_t>& part);
  void update_part(debugdraw::node_t& part);

  std::shared_ptr<text_draw_t> text;
  text_draw_t* text_ptr;
  std::map<char, std::weak_ptr<debugdraw::node_t>> nodes;
  bool visible = false;
};

// The handle a game mode keeps.
class debug_t {
 public:
  explicit debug_t(draw::container_t* draws);

  // One line from `function` while the returned handle is held; an empty function registers
  // nothing.
  std::shared_ptr<void> raw_push(const std::function<void(velkor::basic_string_t<char>&)>& function);
  // The Applications key is held and the text panel is on screen.
  bool text_shown() const;

  std::shared_ptr<implement_t> implement;
  implement_t* implement_ptr;
};

}  // namespace velkor::debugdraw
