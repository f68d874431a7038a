#pragma once
// The message windows' text texture and its four planes (background, SHADOW, MASK, WORD), the
// opening and closing fades, the face picture and the clearing of the scenario screen.
#include <cstdint>

class D3DPlane;
class IDirect3DDevice9Ex;

// Seconds left of the open or close fade (0.2 when one starts).
extern float WindowFadeTime;

// Tests: forces the device caps the texture size rules read.
struct WindowTextureCaps {
  bool power_of_two = false;
  bool square = false;
};
void OverrideWindowTextureCaps(const WindowTextureCaps* caps);
// The texture size for a text area of width x height (before doubling the height).
void WindowTextureSize(int width, int area_height, uint32_t* texture_width, uint32_t* texture_height);

// The hiddenness of the current window: 0 shown, 1 hidden.
double WindowHiddenness();
bool EnsureMessageLayers();
// Type 3: the current window's coloured band with its soft top edge, in `colour`; its vertex
// storage is kept from frame to frame. Nothing while the window is to have no background.
void BuildWindowBackground(uint32_t colour, int type);
// The draw's background of a window: the picture `_frame` named ("MsgBack.png" when none) from
// the sprite files, coloured with the window colour at the window's fade, placed on the message
// area's bottom left at the interface scale; none for a name starting with "*". Without the
// picture the window keeps its band.
void PrepareWindowBackground(int index);
int MessagePlaneCallback(D3DPlane* plane, int type);
bool UpdateMessagePlanes();
void ApplyWindowColor();
void CloseMessageWindow(bool instant);
void OpenMessageWindow();
void OpenMessageWindowNow();
void ShowFace(const char* name);
void ClearScenarioScreen(bool clear_layers);
// The text area's top: min(window top, text top).
int MessageTextAreaTop();
// Draws the current window's planes (background, SHADOW, MASK, WORD) and its face.
void DrawMessageWindowPlanes();
// Draws one plane; a plane without a texture draws its vertex colours alone.
void DrawWindowPlane(IDirect3DDevice9Ex* device, D3DPlane* plane);
