#pragma once
// Widgets and the one root container that lists them: group order, the active group and the
// focused widget, drawing back to front (layered through the stencil when it can), the per-frame
// input events offered to the front group, the tool-tip balloon slot, the owner of the pointer
// shape and the shared long-cancel timing.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "menu2/base_container.h"

class CBalloon;

namespace menu2 {

enum Input_ID : int {
  INPUT_NONE = 0,
  INPUT_UP,
  INPUT_DOWN,
  INPUT_LEFT,
  INPUT_RIGHT,
  INPUT_SCROLL_UP,
  INPUT_SCROLL_DOWN,
  INPUT_SCROLL_LEFT,
  INPUT_SCROLL_RIGHT,
  INPUT_PAGE_UP,
  INPUT_PAGE_DOWN,
  INPUT_PAGE_LEFT,
  INPUT_PAGE_RIGHT,
  INPUT_HOME,
  INPUT_END,
  INPUT_FIRST_LINE,
  INPUT_LAST_LINE,
  INPUT_PREV_MENU,
  INPUT_NEXT_MENU,
  INPUT_DECIDE,
  INPUT_CANCEL,
  INPUT_CLICK,
  INPUT_RIGHT_CLICK,
  INPUT_WHEEL_UP,
  INPUT_WHEEL_DOWN,
  INPUT_POINTER_MOVE,
};

inline constexpr uint32_t EVENT_PRESS = 0x10000;
inline constexpr uint32_t EVENT_REPEAT = 0x20000;
inline constexpr uint32_t EVENT_SYNTHETIC = 0x40000;
// The pointer position of an event while the main window is not the active window.
inline constexpr int kNoPointer = static_cast<int>(0x80000000u);

struct SInputEvent {
  Input_ID id = INPUT_NONE;
  uint32_t flags = 0;
  int x = 0;
  int y = 0;
};

using SInputResult = uint32_t;
inline constexpr SInputResult RESULT_CONSUMED = 1;
inline constexpr SInputResult RESULT_CAPTURED = 2;
inline constexpr SInputResult RESULT_RECEIVED = 4;
inline constexpr SInputResult RESULT_POINTER_OVER = 8;

struct CBalloonDeleter {
  void operator()(CBalloon* balloon) const;
};
using BalloonPtr = std::unique_ptr<CBalloon, CBalloonDeleter>;
using BalloonFactory = std::function<BalloonPtr(long x, long y)>;

struct CBaseWidget {
  virtual ~CBaseWidget() = default;
  virtual bool IsVisible() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool IsFront() const = 0;
  virtual bool IsGroupFront() const = 0;
  virtual bool IsActive() const = 0;
  virtual uint32_t GetGroup() const = 0;
  virtual bool AcceptsLongCancel() const { return false; }
};

// A widget that may set the pointer's shape while the pointer is over it.
class CHasChangeMouseCursor {
 public:
  virtual ~CHasChangeMouseCursor() = default;
  // true: the widget is (still) the owner; false: it no longer is. Returns true when it has set
  // the shape itself.
  std::function<bool(bool)> cursor_callback;
};

class CWidget : public CBaseWidget, public std::enable_shared_from_this<CWidget> {
 public:
  struct CLongCancel {
    int state = 0;  // 0 fresh, 1 timing or disarmed, -1 idle and armed
    double deadline;
  };

  struct GroupSortFunc {
    void operator()(std::deque<std::pair<CWidget*, unsigned>>& entries) const;
  };

  explicit CWidget(const float position[2]);
  ~CWidget() override;
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  bool IsVisible() const override { return visible != 0; }
  bool IsEnabled() const override { return enabled != 0; }
  bool IsFront() const override;
  bool IsGroupFront() const override;
  bool IsActive() const override { return active != 0; }
  uint32_t GetGroup() const override { return group; }

  virtual bool OnHoverCheck(bool jump, bool snap) {
    (void)jump;
    (void)snap;
    return false;
  }
  // pass 0 draws, pass 1 draws the stencil mask.
  virtual void Draw(int pass) = 0;
  virtual SInputResult Input(const SInputEvent& event, SInputResult previous) = 0;
  virtual void OnActiveChanged(bool) {}
  virtual void OnFocusChanged(bool) {}

  void SetEnabled(bool e);
  bool BringToFront();

  static void AcquireLongCancel(std::shared_ptr<CLongCancel>& holder, bool acquire);
  static void DisarmLongCancel();
  static std::shared_ptr<CLongCancel> LockLongCancel();

  uint32_t serial = 0;
  uint32_t change_flags = 0xFFFFFFFFu;
  uint8_t visible = 1;
  uint8_t enabled = 1;
  int hover_request = 1;  // 0 none, 1 the first hover check may glide the pointer, 2 jump
  uint8_t snap_pointer = 0;
  float position[2] = {0, 0};
  uint32_t group = 0;
  uint8_t active = 0;
  uint32_t drawn_serial = 0;
};

class CWidgets : public CBaseContainer<CWidget*, CWidget::GroupSortFunc> {
 public:
  static CWidgets& GetInstance();

  CWidget* GetFront();
  bool IsGroupFront(const CWidget* w);
  bool BringToFront(CWidget* w);
  void PromoteFirstEnabled();
  void RaiseGroup(CWidget* w);
  void NewGroup(CWidget* w);
  CWidget* FocusNext(CWidget* w);
  CWidget* FocusPrev(CWidget* w);
  void Sort();
  void Refresh() override;
  void OnOrderChanged() override;

  uint32_t ShowBalloon(const char* text, const float anchor[2], const int options[3]);
  void ResetBalloon();
  void DrawBalloon();
  void AdvanceBalloon(double dt);

  void SetMouseCursorOwner(const std::shared_ptr<CHasChangeMouseCursor>& owner);
  void ReleaseMouseCursor();

  void Update(double dt);
  void Draw();
  void ResetInput();
  void PushEvent(const SInputEvent& event) { event_queue.push_back(event); }
  void PushWheelStep(Input_ID id);
  bool Dispatch(const SInputEvent& event, SInputResult& result,
                std::shared_ptr<CHasChangeMouseCursor>& owner);

  // After the frame's draw: the serial of the frame just drawn becomes the previous one.
  void AdvanceDrawSerial();

  struct SPendingBalloon {
    uint32_t serial = 0;
    BalloonFactory factory;
    float anchor_x = 0, anchor_y = 0;
    double delay = 0;
  };

  uint32_t top_group = 1;
  CWidget* focused = nullptr;
  uint32_t min_draw_group = 0;

  std::deque<SInputEvent> event_queue;
  uint8_t reset_pending = 1;
  int wheel_accumulator = 0;
  std::array<int, 25> key_state{};  // 0 neutral, 1 released, 2 held
  std::array<double, 25> next_repeat{};
  int last_pointer_x = 0, last_pointer_y = 0;

  std::weak_ptr<CHasChangeMouseCursor> cursor_owner;
  uint8_t pointer_over = 0;
  uint8_t force_pointer_event = 0;
  int warp_countdown = 0;
  int hover_countdown = 0;
  int stencil_probe = 0;  // 0 not yet probed, -1 none usable, 1 usable
  int stencil_max = 0;
  uint32_t draw_serial = 2;
  uint32_t previous_draw_serial = 1;

  std::unique_ptr<SPendingBalloon> pending_balloon;
  BalloonPtr shown_balloon;
  uint32_t shown_serial = 0;
  uint32_t balloon_version = 0;

 private:
  CWidgets() = default;
  void Mark() {
    sort_pending = 1;
    BumpVersion();
  }
  void MoveToHead(size_t index);
  void ApplyPending() {
    if (sort_pending) Sort();
  }
  void CheckHover(uint32_t front_group);
  void ClearHoverRequests();
  bool ApplyLongCancel(CWidget::CLongCancel& l, const std::array<bool, 25>& held, uint32_t modifiers,
                       int x, int y);
  void DrawPlain();
  void DrawLayered(int count);
  bool Drawable(const CWidget* w) const;
  // Walks from the last entry to the first; a version change restarts the walk.
  template <class Visit>
  void WalkBackToFront(Visit visit);
  template <class Visit>
  void WalkFrontToBack(Visit visit);
  uint32_t dispatch_group_ = 0;
  friend class CWidget;
};

// Robust walks: entries already visited carry this walk's stamp; a change of the version sends
// the walk back to its start.
template <class Visit>
inline void CWidgets::WalkBackToFront(Visit visit) {
  if (++walk_stamp == 0) walk_stamp = 1;
  for (;;) {
    ApplyPending();
    const unsigned seen_version = version;
    bool restarted = false;
    for (size_t i = entries.size(); i-- > 0;) {
      if (i >= entries.size()) continue;
      entry_t& entry = entries[i];
      if (entry.first == nullptr || entry.second == walk_stamp) continue;
      entry.second = walk_stamp;
      visit(entry.first);
      ApplyPending();
      if (version != seen_version) {
        restarted = true;
        break;
      }
    }
    if (!restarted) return;
  }
}

template <class Visit>
inline void CWidgets::WalkFrontToBack(Visit visit) {
  if (++walk_stamp == 0) walk_stamp = 1;
  for (;;) {
    ApplyPending();
    const unsigned seen_version = version;
    bool restarted = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      entry_t& entry = entries[i];
      if (entry.first == nullptr || entry.second == walk_stamp) continue;
      entry.second = walk_stamp;
      visit(entry.first);
      ApplyPending();
      if (version != seen_version) {
        restarted = true;
        break;
      }
    }
    if (!restarted) return;
  }
}

// The pointer shape last selected by the container (1 the standard pointer, 2 over a widget).
int CurrentWidgetCursorType();

}  // namespace menu2
