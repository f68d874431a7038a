/*
 * Saves the state of menus, balloons and sprites in maps keyed by address when the process is
 * built, changes it for the overlay, and writes it back from those maps when the process is
 * destroyed. In between, the frame's update is turned into a message and takes the same route
 * through the hook map as window messages do; a hook that returns false ends the walk. Drawing
 * relies on the still captured at construction and shows plain black without one. The object must
 * be owned by a shared_ptr, because dispatching takes a reference to itself.
 */
#include "save/menus/toplevel_process.h"

#include <array>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/input/input_application.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_list.h"
#include "device/text/balloon.h"
#include "menu2/callback_menu.h"
#include "menu2/grid_menu.h"
#include "platform/win/cursor.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "save/menus/toplevel_links.h"

namespace velkor::save {
namespace {

constexpr uint32_t kDimMask = 0x7F7F7F;
// Halves red, green and blue and keeps alpha. The mask drops the bit that the shift pushes from
// one channel into the next: 0xFF80C0FF shifts to 0x7FC0607F, is masked to 0x40607F and comes out
// as 0xFF40607F.
constexpr uint32_t Dimmed(uint32_t c) { return ((c >> 1) & kDimMask) | (c & 0xFF000000u); }

void FlushRange(uint32_t first, uint32_t last) {
  HWND window = ToplevelLinks().main_window();
  platform::win::MSG message{};
  while (platform::win::PeekMessage(&message, window, first, last, platform::win::PM_REMOVE)) {
    // PeekMessage hands out WM_QUIT whatever the filter range. Posting it again keeps the shutdown
    // alive, and the return is needed because the loop would otherwise fetch the same message
    // forever.
    if (message.message == platform::win::WM_QUIT) {
      platform::win::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
  }
}

struct render_state_t {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

// States for drawing the still: source-alpha blending lets the faint passes add up, while ZFUNC
// ALWAYS without depth writes makes the result independent of the depth buffer and leaves that
// buffer unchanged.
const render_state_t kDrawStates[] = {
    {D3DRS_LIGHTING, 0},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_SPECULARENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_ZENABLE, 1},
    {D3DRS_ZWRITEENABLE, 0},
    {D3DRS_ZFUNC, D3DCMP_ALWAYS},
    {D3DRS_SEPARATEALPHABLENDENABLE, 0},
    {D3DRS_ALPHABLENDENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
};

}  // namespace

void FlushKeyMessages() { FlushRange(0x100, 0x109); }
void FlushMouseMessages() { FlushRange(0x201, 0x20E); }

// Runs at both ends of the process, so key presses and clicks queued on one side of the switch are
// not delivered to the other.
void RefreshKeysAndFlush() {
  DIApplication::SyncKeyState(!ToplevelLinks().application_active());
  FlushKeyMessages();
  FlushMouseMessages();
}

void PostMouseMoveAtCursor(HWND window) {
  platform::win::POINT point{};
  platform::win::GetCursorPos(&point);
  platform::win::ScreenToClient(window, &point);
  // Packs y into the high word and x into the low word. The masks keep negative coordinates as
  // 16-bit values, so x 300 and y -2 give 0xFFFE012C.
  const intptr_t lparam = static_cast<intptr_t>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) |
                                                static_cast<uint32_t>(point.x & 0xFFFF));
  platform::win::PostMessage(window, platform::win::WM_MOUSEMOVE, GetMouseKeyFlags(), lparam);
}

// In back-buffer pixels: a scale of 1.0 gives 1.875, a scale of 0.8 gives 1.5.
float BackgroundBlurOffset(double screen_scale) { return static_cast<float>(screen_scale * 1.25) * 1.5f; }

toplevel_t::toplevel_t() : CProcess("SystemMenu") {
  make_background();
  // Read before the freeze changes any menu flags; thaw_old_menus activates this menu again if it
  // is still listed.
  saved_active_menu = CMenu::Current();
  freeze_old_menus();
  blocker = std::make_unique<blocker_t>();
  const float position[2] = {0, 0};
  const float size[2] = {menu2::kAutoSize, menu2::kAutoSize};
  blocker->widget = std::make_shared<menu2::CMenu2>(position, size, nullptr);
  blocker->widget->visible = 0;
  blocker->widget->active = 0;
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
  // The invisible, inactive widget exists for its group number: a new group is opened for it, and
  // that number becomes the lower limit that shuts out the widgets of older groups.
  widgets.NewGroup(blocker->widget.get());
  widgets.min_draw_group = blocker->widget->group;
  for (CBalloon* balloon : BalloonList()) {
    // True means the balloon was visible, the opposite sense of the flag, so one that was already
    // hidden stays hidden afterwards.
    balloon_states[balloon] = (balloon->flags & CBalloon::kHidden) == 0;
    balloon->flags |= CBalloon::kHidden;
  }
  for (ISprite* sprite : sprite_list::All()) {
    // Bits 0x1 and 0x8 are remembered separately, since a sprite may have had just one of them;
    // both are then cleared.
    sprite_states[sprite] = {(sprite->flags & 0x1) != 0, (sprite->flags & 0x8) != 0};
    sprite->flags &= ~0x9u;
  }
  RefreshKeysAndFlush();
}

toplevel_t::~toplevel_t() {
  // A sprite or balloon made meanwhile is left as it is; one gone meanwhile is not in the lists.
  for (ISprite* sprite : sprite_list::All()) {
    auto found = sprite_states.find(sprite);
    if (found == sprite_states.end()) continue;
    // Replaces just the two saved bits, so changes made to other flags while the overlay was open
    // survive. Flags 0x18 with a saved pair {true, false} become 0x11.
    sprite->flags = (sprite->flags & ~0x9u) | (found->second.first ? 0x1u : 0u) | (found->second.second ? 0x8u : 0u);
  }
  sprite_states.clear();
  for (CBalloon* balloon : BalloonList()) {
    auto found = balloon_states.find(balloon);
    if (found == balloon_states.end()) continue;
    if (found->second) {
      balloon->flags &= ~CBalloon::kHidden;
    } else {
      balloon->flags |= CBalloon::kHidden;
    }
  }
  balloon_states.clear();
  // The limit is lifted before the blocker goes, so it does not outlast the group it refers to.
  menu2::CWidgets::GetInstance().min_draw_group = 0;
  blocker.reset();
  thaw_old_menus();
  if (background != nullptr) {
    background->Release();
    background = nullptr;
  }
  RefreshKeysAndFlush();
  // However many close messages hook() saw, one is posted, after the game's state has been put
  // back.
  if (deferred_message) PostToMainWindow(kDeferredCloseMessage, 0, 0);
}

// Any failure leaves background null, which draw() accepts. The plane is held by a reference
// count, so the failure path and the destructor release it instead of deleting it.
void toplevel_t::make_background() {
  background = nullptr;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  ComPtr<IDirect3DSurface9> back_buffer;
  D3DSURFACE_DESC desc{};
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.put())) ||
      FAILED(back_buffer->GetDesc(&desc))) {
    return;
  }
  const uint32_t width = desc.Width / 2;
  const uint32_t height = desc.Height / 2;
  if (width == 0 || height == 0) return;
  auto* plane = new D3DPlane();
  if (FAILED(plane->CreateTexture(width, height, D3DUSAGE_RENDERTARGET, desc.Format, 0, true)) ||
      FAILED(plane->CopyBackBuffer())) {
    plane->Release();
    return;
  }
  plane->SetName("System menu BG");
  // The scale comes from the real sizes, not a fixed 2, because halving rounds down: a width of
  // 1281 gives a 640-pixel texture and a scale of about 2.0016, which still covers the full width.
  plane->scale.x = static_cast<float>(desc.Width) / static_cast<float>(width);
  plane->scale.y = static_cast<float>(desc.Height) / static_cast<float>(height);
  plane->flags |= D3DPlane::kMoved;
  background = plane;
}

void toplevel_t::freeze_old_menus() {
  for (CMenu* menu : CMenu::List()) {
    menu_state_t& state = menu_states[menu];
    state.menu = menu;
    if (!CMenu::IsListed(menu)) {
      state.active = false;
      continue;
    }
    // -1 records that the bit was set and 1 that it was clear; thaw_old_menus reads the same code.
    // Both must be taken before the next statement sets the two bits.
    state.had_bit_2 = (menu->flags & CMenu::kInactive) ? -1 : 1;
    state.had_bit_8000 = (menu->flags & CMenu::kSuspended) ? -1 : 1;
    menu->flags |= CMenu::kInactive | CMenu::kSuspended;
    for (auto& owned : menu->items) {
      const uint32_t colour = owned->item.colour;
      state.item_colours[&owned->item] = {colour, Dimmed(colour)};
      owned->item.colour = Dimmed(colour);
    }
    state.active = true;
  }
}

void toplevel_t::thaw_old_menus() {
  const bool saved_gone = saved_active_menu == nullptr || !CMenu::IsListed(saved_active_menu);
  CMenu* last_restored = nullptr;
  for (CMenu* menu : CMenu::List()) {
    auto found = menu_states.find(menu);
    if (found == menu_states.end() || !found->second.active) continue;
    menu_state_t& state = found->second;
    auto set_bit = [menu](int bit, int32_t had) {
      if (had == -1) menu->flags |= bit;
      if (had == 1) menu->flags &= ~bit;
    };
    set_bit(CMenu::kInactive, state.had_bit_2);
    set_bit(CMenu::kSuspended, state.had_bit_8000);
    for (auto& owned : menu->items) {
      // Items are matched by address, so one added since the freeze has no entry and keeps its own
      // colour.
      auto colour = state.item_colours.find(&owned->item);
      if (colour != state.item_colours.end()) owned->item.colour = colour->second.first;
    }
    state = menu_state_t{};
    last_restored = menu;
  }
  // When the menu that was active has gone, the last restored one in list order takes its place;
  // if none was restored, nothing is activated.
  if (saved_gone) saved_active_menu = last_restored;
  if (saved_active_menu != nullptr && CMenu::IsListed(saved_active_menu)) {
    CMenu::Activate(saved_active_menu);
    CallbackMenuState().pressed_control = 0;
  }
  menu_states.clear();
}

int32_t toplevel_t::add_hook(hook_fn function) {
  if (!function) return 0;
  // Counting downwards makes the map's ascending order run from newest to oldest: keys -1, -2 and
  // -3 are visited as -3, -2, -1. A hook added during a walk sorts before the current position and
  // first runs with the next message.
  --hook_counter;
  hooks[hook_counter] = std::move(function);
  return hook_counter;
}

void toplevel_t::empty_hook(int32_t key) {
  auto found = hooks.find(key);
  if (found != hooks.end()) found->second = nullptr;
}

bool toplevel_t::dispatch(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // A hook may end the last menu and with it this process; both stay alive until the walk ends.
  std::shared_ptr<toplevel_t> self = shared_from_this();
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (!it->second) continue;
    // The copy keeps the function and its captures alive while it runs, even if the hook empties
    // its own entry.
    hook_fn running = it->second;
    if (!running(window, message, wparam, lparam)) return false;
  }
  return true;
}

bool toplevel_t::update(double dt) {
  // The message carries the address of this call's dt, so a hook must read it at once and not keep
  // the pointer.
  return dispatch(ToplevelLinks().main_window(), kToplevelUpdateMessage, 0, reinterpret_cast<intptr_t>(&dt));
}

bool toplevel_t::hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Noted before the dispatch, so the message is remembered even when a hook consumes it.
  if (message == kDeferredCloseMessage) deferred_message = true;
  return dispatch(window, message, wparam, lparam);
}

bool toplevel_t::draw() {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return true;
  std::array<SavedRenderState, std::size(kDrawStates)> render_states;
  for (size_t i = 0; i < std::size(kDrawStates); ++i) {
    render_states[i] = graphic::save_and_set(kDrawStates[i].state, kDrawStates[i].value);
  }
  const SavedSamplerState samplers[] = {
      graphic::save_and_set(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      graphic::save_and_set(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
      graphic::save_and_set(0, D3DSAMP_MINFILTER, D3DTEXF_POINT),
      graphic::save_and_set(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
  };
  // Texture and diffuse are multiplied in both colour and alpha, which is how the plane's low
  // alpha reaches the blend.
  const graphic::SavedStageState stages[] = {
      graphic::save_and_set(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
      graphic::save_and_set(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
      graphic::save_and_set(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
      graphic::save_and_set(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
      graphic::save_and_set(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
      graphic::save_and_set(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
      graphic::save_and_set(0, D3DTSS_TEXCOORDINDEX, 0),
      graphic::save_and_set(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0),
  };
  D3D_SetRenderTarget(nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  if (background != nullptr) draw_background();
  // Undone in the reverse order of saving, so a state listed twice would still end at its first
  // saved value.
  for (size_t i = std::size(stages); i-- > 0;) graphic::restore(stages[i]);
  for (size_t i = std::size(samplers); i-- > 0;) graphic::restore(samplers[i]);
  for (size_t i = render_states.size(); i-- > 0;) graphic::restore(render_states[i]);
  return true;
}

void toplevel_t::draw_background() {
  D3DPlane& plane = *background;
  const float saved_x = plane.position.x;
  const float saved_y = plane.position.y;
  const D3DCOLOR saved_colour = plane.colour;
  const uint32_t saved_flags = plane.flags;
  const D3DTEXTUREFILTERTYPE saved_filter = plane.filter;
  const float d = BackgroundBlurOffset(velkor::graphic::content_scale());
  const float x = saved_x + 0.5f;
  const float y = saved_y + 0.5f;
  const float passes[5][2] = {{x, y}, {x, y + d}, {x, y - d}, {x + d, y}, {x - d, y}};
  plane.filter = D3DTEXF_LINEAR;
  // Alpha 0x20 is about 12.5% per pass. Five passes over black add up to 1 - 0.8745^5, so an even
  // area shows at roughly 49% of its brightness.
  plane.colour = (saved_colour & 0x00FFFFFFu) | 0x20000000u;
  for (const auto& at : passes) {
    plane.position.x = at[0];
    plane.position.y = at[1];
    // Set again for each pass, since each one moves the plane.
    plane.flags |= D3DPlane::kMoved | D3DPlane::kRealpha;
    plane.Draw(false);
  }
  plane.position.x = saved_x;
  plane.position.y = saved_y;
  // The colour channels return as they were, while alpha becomes full whatever it was before.
  plane.colour = saved_colour | 0xFF000000u;
  plane.filter = saved_filter;
  plane.flags = saved_flags;
}

}  // namespace velkor::save
