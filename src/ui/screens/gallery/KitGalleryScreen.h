#pragma once
// KitGalleryScreen: every widget of the UI kit on one screen, a page per
// group chosen by a row of parchment tabs: status (headers, status bar,
// chips, tabs), cards (with the kit's text roles, paper boards and a card
// set up before it was ready), tasks, popups (the popup styles, a
// drag-scrolled list, the resource ledger, the button looks, a guide's
// spotlight dim and the popup shell), weather (the atmosphere overlay over a drawn
// courtyard, with its weathers, phases and contexts), particles (the menu
// field and every one-shot effect), system (the scan popup and the xinhuo
// cinematic) and feedback (action buttons, toasts, the milestone drawer and
// the day crossing). It is the kit's living documentation and the scene of
// its screenshot tests; `tolvash --route gallery` opens it.
//
// Invariants: it owns one headless game for the data its widgets show (the
// ledgers, the weather context, the feedback results) and writes nothing;
// every demonstration button acts only on the gallery itself.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class App;
class Label;
class ScrollContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AtmosphereOverlay;
class MenuParticleField;
class ParchmentTabButton;
class XinhuoCinematicOverlay;

class KitGalleryScreen : public gfx::Control {
 public:
  static constexpr const char* ROUTE = "gallery";

  struct Page {
    const char* id;
    const char* title;
  };
  static const std::vector<Page>& pages();
  /// Mounts the kit's process-wide services when missing (font sizes, sound) and the gallery, as the app
  /// does.
  static KitGalleryScreen* mount(gfx::App& app);

  KitGalleryScreen();
  ~KitGalleryScreen() override;

  /// `page`: the page to open (the first by default).
  void setup(const Value& params);
  void show_page(std::string_view id);
  const std::string& current_page() const { return page_; }

  AtmosphereOverlay* atmosphere() const { return atmosphere_; }
  MenuParticleField* particle_field() const { return field_; }
  gfx::Control* effects_layer() const { return effects_; }
  GameDataCenter* game() const { return hub_.get(); }
  /// Thunder heard since the weather page opened.
  int thunder_count() const { return thunder_; }
  /// Applies a weather, phase and context to the overlay (the weather page's buttons do the same).
  void set_atmosphere(std::string_view weather, std::string_view phase, std::string_view context);

 protected:
  void _ready() override;

 private:
  gfx::Control* add_page(const char* id);
  void build_status(gfx::Control* page);
  void build_cards(gfx::Control* page);
  void build_tasks(gfx::Control* page);
  void build_icons(gfx::Control* page);
  void build_popups(gfx::Control* page);
  void open_shell_demo();
  void build_weather(gfx::Control* page);
  void build_particles(gfx::Control* page);
  void build_system(gfx::Control* page);
  void build_feedback(gfx::Control* page);
  void build_pictures(gfx::Control* page);
  void open_ledger(bool food);
  void refresh_weather_label();

  std::unique_ptr<GameDataCenter> hub_;
  std::string page_;
  std::map<std::string, gfx::Control*, std::less<>> pages_;
  std::vector<ParchmentTabButton*> tabs_;
  gfx::Control* overlay_layer_ = nullptr;
  AtmosphereOverlay* atmosphere_ = nullptr;
  gfx::Control* weather_stage_ = nullptr;
  gfx::Label* weather_label_ = nullptr;
  std::string weather_ = "storm_coming", phase_ = "dusk", context_ = "farm_field";
  int thunder_ = 0;
  MenuParticleField* field_ = nullptr;
  gfx::Control* effects_ = nullptr;
  XinhuoCinematicOverlay* cinematic_ = nullptr;
};

}  // namespace tv::ui
