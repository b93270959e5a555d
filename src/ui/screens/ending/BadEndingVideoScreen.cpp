/*
 * Plays the short film of a bad ending, or holds a drawn still when the film is not packaged, then
 * reports completion a single time. Setup and entering the tree both ask for playback, which does
 * nothing until the hub is set and the screen is in the tree, so either may come first. The film's
 * end, the still's countdown, an ending without a film and a failed open all meet in
 * finish_playback, where transitioned_ blocks a second report. Deferred calls carry a lifetime
 * token and test it before touching the screen.
 */
#include "ui/screens/ending/BadEndingVideoScreen.h"

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Platform.h"
#include "engine/gfx/VideoControl.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/ending/EndingViewModel.h"

namespace tv::ui {

BadEndingVideoScreen::BadEndingVideoScreen() : gfx::Control("BadEndingVideoScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  set_focus_mode(gfx::FocusMode::All);
  auto* black = make_child<gfx::ColorRect>(UIStyle::COLOR_BLACK, "Backdrop");
  black->set_full_rect();
  black->set_mouse_filter(gfx::MouseFilter::Stop);
  // The still that stands in when no film is packaged: the kit paints the estate fallen under a red dusk,
  // and the ending's title stands over it.
  still_ = add_child(std::make_unique<StandInPicture>("bad_ending", Value::object(), "StillPicture"));
  still_->set_full_rect();
  still_title_ = make_child<gfx::Label>("败局", "StillTitle");
  still_title_->set_anchors_preset(gfx::LayoutPreset::TopWide);
  still_title_->set_offset(gfx::Side::Top, 260);
  still_title_->set_offset(gfx::Side::Bottom, 480);
  still_title_->set_font(UIStyle::brush_title_font(), 96);
  still_title_->set_color(UIStyle::COLOR_CARD_PAPER);
  still_title_->set_outline(5, UIStyle::COLOR_INK);
  still_title_->set_h_align(gfx::HAlign::Center);
  still_title_->set_v_align(gfx::VAlign::Center);
  still_title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  player_ = make_child<gfx::VideoControl>("VideoPlayer");
  player_->set_full_rect();
  player_->set_fit(gfx::FitMode::Contain);
  player_->set_mouse_filter(gfx::MouseFilter::Ignore);
  player_->finished.connect(this, [this] { finish_playback(); });
}

BadEndingVideoScreen::~BadEndingVideoScreen() { end_lifetime(); }

// Three endings share the manor ruin film. An id outside the list gives an empty string, on which
// start_playback completes without the still's wait.
std::string BadEndingVideoScreen::video_path_for_ending(const std::string& ending_id) {
  const char* file = nullptr;
  if (ending_id == "starved_house") file = "bad_ending_starved_house.ogv";
  if (ending_id == "family_scattered") file = "bad_ending_family_scattered.ogv";
  if (ending_id == "debt_sold_manor" || ending_id == "grain_market_case" ||
      ending_id == "black_wind_burned_manor")
    file = "bad_ending_manor_ruin.ogv";
  return file == nullptr ? std::string() : std::string(VIDEO_DIR) + file;
}

void BadEndingVideoScreen::setup(const Value& /*params*/) { start_playback(); }

void BadEndingVideoScreen::_enter_tree() {
  in_tree_ = true;
  // Keys go to the film (which swallows them) once the screen is in place.
  get_tree()->call_deferred([life = lifetime(), this] {
    // The token is tested first because in_tree_ is itself a member of a screen that may be gone;
    // in_tree_ then covers a screen that left the tree before this call ran.
    if (!life.expired() && in_tree_) grab_focus();
  });
  start_playback();
}

void BadEndingVideoScreen::_exit_tree() {
  in_tree_ = false;
  // Leaving in mid-film must also put a phone back to portrait, since finish_playback has not run
  // then.
  request_orientation(false);
}

void BadEndingVideoScreen::start_playback() {
  if (transitioned_ || !in_tree_ || hub_ == nullptr) return;
  const Value film = EndingViewModel::film_view(*hub_->snapshot());
  const std::string ending_id = get_string(film, "ending_id");
  still_title_->set_text(get_string(film, "title"));
  still_->set_scene("bad_ending", Value{{"ending", ending_id}});
  path_ = video_path_for_ending(ending_id);
  if (path_.empty()) {
    // Told after the frame, so that the router, which connects after setup, hears it.
    finish_playback();
    return;
  }
  if (!StoryAssetCatalog::packaged_file_exists(path_)) {
    log::warning("[BadEndingVideoScreen] missing ending video: " + path_);
    // No film ships: the drawn still stands a moment instead, with no empty player over it.
    player_->hide();
    still_left_ = STILL_SECONDS;
    return;
  }
  // Landscape is asked for only once the file is known to exist, so the still stands in portrait;
  // a failed open turns back through finish_playback.
  request_orientation(true);
  if (!player_->open(StoryAssetCatalog::safe_packaged_path(path_))) {
    log::warning("[BadEndingVideoScreen] invalid ending video stream: " + path_);
    finish_playback();
    return;
  }
  still_->hide();
  still_title_->hide();
  player_->seek(0);
  player_->play();
}

void BadEndingVideoScreen::_process(double delta) {
  if (still_left_ < 0) return;
  still_left_ -= delta;
  if (still_left_ <= 1e-9) {
    // Back to the idle value: is_animating counts zero as still running, so a rest of exactly 0
    // would keep the countdown alive.
    still_left_ = -1.0;
    finish_playback();
  }
}

void BadEndingVideoScreen::finish_playback() {
  if (transitioned_) return;
  // Set before the player is stopped, so that a finished signal raised by the stop would return at
  // the check above.
  transitioned_ = true;
  request_orientation(false);
  player_->stop();
  // The router answers by changing screens: never from inside the frame's walk.
  get_tree()->call_deferred([life = lifetime(), this] {
    if (!life.expired()) playback_completed.emit();
  });
}

void BadEndingVideoScreen::request_orientation(bool landscape) {
  // Recorded on every platform, though only a mobile one is asked to turn.
  landscape_requested_ = landscape;
  if (gfx::Platform::shared().is_mobile())
    gfx::Platform::shared().request_orientation(landscape ? gfx::Orientation::Landscape
                                                          : gfx::Orientation::Portrait);
}

void BadEndingVideoScreen::_gui_input(const gfx::InputEvent& e) {
  (void)e;
  accept_event();
}

void BadEndingVideoScreen::_unhandled_input(const gfx::InputEvent& e) {
  (void)e;
  accept_event();
}

}  // namespace tv::ui
