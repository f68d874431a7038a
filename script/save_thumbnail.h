#pragma once
// The save thumbnail: the game area of the back buffer shrunk without filtering into a 256 x 144
// render target (32 x 18 with "ThumbnailMosaic", which then shows as blocks). The render target
// is kept between captures while the mosaic setting stays the same.
bool CaptureSaveThumbnail();
// Drops the thumbnail and the kept render target (the scenario reset, device loss).
void ReleaseSaveThumbnail();
