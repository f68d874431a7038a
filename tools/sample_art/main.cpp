// Writes the sample data's generated pictures below a folder: the menu skin (bmp/frame0.png ...
// frame5.png, bmp/balloon.png, data/mainFrame.dat), the standing pictures in bmp/stand/, the
// sample scene's pictures (bmp/visual/bg_room.png, bmp/visual/bg_room_night.png,
// bmp/trans/wipe.png) and link sprites (sprite/LINKDOOR, sprite/LINKWIN), the gallery's pictures
// (bmp/visual/room01.png, room02.png), the backlog's voice mark (sprite/voice), the message
// window's art (tools/sample_art/message_art.h) and the title's pictures (bmp/title/bg.png,
// buttons.png, buttons_hover.png, buttons_pressed.png, bmp/staff_stand.png) and the save and load
// menus' pictures (tools/sample_art/save_menu_art.h), the lantern spirit's atlas
// (articulated/lantern.png), the battle figures' round shadow (bmp/battle/shadow.png), the sample
// figure's texture (mesh/figure.png), the sample stage's textures (mesh/map/STAGE/smp01_floor.png,
// smp01_wall.png, smp01_path.png, smp01_water.png), the effect images (tools/sample_art/effect_art.h,
// effect_library_art.h and one *_effect_art.h per family of effects, the cut-in pictures among them),
// the player's faces and weapon trail (tools/sample_art/puppet_face_art.h) and the battle's
// sprite figures (tools/sample_art/battle_sprite_art.h) and the battle view's footer bars and
// marks (tools/sample_art/battle_hud_art.h), the HUD's status blocks and battle faces
// (tools/sample_art/battle_hud_drawer_art.h), and the item icons of item texts
// (bmp/battle/bt_icons16.png), the radar's markers and the exclamation mark
// (tools/sample_art/radar_art.h) and the barn's background (bmp/bg_barn.png).
#include <cstdio>
#include <string>

#include "tools/sample_art/arrow_blood_effect_art.h"
#include "tools/sample_art/barn_art.h"
#include "tools/sample_art/battle_hud_art.h"
#include "tools/sample_art/battle_hud_drawer_art.h"
#include "tools/sample_art/battle_sprite_art.h"
#include "tools/sample_art/cut_in_effect_art.h"
#include "tools/sample_art/effect_art.h"
#include "tools/sample_art/effect_library_art.h"
#include "tools/sample_art/figure_texture.h"
#include "tools/sample_art/fire_effect_art.h"
#include "tools/sample_art/heal_trap_effect_art.h"
#include "tools/sample_art/hit_effect_art.h"
#include "tools/sample_art/petal_talisman_effect_art.h"
#include "tools/sample_art/seal_effect_art.h"
#include "tools/sample_art/ice_effect_art.h"
#include "tools/sample_art/pan_galaxy_effect_art.h"
#include "tools/sample_art/grand_spell_effect_art.h"
#include "tools/sample_art/popup_effect_art.h"
#include "tools/sample_art/item_icon_art.h"
#include "tools/sample_art/lantern_art.h"
#include "tools/sample_art/link_sprites.h"
#include "tools/sample_art/menu_art.h"
#include "tools/sample_art/message_art.h"
#include "tools/sample_art/puppet_face_art.h"
#include "tools/sample_art/radar_art.h"
#include "tools/sample_art/save_menu_art.h"
#include "tools/sample_art/scene_art.h"
#include "tools/sample_art/screen_overlay_art.h"
#include "tools/sample_art/scope_hole_art.h"
#include "tools/sample_art/shadow_art.h"
#include "tools/sample_art/stage_textures.h"
#include "tools/sample_art/stand_art.h"
#include "tools/sample_art/thunder_effect_art.h"
#include "tools/sample_art/title_art.h"
#include "tools/sample_art/voice_mark_art.h"
#include "tools/sample_art/wind_stone_effect_art.h"
#include "tools/sample_art/riser_circle_effect_art.h"

// Writes the pictures group by group and stops at the first failure. The exit code is 0 when
// everything was written, 1 when a write failed and 2 for a wrong call. Files written before a
// failure stay in place, so a folder left by a run that returned 1 may hold only part of the set.
int main(int argc, char** argv) {
  // argc counts the program's own name, so 2 means exactly one argument.
  if (argc != 2) {
    std::fprintf(stderr, "usage: marrowen-sample-art <output folder>\n");
    return 2;
  }
  // Kept as given, so a relative folder is resolved against the current directory. The paths below
  // add their own slash after it.
  const std::string root = argv[1];
  // Shared by all the writes. It is read only straight after a write has returned false, so the
  // message printed belongs to that write.
  std::string error;
  // The same index picks the image and names its file, so frames 0 to 5 become frame0.png to
  // frame5.png.
  for (int i = 0; i < 6; ++i) {
    const std::string path = root + "/bmp/frame" + std::to_string(i) + ".png";
    if (!sample_art::FrameImage(i).write_png(path, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // The || chain runs from left to right and ends at the first failure: later files are neither
  // built nor written, and error still describes the one that failed. The voice mark's picture and
  // sprite file share the base name "voice".
  if (!sample_art::BalloonImage().write_png(root + "/bmp/balloon.png", error) ||
      !sample_art::WriteFile(root + "/data/mainFrame.dat", sample_art::FrameMetricsFile(), error) ||
      !sample_art::VoiceMarkImage().write_png(root + "/sprite/voice.png", error) ||
      !sample_art::WriteFile(root + "/sprite/voice.spr", sample_art::VoiceMarkSpriteFile(), error)) {
    std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
    return 1;
  }
  // The names carry neither folder nor extension; both are added here.
  for (const auto& [name, picture] : sample_art::SaveMenuPictures()) {
    if (!picture.write_png(root + "/bmp/" + name + ".png", error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // The braces form one list, so all sixteen sets are built and held in memory before the first
  // file is written. They must also share one type, the vector of name and canvas pairs, or the
  // list does not compile. A new family of effects needs its call added here, otherwise its
  // pictures are never written.
  for (const auto& pictures : {sample_art::EffectPictures(), sample_art::EffectLibraryPictures(),
                                sample_art::FireEffectPictures(), sample_art::WindStoneEffectPictures(),
                                sample_art::ThunderEffectPictures(), sample_art::HitEffectPictures(),
                                sample_art::IceEffectPictures(), sample_art::ArrowBloodEffectPictures(),
                                sample_art::HealTrapEffectPictures(), sample_art::CutInEffectPictures(),
                                sample_art::PopupEffectPictures(),
                                sample_art::PetalTalismanEffectPictures(),
                                sample_art::SealEffectPictures(),
                                sample_art::PanGalaxyEffectPictures(),
                                sample_art::GrandSpellEffectPictures(),
                                sample_art::RiserCircleEffectPictures()}) {
    // All the sets land in one folder, so a name must be unique across the families and not just
    // within its own. The ice set uses "ice_00" and "ice_01" while the grand spell set uses
    // "ice_04" and "ice_05"; a repeated name would make the later set write to the earlier one's
    // path.
    for (const auto& [name, picture] : pictures) {
      if (!picture.write_png(root + "/bmp/effect/" + name + ".png", error)) {
        std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
        return 1;
      }
    }
  }
  for (const auto& [name, picture] : sample_art::StandPictures()) {
    if (!picture.write_png(root + "/bmp/stand/" + name + ".png", error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // The range is a temporary vector, which the loop keeps alive until it ends, so the reference to
  // each sprite stays valid.
  for (const sample_art::LinkSprite& sprite : sample_art::LinkSprites()) {
    const std::string base = root + "/sprite/" + sprite.name;
    // LINKDOOR becomes LINKDOOR.png and LINKDOOR.spr. The animation file refers to its texture as
    // the sprite's name plus ".png", so the picture must keep this base name. It is written first,
    // and if that fails the .spr is not attempted.
    if (!sprite.strip.write_png(base + ".png", error) ||
        !sample_art::WriteFile(base + ".spr", sprite.animation_file, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  for (const sample_art::BattleSprite& sprite : sample_art::BattleSprites()) {
    // Unlike the link sprites, these bring their own folder in path, relative to the root, so only
    // the slash and the extension are added.
    if (!sprite.strip.write_png(root + "/" + sprite.path + ".png", error) ||
        !sample_art::WriteFile(root + "/" + sprite.path + ".spr", sprite.animation_file, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // GalleryRoom's argument matches the number in the file name. WriteMessageArt stands last and
  // differs from the others: it takes the root instead of a finished path and reports through the
  // same error string.
  if (!sample_art::RoomBackground().write_png(root + "/bmp/visual/bg_room.png", error) ||
      !sample_art::RoomNightPatch().write_png(root + "/bmp/visual/bg_room_night.png", error) ||
      !sample_art::WipeRule().write_png(root + "/bmp/trans/wipe.png", error) ||
      !sample_art::GalleryRoom(1).write_png(root + "/bmp/visual/room01.png", error) ||
      !sample_art::GalleryRoom(2).write_png(root + "/bmp/visual/room02.png", error) ||
      !sample_art::WriteMessageArt(root, error)) {
    std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
    return 1;
  }
  // Single pictures, one row each: a path and the canvas that goes there. Each path starts with a
  // slash because it is appended directly to the root. Every canvas in the table is painted while
  // the array is being set up, before the loop below writes the first of them. To add a picture,
  // add a row; the loop takes its length from the array.
  const struct {
    const char* path;
    sample_art::Canvas canvas;
  } pictures[] = {
      {"/bmp/title/bg.png", sample_art::TitleBackground()},
      {"/bmp/bg_barn.png", sample_art::BarnBackground()},
      {"/bmp/title/buttons.png", sample_art::TitleButtons(0)},
      {"/bmp/title/buttons_hover.png", sample_art::TitleButtons(1)},
      {"/bmp/title/buttons_pressed.png", sample_art::TitleButtons(2)},
      {"/bmp/staff_stand.png", sample_art::StaffStandingPicture()},
      {"/articulated/lantern.png", sample_art::LanternAtlas()},
      {"/bmp/battle/shadow.png", sample_art::ShadowImage()},
      {"/bmp/battle/hole.png", sample_art::ScopeHoleImage()},
      {"/mesh/figure.png", sample_art::FigureTexture()},
      {"/mesh/ENEMY/face_neutral.png", sample_art::PuppetFace(sample_art::FaceMood::kNeutral)},
      {"/mesh/ENEMY/face_angry.png", sample_art::PuppetFace(sample_art::FaceMood::kAngry)},
      {"/mesh/ENEMY/face_hurt.png", sample_art::PuppetFace(sample_art::FaceMood::kHurt)},
      {"/bmp/battle/trail.png", sample_art::TrailTexture()},
      {"/bmp/battle/footer.png", sample_art::FooterAtlas()},
      {"/bmp/battle/marks.png", sample_art::MarksAtlas()},
      {"/bmp/battle/hud_status.png", sample_art::HudStatusAtlas()},
      {"/bmp/battle/bt_icons16.png", sample_art::ItemIconSheet()},
      {"/bmp/battle/alert.png", sample_art::AlertOverlay()},
      {"/bmp/battle/miasma.png", sample_art::MiasmaOverlay()},
      {"/bmp/battle/silence.png", sample_art::SilenceOverlay()},
      {"/bmp/battle/radar.png", sample_art::RadarAtlas()},
      {"/bmp/battle/exclamation.png", sample_art::ExclamationImage()},
      {"/mesh/map/STAGE/smp01_floor.png", sample_art::StageFloorTexture()},
      {"/mesh/map/STAGE/smp01_wall.png", sample_art::StageWallTexture()},
      {"/mesh/map/STAGE/smp01_path.png", sample_art::StagePathTexture()},
      {"/mesh/map/STAGE/smp01_water.png", sample_art::StageWaterTexture()},
  };
  // By reference, as a copy would duplicate a whole canvas for each row.
  for (const auto& picture : pictures) {
    if (!picture.canvas.write_png(root + picture.path, error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // The faces go into the same folder as several rows of the table above, so a face must not be
  // called "shadow", "radar" or another name used there, or it would be written to that picture's
  // path.
  for (const auto& [name, face] : sample_art::BattleFaces()) {
    if (!face.write_png(root + "/bmp/battle/" + name + ".png", error)) {
      std::fprintf(stderr, "marrowen-sample-art: %s\n", error.c_str());
      return 1;
    }
  }
  // Reached only when every write above has reported success.
  return 0;
}
