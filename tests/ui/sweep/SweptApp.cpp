#include "ui/sweep/SweptApp.h"

#include <map>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"
#include "ui/components/xinhuo/XinhuoLibraryPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/liveops/ReleaseFeatureService.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/routing/RouteTable.h"

namespace tv::ui::test {
namespace {

GuideOverlay* guide_card(ScreenHarness& h) {
  auto* o = dynamic_cast<GuideOverlay*>(h.viewport().get_node(GuideOverlay::NODE_NAME));
  return o != nullptr && o->is_visible_in_tree() && !o->is_queued_for_deletion() ? o : nullptr;
}

// The fireseed's first-unlock announcement while it plays (or fades out).
XinhuoCinematicOverlay* unlock_card(ScreenHarness& h) {
  auto* o = dynamic_cast<XinhuoCinematicOverlay*>(h.viewport().find_child("XinhuoCinematicOverlay"));
  return o != nullptr && o->is_visible_in_tree() && (o->is_playing() || o->is_closing()) ? o : nullptr;
}

XinhuoLibraryPopup* library_card(ScreenHarness& h) {
  auto* o = dynamic_cast<XinhuoLibraryPopup*>(h.viewport().find_child(XinhuoLibraryPopup::NODE_NAME));
  return o != nullptr && o->is_visible_in_tree() && o->is_open() ? o : nullptr;
}

}  // namespace

const play::PlayedMoment& played_moment(const std::string& name, int64_t day) {
  static std::map<std::string, play::PlayedMoment> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play::play_options());
  play::PlayedMoment m =
      name == "famine" ? play::play_to_bad_ending(*hub) : play::play_moments(*hub, {{name, day}}).front();
  return cache.emplace(name, std::move(m)).first->second;
}

bool SweptApp::before_play(const std::string& route) {
  return route == "main_menu" || route == "account_gate";
}

SweptApp::SweptApp(ScreenHarness& h, const play::PlayedMoment& moment, bool guides)
    : h_(h), moment_(moment), guides_(guides) {
  h_.app().set_presenting(false);
  h_.set_guides(guides_);
  h_.install_services();
  h_.install_platform();
  // The features a player's build opens, whatever this build is: a debug build
  // reads its own feature file (the sanitizer run's map held a liveops node).
  if (ReleaseFeatureService::find_under(h_.tree().root()) == nullptr)
    h_.tree().root()->add_child(std::make_unique<ReleaseFeatureService>(false));
  AppServices::mount(h_.tree());
  session_ = GameSession::find_under(h_.tree().root());
  // The app's first start: the router signs the player in and offers to bind the guest's save
  // to the account, which a desktop player does once.
  router_ = h_.mount(std::make_unique<AppRouter>());
  h_.frames(10, 0.1);
  h_.tap_text(BIND_SAVE);
  h_.frames(10, 0.1);
}

bool SweptApp::arrive(const std::string& route) {
  gfx::Tween::kill_all();
  for (Node* child : h_.viewport().get_children()) h_.viewport().remove_child(child);
  h_.tree().deferred_queue().clear();
  router_ = h_.mount(std::make_unique<AppRouter>());
  h_.frames(10, 0.1);
  // A new hub: the guide takes up the save's own progress, the router the new game.
  session_->reset_chapter1(play::play_options());
  play::restore(*session_->center(), moment_);
  session_->center()->state_changed.emit();
  h_.frame();
  // The guide runs from the hub on, so it is up before the page opens (and holds its intro back).
  if (GuideDirector* guide = GuideDirector::find(router_); guide != nullptr && guides_ && !before_play(route))
    guide->start_guide(false);
  return open(route);
}

bool SweptApp::open(const std::string& route) {
  if (route != router_->current_screen_name()) {
    const Value params = RouteTable::legacy_world_hub_layer(route).empty()
                             ? Value::object()
                             : Value{{"_world_hub_passthrough", true}};
    router_->navigate_to(route, params);
  }
  for (int i = 0; i < 30 && (router_->navigation_in_progress() || router_->current_screen_name() != route);
       ++i)
    h_.frame(0.1);
  const bool reached = router_->current_screen_name() == route;
  // A page may move on by itself (a film that has nothing to play): the picture is what it leads to.
  settle();
  return reached;
}

void SweptApp::settle() { h_.frames(10, 0.1); }

std::string SweptApp::card_up() const {
  if (guide_card(h_) != nullptr) return "guide";
  // The announcement and the library it opens cover the page and hold its intro back.
  if (unlock_card(h_) != nullptr) return "unlock";
  if (library_card(h_) != nullptr) return "library";
  if (SystemGuideManager* m = router_->system_guide_manager()) {
    if (m->popup() != nullptr) return "intro";
    if (m->coach() != nullptr) return "coach";
  }
  return "";
}

void SweptApp::let_card_in() {
  const std::string card = card_up();
  if (card == "intro") {
    // The intro's card opens slower than a second: its words and its button come in turn.
    h_.frames(30, 0.1);
  } else if (card == "unlock") {
    // The announcement types its words out before its button shows.
    for (int i = 0; i < 100; ++i) {
      XinhuoCinematicOverlay* o = unlock_card(h_);
      if (o == nullptr ||
          (o->confirm_button()->modulate().a >= 1.f && gfx::TextFinder::is_seen(o->confirm_button())))
        break;
      h_.frame(0.1);
    }
  }
}

bool SweptApp::put_away() {
  const std::string card = card_up();
  bool pressed = false;
  if (card == "guide") {
    GuideOverlay* o = guide_card(h_);
    pressed = h_.tap(o->next_button()) || h_.tap(o->skip_button());
  } else if (card == "intro") {
    let_card_in();
    pressed = h_.tap_text(SystemGuideManager::CONFIRM_TEXT);
  } else if (card == "unlock") {
    let_card_in();
    XinhuoCinematicOverlay* o = unlock_card(h_);
    pressed = o == nullptr || h_.tap(o->confirm_button());
  } else if (card == "library") {
    XinhuoLibraryPopup* o = library_card(h_);
    pressed = h_.tap(dynamic_cast<gfx::Control*>(o->find_child("CloseButton")));
  } else if (card == "coach") {
    pressed = h_.tap(router_->system_guide_manager()->coach()->skip_button());
  }
  if (pressed) settle();
  return pressed;
}

bool SweptApp::put_all_away() {
  for (int i = 0; i < 8 && !card_up().empty(); ++i)
    if (!put_away()) return false;
  return card_up().empty();
}

}  // namespace tv::ui::test
