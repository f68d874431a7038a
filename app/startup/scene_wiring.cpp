#include "app/startup/scene_wiring.h"

#include <functional>
#include <string_view>
#include <utility>

#include "app/frame/frame_clock.h"
#include "app/overlay/cursor.h"
#include "app/settings/settings.h"
#include "app/window/content_rect.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "battle_records/battle_links.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_dispatch.h"
#include "battle/debug/debug_console.h"
#include "battle/io/battle_io.h"
#include "battle/logic/summons/npc_hiding.h"
#include "battle/main/main.h"
#include "battle/main/message_boxes.h"
#include "battle/npc/npc_turn.h"
#include "battle/sight/object_view.h"
#include "battle/sight/sight_wiring.h"
#include "battle/turn/turn_wiring.h"
#include "camp/camp_io.h"
#include "camp/facility/facility_links.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/options/option_settings.h"
#include "camp/panel/valet_figure.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_defaults.h"
#include "device/input/input_application.h"
#include "device/input/input_info.h"
#include "effect/resources/effect_view_install.h"
#include "interface/effect/effect_volume.h"
#include "interface/hud/msgbox_notice.h"
#include "interface/hud/msgbox_openers.h"
#include "interface/hud/msgbox_query.h"
#include "interface/shape/load_puppet.h"
#include "interface/view/install_overlays.h"
#include "interface/view/install_view.h"
#include "model/field/field_render_links.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_openers.h"
#include "save/menus/toplevel_links.h"
#include "save/save_engine.h"
#include "scene3d/brannit/eff_test_links.h"
#include "scene3d/brannit/game_main.h"
#include "scene3d/brannit/sprite_object.h"
#include "scene/core/core_registry.h"
#include "scene/links/scene_links.h"
#include "script/scenario_reset.h"
#include "script/system_flags.h"
#include "widget/widget_links.h"

void LinkSceneServices() {
  velkor::scene_links::shell_links_t shell;
  shell.main_window = [] { return mainWindow; };
  shell.pause_inactive = [] { return PauseInactive != 0; };
  shell.immediate_present = [] { return Vsync == 0; };
  shell.texture_filter_2d = [] { return static_cast<int>(velkor::graphic::default_filter()); };
  shell.content_rect = [] { return contentRect; };
  shell.back_buffer_size = [] {
    if (g_D3DApplication != nullptr && g_D3DApplication->device) {
      return std::pair<int, int>(static_cast<int>(g_D3DApplication->present.BackBufferWidth),
                                 static_cast<int>(g_D3DApplication->present.BackBufferHeight));
    }
    return std::pair<int, int>(ScreenWidth, ScreenHeight);
  };
  shell.paused = [] { return paused != 0; };
  shell.typed_text = [] { return typedChars; };
  shell.typed_with_console_key = [] { return LastTypedCharWithConsoleKey(); };
  shell.toplevel_menu_count = [] { return Services().menus->toplevel_menu_count(); };
  shell.set_cursor_type = [](int shape) { SetCursorType(shape); };
  shell.post_system_menu = [] {
    platform::win::PostMessage(mainWindow, platform::win::WM_COMMAND, command::kSystemMenu, 0);
  };
  const velkor::scene_links::shell_links_t device = velkor::scene_links::device_shell_links();
  shell.active_window = device.active_window;
  shell.foreground_window = device.foreground_window;
  shell.empty_sound_cache = device.empty_sound_cache;
  shell.play_effect = device.play_effect;
  shell.default_font = device.default_font;
  velkor::scene_links::set_shell_links(std::move(shell));

  // The frame step reads the input object as it is.
  velkor::scene_links::set_input_links(velkor::scene_links::device_input_links());
  brannit::set_camera_input_links(brannit::device_camera_input_links());
  brannit::eff_test_links_t eff_test = brannit::device_eff_test_links();
  eff_test.requested_cursor = [] { return requestedCursorShape; };
  brannit::set_eff_test_links(std::move(eff_test));

  // The scenario's SKIP state; the script host installs the rest of the script links.
  velkor::scene_links::script_links_t script;
  script.skip_mode_on = [] { return Services().scenario->state().skipInEffect; };
  script.toggle_skip = [] { Services().scenario->toggle_skip(); };
  script.clear_auto_mode = [] { g_SystemFlags[kMsgAutoMode] = 0; };
  velkor::scene_links::set_script_links(std::move(script));

  // The mouse tracker of every mode reads the window and the picture's rectangle.
  velkor::input_info::shell_links_t input;
  input.wheel_enabled = [] { return WheelEnable != 0; };
  input.main_window = [] { return mainWindow; };
  input.content_rect = [] { return contentRect; };
  velkor::input_info::set_shell_links(input);

  // The scene objects' sprites load at the character texture reduction.
  brannit::SetCharReduceLink([] { return CharReduce; });

  // Field drawing and the scene's model objects size their targets and textures by these.
  velkor::field::render_settings_links_t field;
  field.field_reduce = [] { return FieldReduce; };
  field.reflect_level = [] { return ReflectLevel; };
  field.bump_enable = [] { return BumpEnable != 0; };
  field.shader_enable = [] { return ShaderEnable != 0; };
  field.glare_enable = [] { return GlareEnable != 0; };
  field.shadow_enable = [] { return ShadowEnable != 0; };
  field.vertex_shader2 = [] { return CanUseVertexShader2(); };
  field.pixel_shader2 = [] { return CanUsePixelShader2(); };
  velkor::field::set_render_settings_links(std::move(field));
  // The effect list moves the effect camera and refreshes the billboard view around its draws.
  InstallEffectViewHooks();

  // The list menus' buttons ask the core registry for the pointer's shape.
  velkor::widget::scene_links_t widgets;
  widgets.request_cursor = [](int shape) { return velkor::core::registry().request_cursor(shape); };
  velkor::widget::set_scene_links(std::move(widgets));

  // The battle keeps skipping enabled while the settings say so, and makes its own saves.
  velkor::battle::battle_links_t battle;
  battle.skip_always = [] { return BtlSkipEnable != 0; };
  battle.exclamation = [] { return BtlExclamation != 0; };
  battle.text_visible = [] { return BtlTextVisible != 0; };
  battle.save_game = [](const char* caption, const char* label, bool commit, bool overwrite, int mode) {
    return velkor::save::SaveGame(caption, label, commit, overwrite, mode);
  };
  battle.request_save_snapshot = [] { RequestSaveSnapshot(); };
  battle.saved_label = [] {
    const velkor::save::SaveHeader& header = velkor::save::OrdinarySaveBody().header;
    return velkor::save::TextField(header.label, sizeof header.label);
  };
  battle.visible_rect = [] {
    platform::win::RECT client{};
    if (!mainWindow || !platform::win::GetClientRect(mainWindow, &client)) return velkor::battle::window_rect_t{};
    return velkor::battle::window_rect_t{client.left, client.top, client.right, client.bottom};
  };
  velkor::battle::install_battle_links(std::move(battle));
  // The battle's top node is the controller a run makes.
  velkor::battle::install_main_node();
  // Hiding NPCs hide and show themselves with the rules' orders.
  velkor::battle::logic::install_npc_hiding();
  // Units and floor objects come into and out of the player's view through the object views.
  velkor::battle::sight::install_object_view();
  velkor::battle::install_battle_io();
  // Keys, pad and pointer become the player's commands in the top node's pass.
  velkor::battle::install_command_input();
  // The player's sight, the awareness and the step bookkeeping behind the rules and the turns.
  velkor::battle::sight::install_sight();
  // The turn step behind the node's turns and the player's commands.
  velkor::battle::turn::install_turn_step();
  velkor::battle::npc::install_npc_turns();
  velkor::battle::install_command_actions();
  velkor::battle::install_debug_console();
  // Every battle shows itself through the battle view.
  velkor::Interface::install_battle_view();
  // The battle's notices and questions show as boxes on the running battle's core.
  velkor::battle::install_notice_box(&velkor::Interface::open_battle_notice);
  velkor::battle::install_question_box(&velkor::Interface::open_battle_question);
  velkor::Interface::install_actor_overlays();
  // Muted and half-volume effects lower the effective volumes for the span of their play.
  velkor::Interface::set_effect_volume_links({&EffectiveSoundVolume, &EffectiveVoiceVolume});
  velkor::camp::install_camp_io();
  // The battle's menu key and the scripts open the camp; its command list follows the scenario's
  // save and load flags, its item lists the organize setting.
  velkor::camp::install_camp_opening();
  velkor::camp::set_facility_links({[] { return IsSystemFlagSet(kSaveEnable); },
                                    [] { return IsSystemFlagSet(kLoadEnable); }, [] { return BtlSortMode; }});
  // The game-options list edits the battle settings the shell read at start-up; the key
  // configuration asks for the device only when a pad is there.
  velkor::camp::set_option_links({[](const char* name) -> int* {
                                    const std::string_view key(name);
                                    if (key == "BtlSkipEnable") return &BtlSkipEnable;
                                    if (key == "BtlTextVisible") return &BtlTextVisible;
                                    if (key == "BtlExclamation") return &BtlExclamation;
                                    if (key == "BtlSortMode") return &BtlSortMode;
                                    return nullptr;
                                  },
                                  [] {
                                    const DIApplication* input = DIApplication::Instance();
                                    return input != nullptr && input->has_pad_device();
                                  }});
  // The camp's notices and reports show as notice boxes on the camp's core; the placement moves
  // the box sideways. Without a camp they fall back to the in-game message box.
  velkor::camp::install_notice_opener([](const std::string& text, std::function<void()> on_close, double placement) {
    if (const std::shared_ptr<velkor::camp::system_t> camp = velkor::camp::current_system.lock(); camp && camp->running) {
      return std::shared_ptr<void>(velkor::Interface::notice_msgbox_t::create(
          camp.get(), velkor::basic_string_t<char>(text), std::move(on_close), static_cast<float>(placement)));
    }
    return std::shared_ptr<void>(velkor::save::PushMessageBox(
        false, text.c_str(), velkor::save::ToplevelLinks().file_description(), platform::win::MB_OK,
        [on_close = std::move(on_close)](int) {
          if (on_close) on_close();
        }));
  });
  // The camp's questions are the in-game message boxes; its save and load commands open the
  // script-side menus.
  velkor::camp::menu_dialog_links_t dialogs;
  dialogs.query = [](const char* text, const char* title, std::function<void(bool)> answered) {
    if (const std::shared_ptr<velkor::camp::system_t> camp = velkor::camp::current_system.lock(); camp && camp->running) {
      return velkor::Interface::query_msgbox_t::create(camp.get(), velkor::basic_string_t<char>(text),
                                                       std::move(answered), true) != nullptr;
    }
    return velkor::save::PushMessageBox(false, text, title, platform::win::MB_YESNO,
                                        [answered = std::move(answered)](int answer) {
                                          answered(answer == platform::win::IDYES);
                                        }) != nullptr;
  };
  dialogs.open_load_menu = [] { return velkor::save::OpenLoadMenu(false); };
  dialogs.open_save_menu = [] { return velkor::save::OpenSaveMenu(false, false); };
  velkor::camp::set_menu_dialog_links(std::move(dialogs));
  // The companion menus' figure is a flat figure of the battle view's kind.
  velkor::camp::install_figure_loader([](velkor::core::core_t& core, velkor::core::has_3d_t* scene,
                                         void* battle_view, int32_t race, const D3DXVECTOR2& point, float scale) {
    return std::shared_ptr<void>(velkor::Interface::load_puppet(
        core, scene, static_cast<velkor::Interface::interface_t*>(battle_view), race, point, scale, 0, 1.0));
  });

  velkor::core::registry();
}
