/*
 * Runs the story reader page, from its route parameters to the route it leaves for. refresh builds
 * view_ from a story snapshot, the script and page_index_; apply_view then writes view_ and the
 * reading state into the controls, and ends by updating choices, voice and auto-read. Handlers
 * that change the page call refresh, those that change only playing_, landscape_ or auto_reading_
 * call apply_view. _process drives the auto-read countdown and the film's clock. Leaving passes
 * through leave, and without hub_ no view is built.
 */
#include "ui/screens/story/StoryCinematicScreen.h"

// Sections: small helpers · construction and layout · life on the route ·
// views and media · reading flow · choices · finishing and leaving ·
// auto-read and voice · chronicle · landscape and preferences.

#include <algorithm>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/HSlider.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/Platform.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/VideoControl.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/screens/story/RouteRequest.h"
#include "ui/screens/story/StoryChoiceBox.h"
#include "ui/screens/story/StoryChronicleOverlay.h"
#include "ui/screens/story/StoryLandscapePrompt.h"
#include "ui/screens/story/StoryReaderParts.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/story/StoryCinematicViewModel.h"

#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInScenes.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

constexpr const char* NOT_INJECTED = "[StoryCinematicScreen] GameDataCenter not injected, view may be empty";
constexpr const char* CHOICE_REFUSED_TITLE = "选择暂时办不成";
constexpr const char* CHOICE_REFUSED_BODY = "当前条件还没满足。先补齐条件，再回来选择这条路。";
bool existing_file(const std::string& path) { return StoryAssetCatalog::packaged_file_exists(path); }

}  // namespace

// ============================================================================
// Construction and layout
// ============================================================================

StoryCinematicScreen::StoryCinematicScreen() : gfx::Control("StoryCinematicScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build_layout();
}

StoryCinematicScreen::~StoryCinematicScreen() { end_lifetime(); }

// Creates the controls once; their texts and visibility follow in apply_view. The handlers run
// only after construction, so they may use members that are created further down, as the more
// button does with more_menu_.
void StoryCinematicScreen::build_layout() {
  auto* bg = make_child<gfx::ColorRect>(UIStyle::COLOR_STORY_BG, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* margin = make_child<gfx::MarginContainer>("SafeMargin");
  margin->set_full_rect();
  margin->set_margin_all(UIStyle::STORY_PAGE_MARGIN);
  margin->set_margin(gfx::Side::Top, 56);
  auto* column = margin->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(18);

  // Top bar.
  auto* top = column->make_child<gfx::HBoxContainer>("TopBar");
  top->set_separation(12);
  auto* back = story_parts::button(top, "‹", "BackButton", 44);
  back->set_tooltip_text("返回");
  back->set_custom_minimum_size({84, 84});
  back->pressed.connect(this, [this] { go_back(); });
  auto* titles = top->make_child<gfx::VBoxContainer>("Titles");
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  volume_label_ =
      KitText::add(titles, TextRole::Tag, "第一卷", "VolumeLabel")->tinted(UIStyle::COLOR_STORY_MUTED);
  section_label_ = titles->add_child(
      std::make_unique<story_parts::FittingTitle>(TextRole::Title, "烬原纪事", "SectionLabel"));
  section_label_->set_color(UIStyle::COLOR_STORY_GOLD);
  time_label_ =
      KitText::add(top, TextRole::Tag, "00:00 / 00:00", "TimeLabel")->tinted(UIStyle::COLOR_STORY_TEXT);
  time_label_->set_v_align(gfx::VAlign::Center);
  auto_indicator_ =
      KitText::add(top, TextRole::Tag, "↻", "AutoIndicator")->sized(36)->tinted(UIStyle::COLOR_STORY_GOLD);
  auto_indicator_->set_tooltip_text("自动推进中");
  auto_indicator_->set_v_align(gfx::VAlign::Center);
  auto_indicator_->hide();
  auto* chronicle = story_parts::button(top, "史", "ChronicleButton");
  chronicle->set_tooltip_text("历史");
  chronicle->set_custom_minimum_size({84, 84});
  chronicle->pressed.connect(this, [this] { open_chronicle(); });
  orientation_button_ = story_parts::button(top, "横", "OrientationButton");
  orientation_button_->set_tooltip_text("横屏/竖屏");
  orientation_button_->set_custom_minimum_size({84, 84});
  // set_landscape records the mode and turns the device, but does not show the fullscreen player.
  // The apply_view after it does that through apply_media.
  orientation_button_->pressed.connect(this, [this] {
    if (has_video_ && !is_static()) {
      set_landscape(!landscape_);
      apply_view();
    }
  });
  auto* more = story_parts::button(top, "...", "MoreButton");
  more->set_tooltip_text("更多");
  more->set_custom_minimum_size({84, 84});
  more->pressed.connect(this, [this] { more_menu_->set_visible(!more_menu_->is_visible()); });

  // Scene frame: the picture, or a drawn band when there is none.
  scene_frame_ = column->make_child<gfx::PanelContainer>("SceneFrame");
  static_cast<gfx::PanelContainer*>(scene_frame_)
      ->set_style(UIStyle::story_panel_style(UIStyle::COLOR_STORY_PANEL_SOFT));
  scene_frame_->set_clip_contents(true);
  auto* scene_stack = scene_frame_->make_child<gfx::Control>("SceneStack");
  auto* band =
      scene_stack->make_child<gfx::ColorRect>(UIStyle::darkened(UIStyle::COLOR_OLD_WOOD, 0.35f), "SceneBand");
  band->set_full_rect();
  band->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* horizon = scene_stack->make_child<gfx::ColorRect>(
      UIStyle::darkened(UIStyle::COLOR_CRACKED_EARTH, 0.2f), "Horizon");
  horizon->set_anchor(gfx::Side::Left, 0);
  horizon->set_anchor(gfx::Side::Right, 1);
  horizon->set_anchor(gfx::Side::Top, 0.62f);
  horizon->set_anchor(gfx::Side::Bottom, 1);
  horizon->set_mouse_filter(gfx::MouseFilter::Ignore);
  scene_image_ = scene_stack->make_child<gfx::TextureRect>(nullptr, "SceneImage");
  scene_image_->set_full_rect();
  scene_image_->set_expand(true);
  scene_image_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  scene_image_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Without a packaged picture the kit paints the page's place at its hour over the plain band. It draws
  // no title in its sky: the top bar already names the section.
  scene_band_ = scene_stack->add_child(
      std::make_unique<StandInPicture>("story_scene", Value::object(), "ScenePicture"));
  scene_band_->set_full_rect();
  // Index 2 puts the painted scene above the band and the horizon (0 and 1) and below
  // scene_image_, so a loaded picture covers it.
  scene_stack->move_child(scene_band_, 2);
  inline_video_ = scene_stack->make_child<gfx::VideoControl>("InlineVideo");
  inline_video_->set_full_rect();
  inline_video_->hide();
  // Only an intro film turns the page when it ends; another film stays where it is until the
  // reader acts. The call is forced so that choices in the view cannot hold the intro back, and
  // playing_ is set first so the next page starts running.
  inline_video_->finished.connect(this, [this] {
    if (get_bool(view_, "is_video_intro")) {
      set_landscape(false);
      playing_ = true;
      continue_story(true);
    }
  });
  caption_ =
      KitText::add(scene_stack, TextRole::Body, "", "Caption")->sized(30)->tinted(UIStyle::COLOR_STORY_TEXT);
  caption_->set_anchors_preset(gfx::LayoutPreset::BottomWide);
  caption_->set_offset(gfx::Side::Top, -64);
  caption_->set_offset(gfx::Side::Left, 24);
  caption_->set_offset(gfx::Side::Bottom, -16);
  caption_->set_outline(3, UIStyle::COLOR_INK);
  page_label_ =
      KitText::add(scene_stack, TextRole::Tag, "1 / 1", "PageLabel")->tinted(UIStyle::COLOR_STORY_GOLD);
  page_label_->set_anchors_preset(gfx::LayoutPreset::TopRight);
  page_label_->set_offset(gfx::Side::Left, -140);
  page_label_->set_offset(gfx::Side::Top, 16);
  page_label_->set_offset(gfx::Side::Right, -20);
  page_label_->set_offset(gfx::Side::Bottom, 60);
  page_label_->set_h_align(gfx::HAlign::Right);
  // The counter sits on the picture's sky: an ink outline keeps it legible on a pale one.
  page_label_->set_outline(3, UIStyle::COLOR_INK);

  // Playback bar.
  auto* bar = column->make_child<gfx::HBoxContainer>("PlaybackBar");
  playback_bar_ = bar;
  bar->set_separation(10);
  play_button_ = story_parts::button(bar, "停", "PlayButton");
  play_button_->pressed.connect(this, [this] {
    playing_ = !playing_;
    if (has_video_) playing_ ? inline_video_->play() : inline_video_->pause();
    if (!playing_) {
      if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->stop_voice();
    } else {
      start_voice();
    }
    apply_view();
    // When playback was just paused this clears the countdown, so a page is not turned during a
    // pause.
    schedule_auto_read();
  });
  progress_ = bar->make_child<gfx::HSlider>("ProgressBar");
  progress_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  progress_->set_custom_minimum_size({200, 60});
  progress_->value_changed.connect(this, [this](double value) {
    // apply_view and _process move the slider too. Without this guard their writes would count as
    // a drag, ending auto-read and seeking the film or turning the page.
    if (applying_) return;
    auto_reading_ = false;
    stop_auto_timer();
    if (has_video_) {
      inline_video_->seek(value);
      return;
    }
    const int64_t count = get_int(view_, "page_count");
    // Without a film the slider's value is a page index: with 5 pages it is held to 0 to 4, and an
    // empty script gives 0.
    page_index_ = std::clamp<int64_t>(round_to_int(value), 0, std::max<int64_t>(count - 1, 0));
    // refresh comes first because save_checkpoint takes the script and node ids from view_.
    refresh();
    save_checkpoint();
  });
  speed_button_ = story_parts::button(bar, "1.0倍", "SpeedButton", 26);
  speed_button_->pressed.connect(this, [this] {
    // Steps 1.0 to 1.2 to 1.5 and back to 1.0. The limits lie between the steps, so no two doubles
    // are compared for equality.
    speed_ = speed_ < 1.1 ? 1.2 : (speed_ < 1.3 ? 1.5 : 1.0);
    apply_view();
    schedule_auto_read();
  });
  ahead_button_ = story_parts::button(bar, "+5s", "AheadButton", 26);
  ahead_button_->pressed.connect(this, [this] {
    if (has_video_) {
      // The lower limit of 0.1 keeps the clamp's range valid for a film without a duration. In a
      // film of 120 seconds a press at 118 goes to 120, not 123.
      const double end = std::max<double>(get_int(view_, "duration_seconds"), 0.1);
      inline_video_->seek(std::clamp(inline_video_->position() + 5.0, 0.0, end));
    } else if (!page_has_choices()) {
      continue_story();
    }
  });
  replay_button_ = story_parts::button(bar, "重", "ReplayButton");
  replay_button_->pressed.connect(this, [this] {
    stop_auto_timer();
    // start_voice does nothing while playing_ is false, and it skips a line it has already started
    // on this page. So playing_ is set and voice_path_ is emptied before the call; otherwise the
    // line would not be heard again.
    playing_ = true;
    voice_path_.clear();
    start_voice();
    if (has_video_) {
      inline_video_->seek(0);
      inline_video_->play();
    }
    apply_view();
  });
  mute_button_ = story_parts::button(bar, "声", "MuteButton");
  mute_button_->pressed.connect(this, [this] {
    muted_ = !muted_;
    apply_view();
  });

  // Dialogue card; a tap on it turns the page.
  dialogue_card_ = column->make_child<gfx::PanelContainer>("DialogueCard");
  dialogue_card_->set_style(UIStyle::story_panel_style());
  // The card takes the height the picture leaves, so a tall phone shows no bare band under the buttons.
  dialogue_card_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* card_row = dialogue_card_->make_child<gfx::HBoxContainer>("Row");
  card_row->set_separation(20);
  avatar_ = card_row->make_child<StandInIcon>("", "Avatar");
  avatar_->set_custom_minimum_size({120, 120});
  avatar_->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  avatar_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* card_text = card_row->make_child<gfx::VBoxContainer>("Text");
  card_text->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  card_text->set_separation(8);
  speaker_label_ = KitText::add(card_text, TextRole::Subtitle, "旁白", "SpeakerLabel")
                       ->sized(34)
                       ->tinted(UIStyle::COLOR_STORY_GOLD);
  dialogue_text_ = KitText::add(card_text, TextRole::Body, "", "DialogueText")
                       ->sized(32)
                       ->tinted(UIStyle::COLOR_STORY_TEXT);
  dialogue_text_->set_autowrap(true);
  dialogue_text_->set_line_spacing(8);
  auto* tap = dialogue_card_->make_child<gfx::Button>("", "DialogueTap");
  ButtonLook::bare().apply(tap);
  // The handler plays the page turn sound itself, so the button's own sound is switched off to
  // avoid two at once.
  tap->set_meta("ui_sound", "silent");
  tap->pressed.connect(this, [this] {
    play_ui("page_turn");
    continue_story();
  });

  // Navigation.
  auto* nav = column->make_child<gfx::HBoxContainer>("NavBar");
  nav_bar_ = nav;
  nav->set_separation(24);
  prev_button_ = story_parts::button(nav, "上一页", "PrevButton", 32);
  prev_button_->set_custom_minimum_size({300, 100});
  prev_button_->pressed.connect(this, [this] { previous_page(); });
  continue_button_ = story_parts::button(nav, "继续", "ContinueButton", 32);
  continue_button_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  continue_button_->set_custom_minimum_size({300, 100});
  continue_button_->pressed.connect(this, [this] { continue_story(); });

  // Choices.
  choice_box_ = column->add_child(std::make_unique<StoryChoiceBox>(CHOICE_BOX_HEIGHT, CHOICE_BUTTON_HEIGHT));
  choice_box_->chosen.connect(this, [this](const std::string& id) { choose(id); });
  choice_box_->refused.connect(this, [this](const std::string& why) { toast(why); });
  choice_box_->hide();

  // The more menu: a tap outside it closes it.
  more_menu_ = make_child<gfx::Control>("MoreMenu");
  more_menu_->set_full_rect();
  more_menu_->set_z_index(300);
  // This page-wide button is created before the menu panel, so the panel lies over it and its
  // entries receive their own presses.
  auto* outside = more_menu_->make_child<gfx::Button>("", "Outside");
  outside->set_full_rect();
  ButtonLook::bare().apply(outside);
  outside->set_meta("ui_sound", "silent");
  outside->pressed.connect(this, [this] { more_menu_->hide(); });
  auto* menu_panel = more_menu_->make_child<gfx::PanelContainer>("MenuPanel");
  menu_panel->set_style(UIStyle::story_panel_style());
  menu_panel->set_anchors_preset(gfx::LayoutPreset::TopRight);
  menu_panel->set_offset(gfx::Side::Left, -460);
  menu_panel->set_offset(gfx::Side::Top, 160);
  menu_panel->set_offset(gfx::Side::Right, -48);
  menu_panel->set_offset(gfx::Side::Bottom, 500);
  auto* menu_column = menu_panel->make_child<gfx::VBoxContainer>("Entries");
  menu_column->set_separation(12);
  auto_entry_ = story_parts::button(menu_column, "自动", "AutoEntry");
  auto_entry_->set_custom_minimum_size({0, 88});
  auto_entry_->pressed.connect(this, [this] {
    more_menu_->hide();
    toggle_auto_read();
  });
  skip_entry_ = story_parts::button(menu_column, "跳过", "SkipEntry");
  skip_entry_->set_custom_minimum_size({0, 88});
  // skip_story hides the menu itself, so this handler does not need to as the auto entry does.
  skip_entry_->pressed.connect(this, [this] { skip_story(); });
  skip_hint_ = KitText::add(menu_column, TextRole::Tag, "看完一遍后才能跳过", "SkipHint")
                   ->tinted(UIStyle::COLOR_STORY_MUTED);
  more_menu_->hide();

  // Chronicle.
  chronicle_overlay_ = add_child(std::make_unique<StoryChronicleOverlay>());
  chronicle_overlay_->fold_requested.connect(this, [this] { close_chronicle(); });
  chronicle_overlay_->replay_requested.connect(this, [this](const Value& script) { replay(script); });

  // Fullscreen film (landscape).
  auto* fullscreen = make_child<PopupShell>("FullscreenVideo", UIStyle::COLOR_BLACK);
  story_parts::as_overlay(fullscreen, 400);
  fullscreen_ = fullscreen;
  fullscreen_video_ = fullscreen_->make_child<gfx::VideoControl>("Video");
  fullscreen_video_->set_full_rect();
  fullscreen_video_->set_fit(gfx::FitMode::Contain);
  // The fullscreen player needs its own end handler because the inline one is paused while this
  // one plays. It turns the page under the same condition.
  fullscreen_video_->finished.connect(this, [this] {
    if (get_bool(view_, "is_video_intro")) {
      set_landscape(false);
      playing_ = true;
      continue_story(true);
    }
  });
  auto* portrait = story_parts::button(fullscreen_, "竖", "PortraitButton");
  portrait->set_tooltip_text("返回竖屏");
  portrait->set_position({UIStyle::PAGE_WIDTH - 140.f, 60.f});
  portrait->set_size({96, 96});
  portrait->pressed.connect(this, [this] {
    set_landscape(false);
    apply_view();
  });

  // Landscape prompt.
  prompt_ = add_child(std::make_unique<StoryLandscapePrompt>());
  prompt_->answered.connect(this, [this](bool landscape) { answer_landscape_prompt(landscape); });
}

// ============================================================================
// Life on the route
// ============================================================================

void StoryCinematicScreen::setup(const Value& params) {
  // May run before or after the screen enters the tree. Before it, the values are only stored and
  // _enter_tree shows them; after it, the page is refreshed at the end of this method.
  return_route_ = ViewReads::text(params, "return_route", "village_home");
  return_params_ = ViewReads::copy_dict(params, "return_params");
  side_context_ = ViewReads::copy_dict(params, "side_story_context");
  mainline_choice_ = get_bool(params, "mainline_choice");
  // A mainline choice starts at its first page, and the checkpoint methods skip it, so no saved
  // page replaces this 0.
  if (mainline_choice_) page_index_ = 0;
  // A whole script in the parameters means a replay, which neither restores nor saves a
  // checkpoint. A bare `script_id` is looked up in the hub and read as a normal script.
  if (const Value* s = find(params, "script"); s != nullptr && s->is_object()) {
    script_ = *s;
    replay_ = true;
    page_index_ = 0;
  } else if (has(params, "script_id") && hub_ != nullptr) {
    script_ = hub_->story_script_for_id(get_string(params, "script_id"));
  }
  if (hub_ == nullptr) {
    log::warning(NOT_INJECTED);
    return;
  }
  // Restoring has to come before initialise_checkpoint, which saves the current page. The other
  // way round, the saved page would be overwritten with the starting one.
  if (!checkpoint_initialised_) restore_checkpoint();
  if (in_tree_) {
    refresh();
    if (!checkpoint_initialised_) initialise_checkpoint();
  }
}

void StoryCinematicScreen::_enter_tree() {
  in_tree_ = true;
  prefs_ = StoryReaderPreferences::load();
  // The stored preference is only a starting value: apply_media turns landscape off again when the
  // page has no film.
  landscape_ = prefs_.prefers_landscape;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->set_screen_bgm("story_cinematic");
  if (hub_ == nullptr) {
    log::warning(NOT_INJECTED);
    return;
  }
  // The order matters: restore sets page_index_, refresh builds the view for it, and only then can
  // the checkpoint be saved with that view's ids.
  restore_checkpoint();
  refresh();
  initialise_checkpoint();
}

void StoryCinematicScreen::_exit_tree() {
  in_tree_ = false;
  stop_everything();
  set_landscape(false);
}

// Each back press closes one layer, in the order prompt, landscape film, more menu, chronicle.
// False means none of them was open; the page is not left from here.
bool StoryCinematicScreen::handle_system_back() {
  if (prompt_->is_visible()) {
    // Dismissed, not answered: remembered for this visit only.
    prompt_->hide();
    prompt_pending_ = false;
    // Without this entry apply_media, reached through apply_view below, would find the film still
    // due for its question and show the prompt again at once.
    prefs_.prompted_videos.insert(get_string(dict_ref(view_, "scene"), "video_path"));
    prefs_.prefers_landscape = false;
    set_landscape(false);
    playing_ = true;
    apply_view();
    return true;
  }
  if (landscape_) {
    set_landscape(false);
    apply_view();
    return true;
  }
  if (more_menu_->is_visible()) {
    more_menu_->hide();
    return true;
  }
  if (chronicle_overlay_->is_visible()) {
    close_chronicle();
    return true;
  }
  return false;
}

bool StoryCinematicScreen::landscape_prompt_shown() const { return prompt_->is_visible(); }

// ============================================================================
// Views and media
// ============================================================================

void StoryCinematicScreen::refresh() {
  if (hub_ == nullptr) return;
  // The snapshot is taken once and then kept, so turning pages builds from the same story state
  // even after commands have been dispatched. Choice commands are worked out from this snapshot as
  // well.
  if (story_snapshot_.empty()) story_snapshot_ = hub_->snapshot_story();
  Value params{{"page_index", page_index_}, {"mainline_choice", mainline_choice_}};
  if (!script_.empty()) params["script"] = script_;
  if (!side_context_.empty()) params["side_story_context"] = side_context_;
  view_ = StoryCinematicViewModel::build_view(story_snapshot_, params);
  // The chronicle's entries are part of view_, but their buttons are rebuilt only when the overlay
  // is opened, not on each page turn.
  chronicle_dirty_ = true;
  apply_view();
}

bool StoryCinematicScreen::page_has_choices() const { return !array_ref(view_, "choices").empty(); }

bool StoryCinematicScreen::is_static() const {
  return get_string(view_, "presentation_mode") == "static_story";
}

void StoryCinematicScreen::apply_view() {
  // Covers the slider writes below, which would otherwise reach the slider's handler. That handler
  // calls refresh, which replaces view_ while this method still reads from it.
  applying_ = true;
  const Value& scene = dict_ref(view_, "scene");
  const Value& controls = dict_ref(view_, "controls");
  const Value& dialogue = dict_ref(view_, "dialogue");
  const std::string variant = get_string(view_, "display_variant");
  const bool choices = page_has_choices();
  // A page with choices waits for the reader, so auto-read ends here instead of resuming after the
  // choice.
  if (choices) auto_reading_ = false;

  volume_label_->set_text(ViewReads::text(view_, "title", "烬原纪事"));
  section_label_->set_title(ViewReads::text(view_, "section_title", "主线长卷"));
  time_label_->set_text(get_string(view_, "time_text"));
  time_label_->set_visible(!is_static());
  page_label_->set_text(get_string(view_, "page_text"));
  page_label_->set_visible(is_static());

  const std::string image = get_string(scene, "image");
  // This method runs on many button presses, so a texture is loaded only when the path differs
  // from the one shown.
  if (image != shown_image_ && existing_file(image)) {
    scene_image_->set_texture(UIStyle::load_texture(image));
    shown_image_ = image;
  }
  caption_->set_text(get_string(scene, "overlay_text"));
  // The painted scene's place and hour are derived from these joined words, so changing a title or
  // overlay text can change the picture drawn.
  const std::string words = get_string(scene, "title") + " " + get_string(scene, "overlay_text") + " " +
                            get_string(view_, "script_id") + " " + image;
  scene_band_->set_scene("story_scene", Value{{"place", StandInScenes::place_of(words)},
                                              {"time", StandInScenes::time_of(words)}});
  scene_band_->set_visible(scene_image_->texture() == nullptr);

  // Has to run before the lines below: it sets has_video_ and may switch landscape_ off or stop
  // playback for the prompt, and the layout and button texts depend on all three.
  apply_media();
  const bool media_fullscreen = landscape_ && has_video_ && !choices && !is_static();

  // Progress: the film's time, or the pages.
  if (has_video_) {
    progress_->set_step(0.1);
    // At least 1, so that a film without a duration does not give the slider an empty range.
    progress_->set_range(0, std::max<double>(get_int(view_, "duration_seconds"), 1));
    progress_->set_value(inline_video_->position());
  } else {
    progress_->set_step(1);
    // The last index is one less than the count: 5 pages give a range of 0 to 4, and one page or
    // none gives 0 to 0.
    progress_->set_range(0, double(std::max<int64_t>(get_int(view_, "page_count") - 1, 0)));
    progress_->set_value(double(get_int(view_, "page_index")));
  }
  const bool video_controls = get_bool(controls, "show_video_controls");
  playback_bar_->set_visible(get_bool(controls, "show_audio_bar") || video_controls);
  ahead_button_->set_visible(video_controls);
  replay_button_->set_visible(video_controls);

  // Dialogue.
  std::string text = join(
      [&] {
        std::vector<std::string> parts;
        // Entries that are not strings are skipped. If no text results, the dialogue's own text is
        // used instead.
        for (const Value& p : array_ref(view_, "paragraphs"))
          if (p.is_string()) parts.push_back(p.get<std::string>());
        return parts;
      }(),
      "\n\n");
  if (text.empty()) text = trim(get_string(dialogue, "text"));
  const bool show_avatar = get_bool(dialogue, "show_avatar");
  const std::string speaker = ViewReads::text(dialogue, "speaker", "旁白");
  speaker_label_->set_text(speaker);
  speaker_label_->set_visible(show_avatar);
  // No portrait art is packaged: the speaker's drawn bust stands in, in a round medallion.
  avatar_->set_key(show_avatar ? StandInIcons::portrait_key(speaker) : std::string(), Value{{"round", true}});
  avatar_->set_visible(show_avatar);
  dialogue_text_->set_text(text);
  // The card gives way on a choice node, behind a fullscreen film and during an intro film.
  dialogue_card_->set_visible(variant != "choice_node" && !media_fullscreen &&
                              !get_bool(view_, "is_video_intro"));
  // Estimates the card's height from the text length at 20 characters a line, without line breaks.
  // 75 characters make (75 + 19) / 20 = 4 lines, and the two beyond the second add 60, so 150
  // becomes 210, or 236 for `narration_cg`. A speaker's picture raises the height to at least 208,
  // and the clamp ends it at 330.
  const size_t plain = text_length(replace_all(text, "\n", ""));
  const int lines = int((std::max<size_t>(plain, 1) + 19) / 20);
  const float base = variant == "narration_cg" ? 176.f : 150.f;
  float height = base + float(std::max(lines - 2, 0)) * 30.f;
  if (show_avatar) height = std::max(height, 208.f);
  dialogue_card_->set_custom_minimum_size({0, std::clamp(height, base, 330.f)});

  orientation_button_->set_visible(has_video_ && !is_static());
  orientation_button_->set_text(landscape_ ? "竖" : "横");
  play_button_->set_text(playing_ ? "停" : "播");
  speed_button_->set_text(fmt("%.1f倍", speed_));
  mute_button_->set_text(muted_ ? "静" : "声");
  const bool can_skip = get_bool(controls, "can_skip");
  skip_entry_->set_disabled(!can_skip);
  skip_hint_->set_text(can_skip ? "跳过本段剧情" : "看完一遍后才能跳过");
  auto_entry_->set_text(auto_reading_ ? "自动 · 开" : "自动");
  auto_indicator_->set_visible(auto_reading_);

  const int64_t index = get_int(view_, "page_index"), count = get_int(view_, "page_count");
  prev_button_->set_disabled(index <= 0);
  choice_box_->set_visible(choices);
  nav_bar_->set_visible(!choices && !media_fullscreen);
  const std::string node_time = get_string(view_, "node_time_text");
  // Also true when the count is 0. The time advance is announced only here, on the page whose
  // button ends the script.
  const bool last = index >= count - 1;
  continue_button_->set_text(last && !choices && !node_time.empty() ? "继续 · 时间推进 " + node_time
                                                                    : "继续");
  GuideTargetRegistry::widgets().register_target("story_continue", continue_button_);

  // Scene frame height.
  const Vec2 vp = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  // On a 1080 by 1920 page the width is 984. An inline film takes 984 * 0.5625 = 553.5, rounded to
  // 554, which lies within its limits of 499.2 and 729.6. A picture would take 1161 but is held to
  // 54 percent of the page, 1037, and with choices to 960.
  const float w = std::max(320.f, vp.x - 96.f);
  float frame_h = 0;
  if (has_video_ && !landscape_) {
    frame_h = std::round(std::clamp(w * 0.5625f, vp.y * 0.26f, vp.y * 0.38f));
  } else if (landscape_) {
    frame_h = std::round(std::clamp(w * 0.5625f, vp.y * 0.34f, vp.y * 0.72f));
  } else {
    frame_h = std::round(std::clamp(w * 1.18f, vp.y * 0.5f, vp.y * 0.54f));
  }
  // Room for the choices or the card below the picture.
  if (choices) frame_h = std::min(frame_h, vp.y * 0.5f);
  scene_frame_->set_custom_minimum_size({0, frame_h});
  // Released only after the last slider write, and before the calls below, which do not move the
  // slider.
  applying_ = false;

  // These three run on every apply, also when the page has not changed. The choice box keeps the
  // buttons of equal cards and start_voice skips a line already started, while schedule_auto_read
  // begins its wait anew.
  rebuild_choices();
  start_voice();
  schedule_auto_read();
}

void StoryCinematicScreen::apply_media() {
  const std::string path = get_string(dict_ref(view_, "scene"), "video_path");
  // A film that is named but not packaged counts as no film, so the page falls back to its
  // picture.
  has_video_ = !path.empty() && existing_file(path);
  if (!has_video_) {
    set_landscape(false);
    inline_video_->stop();
    inline_video_->hide();
    fullscreen_video_->stop();
    fullscreen_->hide();
    scene_image_->show();
    return;
  }
  scene_image_->hide();
  inline_video_->show();
  // The player is compared with the resolved path, since that is what it was opened with. Opening
  // only on a difference keeps a running film from starting over each time the view is applied.
  if (inline_video_->path() != StoryAssetCatalog::safe_packaged_path(path))
    inline_video_->open(StoryAssetCatalog::safe_packaged_path(path));
  // The question about landscape is asked once per film. prompt_pending_ keeps it from being asked
  // again while it is open, and prompted_videos after it was answered or dismissed.
  const bool due = !prompt_pending_ && !is_static() && prefs_.prompted_videos.count(path) == 0;
  if (due) {
    prompt_pending_ = true;
    prompt_->show();
    inline_video_->pause();
    // The film waits for the answer. Both ways of closing the prompt set playing_ again, and they
    // have to, or the film would stay paused.
    playing_ = false;
    auto_reading_ = false;
    return;
  }
  // Landscape uses the second player on the same file. The inline one is paused so that the two
  // never play together, and it stays open because its path is what the second player is given.
  if (landscape_ && !page_has_choices() && !is_static()) {
    if (fullscreen_video_->path() != inline_video_->path()) fullscreen_video_->open(inline_video_->path());
    fullscreen_->show();
    inline_video_->pause();
    playing_ ? fullscreen_video_->play() : fullscreen_video_->pause();
    return;
  }
  fullscreen_->hide();
  fullscreen_video_->stop();
  playing_ ? inline_video_->play() : inline_video_->pause();
}

void StoryCinematicScreen::rebuild_choices() {
  // A mainline choice the game would refuse is shown closed with its reason, not offered and then refused.
  Value offered = array_ref(view_, "choices");
  // Works on a copy of the cards, so view_ keeps them as they were built and each call judges them
  // afresh.
  if (hub_ != nullptr) {
    for (Value& choice : offered) {
      if (!choice.is_object()) continue;
      const Value command = mainline_choice_command(get_string(choice, "id"));
      // An empty command means the card is not a mainline choice; it is then offered unchanged,
      // without asking for a preview.
      if (command.empty()) continue;
      const Value preview = hub_->preview(command);
      if (get_bool(preview, "blocked")) choice = StoryCinematicViewModel::refused_choice(choice, preview);
    }
  }
  choice_box_->set_choices(offered);
}

// ============================================================================
// Reading flow and checkpoints
// ============================================================================

void StoryCinematicScreen::restore_checkpoint() {
  // A replay and a mainline choice always begin at their first page, so a saved place must not
  // move them.
  if (replay_ || mainline_choice_ || hub_ == nullptr) return;
  const Value snap = hub_->snapshot_story();
  const Value& story =
      has(snap, "story_overview") ? dict_ref(snap, "story_overview") : dict_ref(snap, "story");
  const Value& checkpoint = dict_ref(snap, "cinematic_state");
  if (checkpoint.empty()) return;
  // The saved page counts only while the story still stands at the same script and node; otherwise
  // the index would point into a different text. A negative page becomes 0.
  if (get_string(checkpoint, "script_id") == get_string(dict_ref(story, "current_script"), "script_id") &&
      get_string(checkpoint, "node_id") == get_string(story, "current_node_id"))
    page_index_ = std::max<int64_t>(get_int(checkpoint, "page_index"), 0);
}

void StoryCinematicScreen::save_checkpoint() {
  // An empty view has no script or node id to save under, so refresh must have run first.
  if (replay_ || mainline_choice_ || hub_ == nullptr || view_.empty()) return;
  hub_->dispatch(Value{{"type", "story.save_cinematic_checkpoint"},
                       {"script_id", get_string(view_, "script_id")},
                       {"node_id", get_string(view_, "node_id")},
                       {"page_index", page_index_},
                       {"feedback_mode", "silent"}});
}

void StoryCinematicScreen::initialise_checkpoint() {
  if (checkpoint_initialised_) return;
  // Records the starting page once, so that a checkpoint exists even if the reader leaves before
  // turning a page. Later saves come from the page turns.
  save_checkpoint();
  checkpoint_initialised_ = true;
}

// Turns the page, or ends the script after the last one. `forced` passes the check for choices and
// is meant for callers that have settled the matter: a film's end, the auto-read timer and an
// accepted choice.
void StoryCinematicScreen::continue_story(bool forced) {
  if (!forced && page_has_choices()) return;
  stop_auto_timer();
  // Forgets when the old page's voice began, so the minimum reading time is not measured from it
  // on the next page.
  voice_started_at_ = -1.0;
  // With 5 pages, index 3 moves on to 4 and index 4 finishes the script. A count of 0 finishes it
  // at once.
  if (page_index_ < get_int(view_, "page_count") - 1) {
    ++page_index_;
    refresh();
    save_checkpoint();
    return;
  }
  finish_script(false);
}

void StoryCinematicScreen::previous_page() {
  if (page_index_ <= 0) return;
  // Going back is taken as reading by hand, so auto-read ends instead of carrying the reader
  // forward again.
  auto_reading_ = false;
  stop_auto_timer();
  --page_index_;
  refresh();
  save_checkpoint();
}

void StoryCinematicScreen::skip_story() {
  more_menu_->hide();
  // The menu entry is also disabled in this case; the check here keeps the rule for a call that
  // does not come from the button.
  if (!get_bool(dict_ref(view_, "controls"), "can_skip")) {
    toast(SKIP_LOCKED_TOAST);
    return;
  }
  finish_script(true);
}

// ============================================================================
// Choices
// ============================================================================

Value StoryCinematicScreen::mainline_choice_command(const std::string& choice_id) const {
  // Used both for showing a card and for carrying it out, so the preview and the dispatch are
  // built from the same snapshot. Both callers take an empty result to mean that the id is not a
  // mainline choice.
  return StoryCinematicViewModel::mainline_choice_command(story_snapshot_, get_string(view_, "script_id"),
                                                          choice_id);
}

void StoryCinematicScreen::choose(const std::string& choice_id) {
  // An accepted choice ends in one of two ways: a mainline choice leaves the reader at once, a
  // side story or branch choice continues with the next page.
  if (choice_id.empty() || hub_ == nullptr) return;
  Value result;
  // The side story context is tested first, so within a side story the id is never looked up among
  // the mainline choices.
  if (!side_context_.empty()) {
    result = hub_->dispatch(Value{{"type", "story.select_side_choice"},
                                  {"arc_id", get_string(side_context_, "arc_id")},
                                  {"scene_id", get_string(side_context_, "scene_id")},
                                  {"beat_id", get_string(view_, "side_beat_id")},
                                  {"choice_id", choice_id},
                                  {"feedback_mode", "silent"}});
  } else {
    if (Value command = mainline_choice_command(choice_id); !command.empty()) {
      command["feedback_mode"] = "silent";
      result = hub_->dispatch(command);
      if (get_bool(result, "success")) {
        // The mainline choice ends this visit without finish_script, so the checkpoint has to be
        // cleared here. A refused one falls through to the message below and stays on the page.
        hub_->dispatch(Value{{"type", "story.clear_cinematic_checkpoint"}, {"feedback_mode", "silent"}});
        stop_everything();
        leave(Value::object());
        return;
      }
    } else {
      result = hub_->dispatch(Value{{"type", "story.select_branch_choice"},
                                    {"script_id", get_string(view_, "script_id")},
                                    {"node_id", get_string(view_, "node_id")},
                                    {"choice_id", choice_id}});
    }
  }
  // On a refusal the page keeps its choices and the reader can pick another. The reason comes from
  // the result, with the fixed texts standing in for a missing title or body, joined as
  // title:body.
  if (!get_bool(result, "success")) {
    std::string message = trim(ViewReads::text(result, "title", CHOICE_REFUSED_TITLE));
    const std::string body = trim(ViewReads::text(result, "body", CHOICE_REFUSED_BODY));
    if (!body.empty()) message += ":" + body;
    toast(message);
    return;
  }
  // The view still holds the choices just answered, so an unforced call would return without
  // turning the page.
  continue_story(true);
}

// ============================================================================
// Finishing and leaving
// ============================================================================

void StoryCinematicScreen::stop_everything() {
  // Stops both players because either may be the one running. It leaves playing_ and page_index_
  // as they are; finish_script sets playing_ itself.
  set_landscape(false);
  auto_reading_ = false;
  stop_auto_timer();
  inline_video_->stop();
  fullscreen_video_->stop();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->stop_voice();
}

void StoryCinematicScreen::finish_script(bool skipped) {
  stop_everything();
  playing_ = false;
  // The side story case comes before the replay case, so a side scene is marked read whether or
  // not its script was passed in whole. Without both ids nothing is marked, but the screen still
  // leaves.
  if (!side_context_.empty()) {
    const std::string arc = get_string(side_context_, "arc_id"),
                      scene = get_string(side_context_, "scene_id");
    if (hub_ != nullptr && !arc.empty() && !scene.empty())
      hub_->dispatch(Value{{"type", "story.mark_side_scene_read"},
                           {"arc_id", arc},
                           {"scene_id", scene},
                           {"feedback_mode", "silent"}});
    leave(Value::object());
    return;
  }
  // A replay changes nothing in the story: it marks no script read and leaves the checkpoint
  // alone.
  if (replay_ || hub_ == nullptr) {
    leave(Value::object());
    return;
  }
  // The script is over, so its saved page must not be offered on the next visit.
  hub_->dispatch(Value{{"type", "story.clear_cinematic_checkpoint"}, {"feedback_mode", "silent"}});
  const std::string script_id = get_string(view_, "script_id"), node_id = get_string(view_, "node_id");
  Value summary = Value::object();
  if (!script_id.empty() || !node_id.empty()) {
    // Skipping and reading to the end are recorded by different commands. The node id is added
    // only when there is one.
    Value command{{"type", skipped ? "story.skip_script" : "story.mark_script_read"},
                  {"script_id", script_id}};
    if (!node_id.empty()) command["node_id"] = node_id;
    const Value result = hub_->dispatch(command);
    summary = ViewReads::copy_dict(result, "summary");
  }
  if (starts_with(script_id, "ch1_act19") || starts_with(script_id, "ch1_act2"))
    hub_->mark_monthly_story_read(script_id);
  Value extra = Value::object();
  // The summary travels with the return parameters only after a skip, since someone who read to
  // the end has seen the text.
  if (skipped && !summary.empty()) extra["story_summary"] = summary;
  // The end of the chapter overrides the return route given in setup. Either id is enough to
  // recognise it.
  if (node_id == "chapter1_hour_end" || script_id == "ch1_act18_hour_end") return_route_ = "chapter_ending";
  leave(extra);
}

void StoryCinematicScreen::go_back() {
  // Leaves without marking the script read or clearing the checkpoint, so the next visit can
  // resume at the saved page.
  stop_everything();
  leave(Value::object());
}

void StoryCinematicScreen::leave(const Value& extra_params) {
  // Starts from a copy of the return parameters, and an extra one with the same key replaces the
  // stored value.
  Value params = return_params_;
  for (auto it = extra_params.begin(); it != extra_params.end(); ++it) params[it.key()] = it.value();
  // The route changes at the end of the frame, so code after a call to leave still runs on this
  // screen. Without a router the request is dropped and the page stays.
  RouteRequest::navigate(this, return_route_, params, false);
}

// ============================================================================
// Auto-read and voice
// ============================================================================

void StoryCinematicScreen::toggle_auto_read() {
  // Where auto-read is not allowed, a press switches it off instead of toggling it.
  if (!get_bool(dict_ref(view_, "controls"), "can_auto_read") || page_has_choices()) {
    auto_reading_ = false;
    stop_auto_timer();
    apply_view();
    return;
  }
  auto_reading_ = !auto_reading_;
  if (!auto_reading_) stop_auto_timer();
  // Besides the texts, this starts the countdown, because apply_view ends with schedule_auto_read.
  apply_view();
}

// Sets auto_left_, the seconds _process counts down before it calls on_auto_timer. As each
// apply_view ends here, pressing another button while auto-read is on also restarts the wait.
void StoryCinematicScreen::schedule_auto_read() {
  if (!auto_reading_ || !playing_) {
    stop_auto_timer();
    return;
  }
  if (page_has_choices() || !get_bool(dict_ref(view_, "controls"), "can_auto_read")) {
    auto_reading_ = false;
    stop_auto_timer();
    // Hidden directly, because apply_view has already set the indicator when it calls this method,
    // and calling it again from here would nest the two.
    auto_indicator_->hide();
    return;
  }
  const Value& voice = dict_ref(view_, "voice");
  if (get_bool(voice, "enabled") && !get_string(voice, "audio_path").empty()) {
    // The voice's length is not known ahead: look again shortly, then wait for its end.
    auto_left_ = 0.15;
    return;
  }
  // A page without a voice may bring its own waiting time; the constant applies when it does not.
  auto_left_ = ViewReads::real(dict_ref(view_, "reading"), "auto_seconds", AUTO_READ_SECONDS);
}

void StoryCinematicScreen::on_auto_timer() {
  // The countdown is cleared first, so each return below leaves it idle unless that branch sets a
  // new wait.
  stop_auto_timer();
  if (!auto_reading_) return;
  if (page_has_choices()) {
    auto_reading_ = false;
    apply_view();
    return;
  }
  const Value& voice = dict_ref(view_, "voice");
  AudioManagerClass* audio = AudioManagerClass::find(this);
  // While the voice is speaking, it is checked again every 0.15 seconds, so the page turns soon
  // after the line ends.
  if (get_bool(voice, "enabled") && audio != nullptr && audio->is_voice_playing()) {
    auto_left_ = 0.15;
    return;
  }
  if (get_bool(voice, "enabled") && voice_started_at_ >= 0 &&
      clock_ - voice_started_at_ < AUTO_READ_MIN_SECONDS) {
    // A short line still holds the page for the minimum reading time.
    auto_left_ = AUTO_READ_MIN_SECONDS - (clock_ - voice_started_at_) + AUTO_READ_AUDIO_PAD_SECONDS;
    // The negative start time makes the extra wait happen once: when it runs out, the test above
    // fails and the page turns. If 1.2 seconds have passed since the voice began, that wait is the
    // minimum less 1.2, plus the pad.
    voice_started_at_ = -1.0;
    return;
  }
  // Pages with choices have been ruled out above, so forcing the turn cannot pass over one.
  continue_story(true);
}

void StoryCinematicScreen::start_voice() {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  const Value& voice = dict_ref(view_, "voice");
  const Value& controls = dict_ref(view_, "controls");
  const std::string path = get_string(voice, "audio_path");
  const bool bar = get_bool(controls, "show_audio_bar") || get_bool(controls, "show_video_controls");
  if (!bar || has_video_ || get_bool(view_, "is_video_intro") || !get_bool(voice, "enabled") ||
      path.empty()) {
    // voice_path_ is set only when this screen has started a line, so a voice started elsewhere is
    // not cut off here. Clearing the path and page lets the same line start again later.
    if (audio != nullptr && !voice_path_.empty()) audio->stop_voice();
    voice_path_.clear();
    voice_page_ = -1;
    return;
  }
  // Returns before anything is recorded, so a line first reached during a pause still counts as
  // new and starts when playback resumes.
  if (!playing_) return;
  // Path and page are compared together: applying the view again does not restart the line, but
  // another page with the same audio does.
  if (voice_path_ == path && voice_page_ == page_index_) return;
  voice_path_ = path;
  voice_page_ = page_index_;
  voice_started_at_ = clock_;
  // A muted line is still played, at -80, so auto-read keeps waiting for its real length.
  if (audio != nullptr) audio->play_voice(StoryAssetCatalog::safe_packaged_path(path), muted_ ? -80.f : 0.f);
}

void StoryCinematicScreen::_process(double delta) {
  clock_ += delta;
  // A negative value means that no countdown is running.
  if (auto_left_ >= 0.0) {
    auto_left_ -= delta;
    // Repeated subtraction can leave a tiny remainder above zero; the tolerance keeps that from
    // costing one more frame.
    if (auto_left_ <= 1e-9) on_auto_timer();
  }
  // One full turn a second, in radians: a quarter of a second into the turn gives 0.25 *
  // 6.2831853, about 1.57.
  if (auto_reading_) auto_indicator_->set_rotation(float(std::fmod(clock_, 1.0) * 6.2831853));
  if (has_video_ && !applying_) {
    const double pos = landscape_ ? fullscreen_video_->position() : inline_video_->position();
    // Without the guard the slider's handler would seek the inline film to the written position on
    // every frame and switch auto-read off.
    applying_ = true;
    progress_->set_value(pos);
    applying_ = false;
    time_label_->set_text(
        StoryCinematicViewModel::time_text(round_to_int(pos)) + " / " +
        StoryCinematicViewModel::time_text(std::max<int64_t>(get_int(view_, "duration_seconds"), 1)));
  }
}

// ============================================================================
// Chronicle
// ============================================================================

void StoryCinematicScreen::open_chronicle() {
  more_menu_->hide();
  // Auto-read is ended, not suspended: close_chronicle only hides the overlay and does not turn it
  // on again.
  auto_reading_ = false;
  stop_auto_timer();
  // A page without a film is paused as well, so reading resumes only when the reader presses play.
  if (is_static()) playing_ = false;
  if (chronicle_dirty_) rebuild_chronicle();
  chronicle_overlay_->show();
  apply_view();
}

void StoryCinematicScreen::close_chronicle() { chronicle_overlay_->hide(); }

void StoryCinematicScreen::rebuild_chronicle() {
  chronicle_overlay_->set_entries(array_ref(view_, "chronicle"));
  chronicle_dirty_ = false;
}

void StoryCinematicScreen::replay(const Value& script) {
  // Copied into the member, so the replay does not depend on the chronicle button that sent the
  // script.
  script_ = script;
  // Nothing sets this back to false here, so from now on this screen neither restores nor saves a
  // checkpoint.
  replay_ = true;
  page_index_ = 0;
  auto_reading_ = false;
  stop_auto_timer();
  // The replay opens paused, and its voice does not start until the reader presses play.
  playing_ = false;
  chronicle_overlay_->hide();
  refresh();
}

// ============================================================================
// Landscape and preferences
// ============================================================================

void StoryCinematicScreen::set_landscape(bool on) {
  // Already off: the device is still asked to turn upright, since it may be held in landscape
  // although the flag is not set.
  if (landscape_ == on && !on) {
    if (gfx::Platform::shared().is_mobile())
      gfx::Platform::shared().request_orientation(gfx::Orientation::Portrait);
    return;
  }
  landscape_ = on;
  // Only the way out is handled here. Showing the fullscreen layer is left to apply_media, which
  // knows whether the page has a film to show.
  if (!on) fullscreen_->hide();
  if (gfx::Platform::shared().is_mobile())
    gfx::Platform::shared().request_orientation(on ? gfx::Orientation::Landscape
                                                   : gfx::Orientation::Portrait);
}

void StoryCinematicScreen::answer_landscape_prompt(bool landscape) {
  prompt_->hide();
  prompt_pending_ = false;
  // Together with clearing prompt_pending_, this must come before apply_view, or apply_media would
  // ask about the same film again.
  prefs_.prompted_videos.insert(get_string(dict_ref(view_, "scene"), "video_path"));
  prefs_.prompt_answered = true;
  prefs_.prefers_landscape = landscape;
  // An answer is written to the stored preferences and so holds for later visits, unlike a
  // dismissal with the back key.
  prefs_.write();
  set_landscape(landscape);
  // apply_media paused playback when it opened the prompt, so it is resumed here.
  playing_ = true;
  apply_view();
}

// A reader that is already open keeps the prefs_ it loaded in _enter_tree.
void StoryCinematicScreen::reset_landscape_preference() { StoryReaderPreferences::reset(); }

// ============================================================================
// Small helpers
// ============================================================================

void StoryCinematicScreen::toast(const std::string& text) const {
  RouteRequest::toast(this, text, "warning");
}

void StoryCinematicScreen::play_ui(const char* key) const {
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(key);
}

}  // namespace tv::ui
