/*
 * Places, hit-tests and draws two arrow buttons and a scroll bar whose pictures are cut from one
 * shared image. Hit tests and drawing both run LayoutBacklogControls first, so the rectangles they
 * use follow the current message area, image size and scroll position. The planes are made when
 * first drawn and kept in the view; CBacklogScrollBar::Set drops the bar's planes when the range
 * changes.
 */
#include "script/backlog/backlog_controls.h"

#include <algorithm>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "menu2/frame_images.h"
#include "script/backlog/backlog_window.h"
#include "script/message/layer_fonts.h"
#include "script/scenario_state.h"

namespace {

constexpr int kControlImage = 4;
constexpr int kFallbackSize = 32;

bool Contains(const platform::win::RECT& rect, platform::win::POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Remembers a failed lookup in control_image_missing, so an absent image is not asked for again
// each frame. Without a device it returns before touching that flag, which leaves a later call
// free to try.
std::shared_ptr<D3DTexture> LoadControlImage(CBacklogView& view) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return nullptr;
  if (!view.control_image && !view.control_image_missing) {
    view.control_image = menu2::GetFrameImage(kControlImage);
    view.control_image_missing = !view.control_image;
  }
  return view.control_image;
}

// A plane showing the part (in image pixels) of "frame4", inset by one texel, stretched over
// `width` x `height` screen pixels.
D3DPlane* MakePartPlane(CBacklogView& view, const char* name, int left, int top, int right, int bottom, int width, int height) {
  std::shared_ptr<D3DTexture> image = LoadControlImage(view);
  if (!image || image->texWidth == 0 || image->texHeight == 0 || width <= 0 || height <= 0) return nullptr;
  const float tw = static_cast<float>(image->texWidth);
  const float th = static_cast<float>(image->texHeight);
  // With a texture 32 texels wide, the part from 16 to 32 samples u from 17/32 to 31/32, which
  // keeps filtering from picking up the neighbouring part.
  const auto quad = MakePlaneQuad(static_cast<float>(width), static_cast<float>(height), (left + 1) / tw,
                                  (right - 1) / tw, (top + 1) / th, (bottom - 1) / th);
  auto* plane = new D3DPlane();
  plane->SetName(name);
  if (FAILED(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM))) {
    plane->Release();
    return nullptr;
  }
  // The plane keeps a raw pointer, so a reference is taken for it here; the local shared_ptr ends
  // with this function.
  image->AddRef();
  plane->texture = image.get();
  plane->flags |= D3DPlane::kHasTexture;
  return plane;
}

void DrawPartAt(D3DPlane* plane, int x, int y, int alpha) {
  if (!plane) return;
  plane->position.x = static_cast<float>(x);
  plane->position.y = static_cast<float>(y);
  plane->flags |= D3DPlane::kMoved;
  SetPlaneAlpha(plane, static_cast<uint8_t>(alpha));
  plane->Draw(true);
}

}  // namespace

// Multiplies before dividing so that integer division does not lose the fraction: track_top 116,
// track_length 352, range 20 and pos 5 give 116 + 1760 / 20 = 204. During a drag pos is ignored
// and the dragged position is held within the track. A range of zero or less rests the thumb at
// the top.
int CBacklogScrollBar::ThumbPosition() const {
  if (dragging()) return std::clamp(drag_start + drag_delta, track_top, track_top + track_length);
  if (range <= 0) return track_top;
  return track_top + track_length * pos / range;
}

// A new_range below 1 changes neither range nor visibility, and position is then clamped to the
// old range. A changed range drops the three thumb planes, which the next draw rebuilds.
void CBacklogScrollBar::Set(int position, int new_range) {
  if (new_range >= 1 && new_range != range) {
    range = new_range;
    visible = true;
    thumb.reset();
    cap_top.reset();
    cap_bottom.reset();
  }
  if (range >= 1) pos = std::clamp(position, 0, range);
}

BacklogControlSize GetBacklogControlSize(CBacklogView& view) {
  std::shared_ptr<D3DTexture> image = LoadControlImage(view);
  if (image && image->imageWidth > 0 && image->imageHeight > 0) {
    return {static_cast<int>(image->imageWidth), static_cast<int>(image->imageHeight)};
  }
  return {kFallbackSize, kFallbackSize};
}

void LayoutBacklogControls(CBacklogView& view) {
  const ScenarioMessageArea& area = g_MessageArea;
  const auto [w, h] = GetBacklogControlSize(view);
  const int left = area.right - w / 2;
  view.up_button.rect = {left, area.top, area.right, area.top + h / 2};
  view.down_button.rect = {left, area.bottom - h / 2, area.right, area.bottom};
  CBacklogScrollBar& bar = view.scroll_bar;
  bar.track_rect = {left, area.top + h / 4, area.right, area.bottom - h / 4};
  // With area.top 100, area.bottom 500 and h 32, the track starts at 116 and is 352 long, so the
  // thumb's y runs from 116 to 468. Its rectangle reaches h / 4 above y and 3h / 4 below, spanning
  // 108 to 140 at one end and 460 to 492 at the other; 108 and 492 are also the ends of
  // track_rect.
  bar.track_top = area.top + h / 2;
  bar.track_length = area.bottom - area.top - 3 * h / 2;
  bar.thumb_template = {-w / 2, -h / 4, 0, h / 2 + h / 4};
  const int y = bar.ThumbPosition();
  bar.thumb_rect = {area.right + bar.thumb_template.left, y + bar.thumb_template.top, area.right,
                    y + bar.thumb_template.bottom};
}

int BacklogControlGesture(CBacklogView& view, platform::win::POINT pointer) {
  LayoutBacklogControls(view);
  // The arrows lie over the ends of the track and win there.
  if (view.up_button.enabled && Contains(view.up_button.rect, pointer)) return 38;
  if (view.down_button.enabled && Contains(view.down_button.rect, pointer)) return 40;
  const CBacklogScrollBar& bar = view.scroll_bar;
  // A press on the thumb itself gives 0 like empty space; IsOverBacklogThumb tells the two apart.
  if (!bar.visible || !Contains(bar.track_rect, pointer) || Contains(bar.thumb_rect, pointer)) return 0;
  return pointer.y < bar.thumb_rect.top ? 33 : 34;
}

bool IsOverBacklogThumb(CBacklogView& view, platform::win::POINT pointer) {
  if (!view.scroll_bar.visible) return false;
  LayoutBacklogControls(view);
  return Contains(view.scroll_bar.thumb_rect, pointer);
}

void DrawBacklogControls(CBacklogView& view, int alpha) {
  LayoutBacklogControls(view);
  const auto [w, h] = GetBacklogControlSize(view);
  CBacklogScrollBar& bar = view.scroll_bar;
  if (bar.visible) {
    // A part that could not be made stays null, is skipped by DrawPartAt and is tried again on the
    // next draw.
    if (!bar.thumb) bar.thumb.reset(MakePartPlane(view, "scroll-bar thumb", w / 2, 0, w, h / 2, w / 2, h / 2));
    if (!bar.cap_top) bar.cap_top.reset(MakePartPlane(view, "scroll-bar thumb top", 0, 0, w / 2, h / 4, w / 2, h / 4));
    if (!bar.cap_bottom) {
      bar.cap_bottom.reset(MakePartPlane(view, "scroll-bar thumb bottom", 0, h / 4, w / 2, h / 2, w / 2, h / 4));
    }
    const int y = bar.ThumbPosition();
    DrawPartAt(bar.cap_top.get(), bar.thumb_rect.left, y - h / 4, alpha);
    DrawPartAt(bar.thumb.get(), bar.thumb_rect.left, y, alpha);
    DrawPartAt(bar.cap_bottom.get(), bar.thumb_rect.left, y + h / 2, alpha);
  }
  for (CBacklogButton* button : {&view.up_button, &view.down_button}) {
    if (!button->enabled) continue;
    if (!button->plane) {
      // Lower half of the image: the down arrow on the left, the up arrow on the right.
      const int left = button->is_up ? w / 2 : 0;
      button->plane.reset(MakePartPlane(view, button->is_up ? "backlog up" : "backlog down", left, h / 2, left + w / 2, h,
                                        w / 2, h / 2));
    }
    DrawPartAt(button->plane.get(), button->rect.left, button->rect.top, alpha);
  }
}
