/*
 * Fills a type registry with the names and C++ types that a world of this game works with.
 * GameSession::Configure passes its own registry to RegisterAllTypes and only then builds the
 * World from it, so the types are in place before the first object is created or scene loaded.
 * RegisterAllTypes runs the engine's groups first and ends with RegisterGameTypes, which adds the
 * tuning records as assets and everything else as components. The order of the calls matters where
 * one type derives from another: the base has to come first.
 */
#include "game/register.h"

#include "engine/ads/ad_card.h"
#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/nav/register.h"
#include "engine/physics/register.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "game/audio/sound_manager.h"
#include "game/camera/camera_move.h"
#include "game/camera/front_transparents.h"
#include "game/camera/obstacle_script.h"
#include "game/camera/props.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/animation_controller.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/characters/unit_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/flow/save_keeper.h"
#include "game/flow/stage.h"
#include "game/flow/start_game.h"
#include "game/input/multi_touch.h"
#include "game/input/test_script.h"
#include "game/ui/fade_in_out.h"
#include "game/ui/hud_feedback.h"
#include "game/ui/in_game_window.h"
#include "game/ui/indicator_layout.h"
#include "game/ui/indicator_player.h"
#include "game/ui/joystick_view.h"
#include "game/ui/main_script.h"
#include "game/ui/main_windows.h"
#include "game/ui/notice_card.h"
#include "game/ui/parking_indicator.h"
#include "game/ui/pause_menu.h"
#include "game/ui/pop_up_button.h"
#include "game/ui/prefab_image.h"
#include "game/ui/result_windows.h"
#include "game/ui/reward_popup.h"
#include "game/ui/rotate_image.h"
#include "game/ui/score_board.h"
#include "game/ui/stage_reward.h"
#include "game/ui/storage_button.h"
#include "game/ui/storage_button_group.h"
#include "game/ui/swipe_hint.h"
#include "game/ui/three_to_two_example.h"
#include "game/ui/toggle_script.h"
#include "game/ui/truck_indicator.h"
#include "game/ui/tutorial.h"
#include "game/ui/window_manager.h"
#include "game/world/box.h"
#include "game/world/item_info.h"
#include "game/world/item_script.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/spawn_object.h"
#include "game/world/team_color_mark.h"
#include "game/world/truck_marker.h"
#include "game/world/truck_script.h"

namespace game {

// The string is the registered name and is independent of the class name: renaming a class in C++
// leaves the string as it was, and anything that looks a type up by name depends on its exact
// spelling, odd ones included. A new type needs its header above and one line here, below the line
// of its base type if it has one. Several types share a header, so a class may have no include of
// its own name.
void RegisterGameTypes(engine::TypeRegistry& r) {
    // Tuning records.
    r.AddAsset<UnitStats>("UnitStats");
    r.AddAsset<ItemInfo>("ItemInfo");
    // Game flow.
    r.AddComponent<GameManager>("GameManager");
    r.AddComponent<Stage>("Stage");
    r.AddComponent<GameObjectPool>("GameObjectPool");
    // GameSession looks for this component to report failed and unsaved saves. A world without one
    // is accepted: the summary then leaves those figures out, and ProgressUnsaved answers false.
    r.AddComponent<SaveKeeper>("SaveKeeper");
    // Also created from code: GameSession::ShowError adds it to an object that outlives scene
    // changes, so the card can appear even when no scene could be loaded.
    r.AddComponent<NoticeCard>("NoticeCard");
    r.AddComponent<StartGame>("StartGame");
    // Characters.
    r.AddComponent<CharacterStats>("CharacterStats");
    r.AddComponent<UnitBehaviour>("UnitBehaviour");
    r.AddComponent<AiBehaviour>("AiBehaviour");
    r.AddComponent<PlayerController>("PlayerController");
    r.AddComponent<RoamingAiBehaviour>("RoamingAiBehaviour");
    r.AddComponent<SpawnRoamingAI>("SpawnRoamingAI");
    r.AddComponent<AiRagdoll>("AiRagdoll");
    r.AddComponent<AnimationController>("AnimationController");
    // Pickups and trucks.
    r.AddComponent<Money>("Money");
    r.AddComponent<LiftLoad>("LiftLoad");
    r.AddComponent<LiftLoadTruck>("LiftLoadTruck");
    r.AddComponent<TruckScript>("TruckScript");
    r.AddComponent<DokingSpot>("DokingSpot");
    r.AddComponent<TruckMarker>("TruckMarker");
    r.AddComponent<TeamColorMark>("TeamColorMark");
    r.AddComponent<ItemScript>("ItemScript");
    r.AddComponent<Box>("Box");
    r.AddComponent<SpawnObject>("SpawnObject");
    // Input.
    r.AddComponent<MultiTouch>("MultiTouch");
    r.AddComponent<TestScript>("TestScript");
    // Camera.
    r.AddComponent<CameraMove>("CameraMove");
    // See-through scenery and props.
    r.AddComponent<FrontTransparents>("FrontTransparents");
    r.AddComponent<ObstacleScript>("ObstacleScript");
    r.AddComponent<DoorScript>("DoorScript");
    r.AddComponent<ForAD>("ForAD");
    r.AddComponent<Test>("Test");
    // Screens (base types first: derived ones take over their fields).
    r.AddComponent<GenericWindow>("GenericWindow");
    // GenericWindow stands at the head of this group for the rule above; a window type derived
    // from it must be added somewhere below it.
    r.AddComponent<WindowManager>("WindowManager");
    r.AddComponent<FadeInOut>("FadeInOut");
    r.AddComponent<Tutorial>("Tutorial");
    r.AddComponent<OpenWindowButton>("OpenWindowButton");
    r.AddComponent<MainWindows>("MainWindows");
    r.AddComponent<PauseMenu>("PauseMenu");
    r.AddComponent<JoystickView>("JoystickView");
    r.AddComponent<StorageButtonGroup>("StorageButtonGroup");
    r.AddComponent<StorageButton>("StorageButton");
    r.AddComponent<MainScript>("MainScript");
    r.AddComponent<Rotate3DUI>("Rotate3DUI");
    r.AddComponent<SkinPortraits>("SkinPortraits");
    r.AddComponent<Indicator_AI>("Indicator_AI");
    r.AddComponent<InGameWindow>("InGameWindow");
    r.AddComponent<ParkingIndicator>("ParkingIndicator");
    r.AddComponent<Win1Window>("Win1Window");
    r.AddComponent<DeafeatWindow>("DeafeatWindow");
    r.AddComponent<Wind2_rewardpopup>("Wind2_rewardpopup");
    r.AddComponent<ToggleScript>("ToggleScript");
    r.AddComponent<PopUpButton>("PopUpButton");
    r.AddComponent<RotateImage>("RotateImage");
    r.AddComponent<SwipeHint>("SwipeHint");
    r.AddComponent<StageReward>("StageReward");
    r.AddComponent<PrefabImage>("PrefabImage");
    r.AddComponent<Indicator_Player>("Indicator_Player");
    r.AddComponent<ScoreChip>("ScoreChip");
    r.AddComponent<ScoreBoard>("ScoreBoard");
    r.AddComponent<TruckIndicator>("TruckIndicator");
    r.AddComponent<IndicatorLayout>("IndicatorLayout");
    r.AddComponent<HudFeedback>("HudFeedback");
    r.AddComponent<ThreeToTwoExample>("ThreeToTwoExample");
    // Sound.
    r.AddComponent<SoundManager>("SoundManager");
}

// Call it once on a fresh registry, before the World that uses it is made. RegisterGameTypes alone
// would leave the engine's types out.
void RegisterAllTypes(engine::TypeRegistry& r) {
    // The engine's groups go before the game's so that a game type built on an engine type finds
    // its base already registered. A new engine group belongs among these calls, ahead of
    // RegisterGameTypes.
    engine::RegisterRenderTypes(r);
    engine::RegisterUiTypes(r);
    engine::RegisterAudioTypes(r);
    engine::RegisterPhysicsTypes(r);
    engine::RegisterNavTypes(r);
    engine::RegisterAnimTypes(r);
    engine::RegisterAdTypes(r);
    RegisterGameTypes(r);
}

} // namespace game
