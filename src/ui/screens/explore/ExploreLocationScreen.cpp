/*
 * Shows one map place as a page and lets the player act there or go back to the map. The
 * constructor builds the widgets once; setup() only stores route parameters, and refresh() fills
 * the widgets from the hub's snapshot once the page has entered the tree. A press on a scene
 * action either dispatches its command and refreshes the page, or opens its target route. Every
 * way back, from the header button, the return row or the system back, runs through
 * return_to_map(), which hands the place's id to the route it opens.
 */
#include "ui/screens/explore/ExploreLocationScreen.h"

// Sections: building · refresh · presses.

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/explore/ExploreLocationViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;

// show_feedback() puts this full-width space between title and body, because both share one label.
constexpr const char* IDEO_SPACE = "\u3000";

// The danger's colour; its word comes with the view.
struct DangerWord {
  // Compared by content with the view's danger_level, so the spelling here must match the view's
  // exactly.
  const char* level;
  Color color;
};
// A level that is not listed here gets no entry of its own: refresh() then keeps the card-paper
// colour it starts from.
constexpr DangerWord DANGER_WORDS[] = {{"safe", UIStyle::COLOR_LIFE_GREEN},
                                       {"neutral", UIStyle::COLOR_GRAIN_GOLD},
                                       {"danger", UIStyle::COLOR_FAMINE_RED},
                                       {"unknown", UIStyle::COLOR_MUD_WALL}};

}  // namespace

// ============================================================================
// Building
// ============================================================================

ExploreLocationScreen::ExploreLocationScreen() : Control("ExploreLocationScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // Has to run before any refresh(), which uses the label, picture and button pointers without
  // checking them for null.
  build();
}

ExploreLocationScreen::~ExploreLocationScreen() { end_lifetime(); }

// The tree owns every widget through add_child(); the members keep plain pointers for refresh()
// and must not be deleted here.
void ExploreLocationScreen::build() {
  auto* bg = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Background"));
  bg->set_full_rect();
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("PageMargin"));
  margin->set_full_rect();
  margin->set_margin_all(40);
  auto* page = margin->add_child(std::make_unique<gfx::VBoxContainer>("PageVBox"));
  page->set_separation(18);
  auto* header = page->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(16);
  auto* back = header->add_child(std::make_unique<gfx::Button>("← 行图", "BackButton"));
  back->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_BODY);
  back->set_custom_minimum_size({180, 84});
  back->set_meta("ui_sound", "dismiss");
  back->pressed.connect(this, [this] { return_to_map(); });
  title_ = KitText::add(header, TextRole::Title, "", "TitleLabel")
               ->sized(UIStyle::FONT_PAGE_TITLE + 8)
               ->wrapping();
  title_->set_autowrap(false);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_v_align(gfx::VAlign::Center);

  // The place's scene when it is packaged, else the place drawn by its kind.
  auto* band = page->add_child(std::make_unique<gfx::PanelContainer>("SceneBand"));
  band->set_style(
      PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_MUD_WALL, UIStyle::CARD_PADDING));
  band->set_custom_minimum_size({0, 520});
  // The scene takes the height the lines leave: no bare band of paper under them on a long phone.
  band->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // Kept because get_atmosphere_target() hands out this band.
  band_ = band;
  scene_image_ = band->add_child(std::make_unique<gfx::TextureRect>(nullptr, "SceneImage"));
  scene_image_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  // Hidden until refresh() has a texture for it. The image and the drawn picture share the band,
  // and a refresh of a known place shows exactly one of them.
  scene_image_->hide();
  scene_picture_ = band->add_child(
      std::make_unique<StandInIcon>(StandInPlaces::key(StandInPlaces::kind_of_location("")), "ScenePicture"));
  tagline_ = KitText::add(page, TextRole::Heading, "", "TaglineLabel")
                 ->sized(34)
                 ->tinted(UIStyle::COLOR_MUD_WALL)
                 ->wrapping();
  danger_ = KitText::add(page, TextRole::Tag, "", "DangerLabel")->sized(30)->wrapping();
  description_ = KitText::add(page, TextRole::Body, "", "DescriptionLabel")->sized(30)->wrapping();
  supplies_ =
      KitText::add(page, TextRole::Tag, "", "SuppliesLabel")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  // The count matches the two slots of scene_buttons_ and the loop in refresh(); changing one
  // means changing all three.
  for (int i = 0; i < 2; ++i) {
    ActionChoiceButton* b = page->add_child(ActionChoiceButton::instantiate());
    b->set_name(i == 0 ? "SceneActionButton1" : "SceneActionButton2");
    b->set_custom_minimum_size({0, 96});
    // The index is captured by value and the row sent with the signal is ignored. The press looks
    // up actions_ at that moment, so after a refresh the same button runs the new action in its
    // slot.
    b->action_selected.connect(this, [this, i](const Value&) { press_scene_action(size_t(i)); });
    b->hide();
    scene_buttons_[i] = b;
  }
  return_button_ = page->add_child(ActionChoiceButton::instantiate());
  return_button_->set_name("ReturnAction");
  return_button_->set_custom_minimum_size({0, 96});
  return_button_->action_selected.connect(this, [this](const Value&) { return_to_map(); });
  // The return row is the same for every place, so it is filled here once and refresh() leaves it
  // alone.
  return_button_->setup(Value{{"id", "return_map"},
                              {"title", "返回行图"},
                              {"description", "继续选点或规划路线"},
                              {"icon_text", "图"},
                              {"type", "secondary"},
                              {"compact_layout", true}});
  feedback_ = KitText::add(page, TextRole::Tag, "", "FeedbackLabel")
                  ->sized(30)
                  ->tinted(UIStyle::COLOR_LIFE_GREEN)
                  ->wrapping();
}

// Only keys that are present change anything: a second call with just location_id keeps the
// earlier return route and its parameters.
void ExploreLocationScreen::setup(const Value& params) {
  if (has(params, "location_id")) location_id_ = R::text(params, "location_id");
  if (has(params, "return_route")) return_route_ = R::text(params, "return_route", "world_hub");
  // A return_params that is present but not an object is replaced by the world layer default, so
  // return_to_map() has an object to extend.
  if (has(params, "return_params"))
    return_params_ =
        params["return_params"].is_object() ? params["return_params"] : Value{{"layer", "world"}};
  // Before the first tree entry the values are only stored; _enter_tree() then does the first
  // refresh with them.
  if (entered_) refresh();
}

void ExploreLocationScreen::_enter_tree() {
  Control::_enter_tree();
  // Entering the tree a second time does not refresh again; from then on setup() and the presses
  // do that.
  if (entered_) return;
  entered_ = true;
  refresh();
}

// Returns true so that the back counts as handled here.
bool ExploreLocationScreen::handle_system_back() {
  return_to_map();
  return true;
}

// ============================================================================
// Refresh
// ============================================================================

void ExploreLocationScreen::refresh() {
  if (hub_ == nullptr) return;
  const Value view = ExploreLocationViewModel::build_location_view(*hub_->snapshot(), location_id_);
  location_ = R::copy_dict(view, "location");
  // Replaced before the found check, so an unknown place cannot leave the previous place's actions
  // behind for press_scene_action().
  actions_ = R::list(view, "actions");
  if (!R::flag(view, "found")) {
    // A place the map does not know is lost in the fog.
    scene_picture_->set_key(StandInPlaces::key(StandInPlaces::kind_of_location("")));
    for (ActionChoiceButton* b : scene_buttons_) b->hide();
    show_feedback("这处地点尚未写入烬原行图。", "", true);
    show_lines();
    return;
  }
  arrived_ = R::flag(view, "arrived");
  title_->set_text(R::text(view, "name"));
  tagline_->set_text(R::text(view, "tagline"));
  description_->set_text(R::text(view, "description"));
  Color color = UIStyle::COLOR_CARD_PAPER;
  // With danger_level "danger" the loop ends on the famine red; with no match the colour set above
  // stays.
  for (const DangerWord& d : DANGER_WORDS)
    if (R::text(view, "danger_level") == d.level) color = d.color;
  danger_->set_text(R::text(view, "danger_line"));
  danger_->set_color(color);
  const std::string picture = R::text(view, "scene_image");
  // An empty path skips the load. A null texture, from either cause, hides the image and shows the
  // picture drawn for the location's kind.
  gfx::TextureRef tex = picture.empty() ? nullptr : UIStyle::load_texture(picture);
  scene_image_->set_texture(tex);
  scene_image_->set_visible(tex != nullptr);
  scene_picture_->set_visible(tex == nullptr);
  scene_picture_->set_key(StandInPlaces::key(StandInPlaces::kind_of_location(location_id_)));
  supplies_->set_text(R::text(view, "supplies_text"));
  // Must follow the set_text() calls, since it decides by the text each label holds now.
  show_lines();

  // With one action in the list, slot 0 is shown and slot 1 is hidden because 1 <= 1. Actions past
  // the second are not shown.
  for (size_t i = 0; i < 2; ++i) {
    ActionChoiceButton* b = scene_buttons_[i];
    if (actions_.size() <= i || !actions_[i].is_object()) {
      b->hide();
      continue;
    }
    b->setup(actions_[i]);
    b->show();
  }
  if (arrived_)
    show_feedback("选择地点行动；结算与解锁仍由现有玩法系统负责。", "", false);
  else
    show_feedback("先回到烬原行图，沿已接通路线抵达这里。", "", false);
}

// ============================================================================
// Presses
// ============================================================================

void ExploreLocationScreen::show_lines() {
  // A line with nothing to say takes no room: empty, they left a bare band between scene and return.
  for (gfx::Label* line : {tagline_, danger_, description_, supplies_})
    line->set_visible(!line->text().empty());
}

// Without a body the title stands alone, with no trailing space.
void ExploreLocationScreen::show_feedback(const std::string& title, const std::string& body, bool danger) {
  feedback_->set_text(body.empty() ? title : title + IDEO_SPACE + body);
  feedback_->set_color(danger ? UIStyle::COLOR_FAMINE_RED : UIStyle::COLOR_LIFE_GREEN);
}

// Public and callable with any index, so it checks the range, the hub and the row's type itself.
void ExploreLocationScreen::press_scene_action(size_t index) {
  if (index >= actions_.size() || hub_ == nullptr || !actions_[index].is_object()) return;
  // Away from the place the buttons are disabled; a press that still arrives is refused.
  if (!arrived_) return;
  const Value action = actions_[index];
  const Value command = R::copy_dict(action, "command");
  // A command takes precedence: an action that carries both a command and a target_route only
  // dispatches.
  if (!command.empty()) {
    const Value result = hub_->dispatch(command);
    // Comes before the feedback, because refresh() writes its own standing line into the same
    // label and would overwrite the result.
    refresh();
    const bool ok = R::flag(result, "success");
    // The fallback title follows the success flag, and so does the colour: a result without a
    // title reads as done in green or blocked in red.
    show_feedback(R::text(result, "title", ok ? "行动完成" : "行动受阻"), R::text(result, "body"), !ok);
    return;
  }
  const std::string route = R::text(action, "target_route");
  if (route.empty()) {
    show_feedback("行动尚未接通", "这条玩法会在后续版本开放。", true);
    return;
  }
  // Works on a copy of the action's params. The action's focus_id replaces one already there only
  // when it is not empty, while world_hub_source is always set and carries this place's id.
  Value params = R::copy_dict(action, "params");
  if (!R::text(action, "focus_id").empty()) params["focus_id"] = R::text(action, "focus_id");
  params["world_hub_source"] = Value{{"layer", "world"}, {"focus_id", location_id_}};
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

// Copies return_params_ before adding focus_id, so the stored value stays as setup() left it. With
// the default parameters and location "a" the route receives layer "world" and focus_id "a".
void ExploreLocationScreen::return_to_map() {
  Value params = return_params_.is_object() ? return_params_ : Value::object();
  params["focus_id"] = location_id_;
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(return_route_, params, false);
}

}  // namespace tv::ui
