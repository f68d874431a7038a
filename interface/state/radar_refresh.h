#pragma once
// The floor markers refreshed, and the radar following the view's reveal flag.
namespace velkor::Interface {

class implement_t;

// Every actor's marker is updated. When bit 0 of the display flags changed since the last
// refresh, the radar shows every cell (the bit set, or `reveal`) or only the cells seen.
void refresh_markers_and_radar(implement_t& view, bool reveal);
// The floor's detection marks follow the display flags when they changed (as a whole word) since
// the last application, or when forced: every cell marked when the flags are set or `force` is,
// else the mark cleared on every cell; then the radar is redrawn.
void refresh_floor_marks(implement_t& view, bool force);
// The radar map shows every cell while the floor's map-reveal flag is set, and again only the
// cells seen once it is cleared; nothing happens while the flag stays as it was.
void reveal_radar_map(implement_t& view, bool revealed);

}  // namespace velkor::Interface
