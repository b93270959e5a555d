#include "ui/screens/venture/VentureDetailScreen.h"

// Sections: helpers · building · the page · presses and side stories.

#include <algorithm>

#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/navigation/LocalBackHeader.h"
#include "ui/components/story/SideStoryDialoguePanel.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppShell.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/venture/VentureDetailViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

// ============================================================================
// Helpers
// ============================================================================

gfx::VBoxContainer* column(gfx::Control* parent, const char* name, float gap = 10) {
  auto* c = parent->add_child(std::make_unique<gfx::VBoxContainer>(name));
  c->set_separation(gap);
  c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  return c;
}

// A card with its heading: the drawn thing it is about (a scroll of goals, a cart of materials, coins of
// returns) beside the title.
gfx::VBoxContainer* card(gfx::Control* parent, const char* name, const char* title, const char* thing,
                         float padding) {
  gfx::VBoxContainer* c = PaperPanel::add(parent, PaperKind::Parchment, name)->padded(padding)->column(10);
  auto* head = c->add_child(std::make_unique<gfx::HBoxContainer>("Heading"));
  head->set_separation(10);
  auto* icon =
      head->add_child(std::make_unique<StandInIcon>(StandInIcons::key("thing", thing), "HeadingIcon"));
  icon->set_custom_minimum_size({48, 48});
  KitText::add(head, TextRole::Heading, title)->tinted(UIStyle::COLOR_INK);
  return c;
}

// The hero picture's scene: the tea house for the wine line, the manor's store for the others.
std::string hero_scene(const std::string& venture_id) {
  return venture_id == "wine" ? "tea_house_hall" : "story_scene";
}

void clear(gfx::Control* box) {
  // Freed at the end of the frame: the button reporting this press may be among them.
  for (tv::Node* child : box->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
}

bool side_story_command(const std::string& type) {
  return type == "story.play_side_arc" || type == "story.complete_side_arc" ||
         type == "story.play_side_scene";
}

}  // namespace

// ============================================================================
// Building
// ============================================================================

VentureDetailScreen::VentureDetailScreen() : Control("VentureDetailScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build();
}

VentureDetailScreen::~VentureDetailScreen() = default;

void VentureDetailScreen::build() {
  auto* shell = add_child(std::make_unique<AppShell>());
  gfx::VBoxContainer* main = shell->get_content_root();
  main->set_separation(12);
  // The header's weather and heat end clear of the screen's edge, in line with the cards below.
  auto* header_margin = main->add_child(std::make_unique<gfx::MarginContainer>("HeaderMargin"));
  header_margin->set_margin(gfx::Side::Right, 24);
  // The header's row does not set the page's width: on a narrow phone the cards keep to the screen
  // whatever the title's length.
  auto* header_box = header_margin->add_child(std::make_unique<gfx::Control>("HeaderBox"));
  header_box->set_custom_minimum_size({0, 96});
  header_ = header_box->add_child(std::make_unique<LocalBackHeader>());
  header_->set_full_rect();
  header_->set_name("BackHeader");
  header_->back_pressed.connect(this, [this] { go_back(); });

  auto* scroll = main->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll->set_horizontal_enabled(false);
  auto* sides = scroll->add_child(std::make_unique<gfx::MarginContainer>("SideMargin"));
  sides->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  sides->set_margin(gfx::Side::Left, 24);
  sides->set_margin(gfx::Side::Right, 24);
  content_ = sides->add_child(std::make_unique<gfx::VBoxContainer>("ContentVBox"));
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_separation(UIStyle::CARD_GAP);
  // A side scene and the actions sit under the scroll: on a short phone they stay in view however
  // long the page runs.
  dialogue_margin_ = main->add_child(std::make_unique<gfx::MarginContainer>("DialogueMargin"));
  dialogue_margin_->set_margin(gfx::Side::Left, 24);
  dialogue_margin_->set_margin(gfx::Side::Right, 24);
  auto* action_margin = main->add_child(std::make_unique<gfx::MarginContainer>("ActionMargin"));
  action_margin->set_margin(gfx::Side::Left, 24);
  action_margin->set_margin(gfx::Side::Right, 24);
  action_margin->set_margin(gfx::Side::Bottom, 24);
  actions_ = action_margin->add_child(std::make_unique<gfx::HBoxContainer>("ActionRow"));
  actions_->set_separation(16);

  // The side story's card, over the page; it closes itself.
  popup_ = add_child(std::make_unique<StoryActionPopup>());
  popup_->set_z_index(120);
}

void VentureDetailScreen::setup(const Value& params) {
  params_ = params.is_object() ? params : Value::object();
  if (entered_) rebuild();
}

void VentureDetailScreen::_enter_tree() {
  Control::_enter_tree();
  if (entered_) return;
  entered_ = true;
  rebuild();
}

bool VentureDetailScreen::show_notice(const std::string& text) {
  if (story_ == nullptr) return false;
  story_->set_text(text);
  return true;
}

// ============================================================================
// The page
// ============================================================================

gfx::Vec2 VentureDetailScreen::page_size() const {
  return size().x > 0 ? size() : (viewport() != nullptr ? viewport()->viewport_size() : gfx::Vec2{});
}

bool VentureDetailScreen::is_narrow() const {
  const gfx::Vec2 page = page_size();
  return page.x > 0 && page.x < NARROW_PAGE;
}

void VentureDetailScreen::rebuild() {
  if (hub_ == nullptr) return;
  view_ = VentureDetailViewModel::build_view(*hub_->snapshot(), params_);
  // The line's page shows no weather: the header's stand-in "晴 / 酷热" named a sky it does not know
  // and, on a narrow phone, ran past the screen beside the title.
  header_->setup(Value{{"back_label", "← 返回"},
                       {"title_text", R::text(view_, "title", "产业传奇")},
                       {"weather_detail", ""},
                       {"temperature_text", ""},
                       {"weather_icon", ""}});
  clear(content_);

  KitText::add(content_, TextRole::Tag, R::text(view_, "subtitle", "产业支线"))
      ->sized(UIStyle::FONT_BODY)
      ->tinted(UIStyle::COLOR_OLD_WOOD)
      ->set_name("Subtitle");

  // A narrow phone has no room for the rail beside the cards: it runs across the page above them.
  const bool narrow = is_narrow();
  const float pad = narrow ? 10 : 18;
  auto* main = content_->add_child(std::make_unique<gfx::BoxContainer>(narrow, "MainPanel"));
  main->set_separation(16);

  // The stage rail: the active step in ink and larger, every other one in dark paper.
  gfx::PanelContainer* rail_frame =
      PaperPanel::add(main, PaperKind::Parchment, "StageRail")->padded(pad)->filled(UIStyle::COLOR_OLD_WOOD);
  rail_frame->set_custom_minimum_size({narrow ? 0.f : 150.f, 0});
  auto* rail = rail_frame->add_child(std::make_unique<gfx::BoxContainer>(!narrow, "Steps"));
  rail->set_separation(narrow ? 2 : 24);
  for (const Value& step : R::list(view_, "stage_steps")) {
    const bool active = R::flag(step, "active");
    gfx::VBoxContainer* item = column(rail, "Step", 2);
    gfx::Label* number = KitText::add(item, TextRole::Body, R::text(step, "number"))
                             ->tinted(active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_CARD_PAPER_DARK);
    number->set_h_align(gfx::HAlign::Center);
    gfx::Label* name = KitText::add(item, TextRole::Body, R::text(step, "label"))
                           ->in_font(active ? UIStyle::serif_bold_font() : UIStyle::serif_regular_font())
                           ->sized(active && !narrow ? UIStyle::FONT_SECTION_TITLE : UIStyle::FONT_BODY)
                           ->tinted(active ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_CARD_PAPER_DARK);
    name->set_h_align(gfx::HAlign::Center);
  }

  gfx::VBoxContainer* right = column(main, "RightColumn", 14);

  // Hero card: a shaded band stands in for the picture, the poem over its right half.
  gfx::PanelContainer* hero =
      PaperPanel::add(right, PaperKind::Parchment, "HeroCard")->padded(18)->filled(UIStyle::COLOR_OLD_WOOD);
  // A long phone gives most of its extra height to the picture, not to a bare strip under the buttons.
  const float extra = narrow ? 0.f : std::max(0.f, page_size().y - 1920.f) * 0.75f;
  hero->set_custom_minimum_size({0, 240 + extra});
  auto* hero_row = hero->add_child(std::make_unique<gfx::HBoxContainer>("HeroRow"));
  hero_row->set_separation(16);
  const std::string venture = R::text(view_, "venture_id", R::text(params_, "venture_id", "soap"));
  auto* picture = hero_row->add_child(std::make_unique<StandInPicture>(
      hero_scene(venture), Value{{"place", "manor"}, {"time", "day"}}, "HeroPicture"));
  picture->set_image_path(R::text(view_, "hero_image"));
  picture->set_custom_minimum_size(narrow ? gfx::Vec2{240, 153} : gfx::Vec2{320 + extra * 0.5f, 204 + extra});
  picture->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  gfx::Label* poem = KitText::add(hero_row, TextRole::Heading, R::text(view_, "hero_poem"))
                         ->sized(UIStyle::FONT_BODY)
                         ->tinted(UIStyle::COLOR_CARD_PAPER)
                         ->wrapping();
  poem->set_name("HeroPoem");
  poem->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  poem->set_h_align(gfx::HAlign::Right);
  poem->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);

  gfx::VBoxContainer* goals = card(right, "ObjectivesCard", "本阶段目标", "ledger_scroll", pad);
  for (const Value& o : R::list(view_, "objectives")) {
    // The progress at the right of the title, so the body takes the card's whole width.
    gfx::VBoxContainer* words = column(goals, "Objective", 4);
    auto* head = words->add_child(std::make_unique<gfx::HBoxContainer>("TitleRow"));
    head->set_separation(10);
    KitText::add(head, TextRole::Heading, R::text(o, "title", "目标"))
        ->sized(UIStyle::FONT_BODY)
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping()
        ->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    KitText::add(head, TextRole::Tag, R::text(o, "progress"))
        ->sized(UIStyle::FONT_BODY)
        ->tinted(R::flag(o, "done") ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
    KitText::add(words, TextRole::Body, R::text(o, "body"))->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  }

  gfx::VBoxContainer* mats = card(right, "MaterialsCard", "关键材料", "cart", pad);
  auto* mat_row = mats->add_child(std::make_unique<gfx::HBoxContainer>("Materials"));
  mat_row->set_separation(narrow ? 4 : 10);
  for (const Value& m : R::list(view_, "materials")) {
    // On the light paper: the stock's red and green read on it.
    gfx::PanelContainer* small = PaperPanel::add(mat_row, PaperKind::Parchment, "Material")
                                     ->padded(narrow ? 8 : 18)
                                     ->filled(UIStyle::COLOR_CARD_PAPER);
    small->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    gfx::VBoxContainer* mc = column(small, "Column", 4);
    const std::string name = R::text(m, "name", "材料");
    // A material nobody has found yet is a tied parcel.
    std::string key = StandInIcons::item_key(R::text(m, "item_id"));
    if (key.empty()) key = StandInIcons::key("item", "unknown_material");
    auto* icon = mc->add_child(std::make_unique<StandInIcon>(key, "MaterialIcon"));
    icon->set_image_path(R::text(m, "icon"));
    icon->set_custom_minimum_size({64, 64});
    KitText::add(mc, TextRole::Body, name)->wrapping()->set_h_align(gfx::HAlign::Center);
    KitText::add(mc, TextRole::Tag, R::text(m, "amount_text", "0/0"))
        ->tinted(R::flag(m, "ready") ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED)
        ->set_h_align(gfx::HAlign::Center);
  }

  gfx::VBoxContainer* gains = card(right, "BenefitsCard", "长期收益", "copper_coin", pad);
  for (const Value& b : R::list(view_, "benefits")) {
    const bool locked = R::flag(b, "locked");
    auto* row = gains->add_child(std::make_unique<gfx::HBoxContainer>("Benefit"));
    row->set_separation(10);
    // A return still locked greys its picture; its words stay readable.
    std::string key = StandInIcons::key_for_picture(R::text(b, "icon"));
    if (key.empty()) key = StandInIcons::key("thing", "copper_coin");
    auto* icon = row->add_child(std::make_unique<StandInIcon>(key, "BenefitIcon"));
    icon->set_image_path(R::text(b, "icon"));
    icon->set_custom_minimum_size({40, 40});
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    if (locked) icon->set_modulate({0.55f, 0.55f, 0.55f, 0.6f});
    KitText::add(row, TextRole::Body, R::text(b, "title", "收益"))
        ->tinted(locked ? UIStyle::COLOR_MUD_WALL : UIStyle::COLOR_LIFE_GREEN)
        ->wrapping()
        ->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }

  // The story panel, which also takes notices.
  gfx::PanelContainer* story_panel = PaperPanel::add(content_, PaperKind::Parchment, "StoryPanel")
                                         ->padded(18)
                                         ->filled(UIStyle::COLOR_CARD_PAPER_DARK);
  auto* story_row = story_panel->add_child(std::make_unique<gfx::HBoxContainer>("StoryRow"));
  story_row->set_separation(14);
  auto* portrait =
      story_row->add_child(std::make_unique<StandInIcon>(StandInIcons::portrait_key("zu"), "StoryPortrait"));
  portrait->set_custom_minimum_size({96, 120});
  story_ = KitText::add(story_row, TextRole::Body, R::text(view_, "story"))->wrapping();
  story_->set_name("StoryText");
  story_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);

  // A new dialogue panel each time: a scene in progress ends with the page it was on.
  clear(dialogue_margin_);
  dialogue_ = dialogue_margin_->add_child(std::make_unique<SideStoryDialoguePanel>());
  dialogue_->choice_requested.connect(this, [this](const Value& payload) { on_side_choice(payload); });
  dialogue_->scene_finished.connect(this, [this](const Value& payload) { on_side_scene_finished(payload); });

  clear(actions_);
  auto* actions = actions_;
  for (const Value& a : R::list(view_, "actions")) {
    auto* button = actions->add_child(std::make_unique<gfx::Button>(R::text(a, "title"), "Action"));
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    button->set_custom_minimum_size({0, 110});
    const bool primary = R::text(a, "type") == "primary";
    button->set_font(UIStyle::serif_bold_font(), primary ? UIStyle::FONT_SECTION_TITLE : UIStyle::FONT_BODY);
    button->set_tooltip_text(R::text(a, "title") + "\n" + R::text(a, "description"));
    const bool disabled = R::text(a, "state") == "locked" || R::text(a, "type") == "disabled";
    button->set_disabled(disabled);
    if (disabled) button->set_modulate({1, 1, 1, 0.6f});
    const Value card_copy = a;
    button->pressed.connect(this, [this, card_copy] { on_action(card_copy); });
  }
  auto* strip = content_->add_child(std::make_unique<gfx::Control>("BottomStrip"));
  strip->set_custom_minimum_size({0, 60});
}

// ============================================================================
// Presses and side stories
// ============================================================================

void VentureDetailScreen::on_action(const Value& card) {
  if (hub_ == nullptr) return;
  if (R::text(card, "state") == "locked" || R::text(card, "type") == "disabled") return;
  const Value& command = R::section(card, "command");
  if (!command.empty()) {
    Value sent = command;
    sent["feedback_mode"] = "page_custom";
    const Value result = hub_->dispatch(sent);
    if (R::flag(result, "blocked")) {
      story_->set_text(R::text(result, "body", "这一步暂时无法推进。"));
      return;
    }
    if (side_story_command(R::text(command, "type"))) {
      // Rebuilt first, so the action the story just used is no longer offered.
      rebuild();
      present_side_story(result);
      return;
    }
  }
  const std::string target = R::text(card, "target_route");
  AppRouter* router = AppRouter::find(this);
  if (!target.empty() && router != nullptr) {
    router->navigate_to(target, R::copy_dict(card, "route_params"), true);
    return;
  }
  rebuild();
}

void VentureDetailScreen::present_side_story(const Value& result) {
  if (!result.is_object() || !R::flag(result, "success")) return;
  const Value& scene = R::section(result, "scene");
  std::string presentation = R::text(result, "presentation");
  if (presentation.empty()) presentation = R::text(scene, "presentation", "popup");
  const Value* script = find(result, "cinematic_script");
  const bool has_script = script != nullptr && !script->is_null() && !script->empty();
  AppRouter* router = AppRouter::find(this);
  if (!scene.empty() && presentation == "cinematic" && has_script && router != nullptr) {
    std::string id = R::text(view_, "venture_id", R::text(params_, "venture_id", "soap"));
    router->navigate_to("story_cinematic",
                        Value{{"script", *script},
                              {"return_route", ROUTE},
                              {"return_params", Value{{"venture_id", id}}},
                              {"side_story_context", Value{{"arc_id", R::text(scene, "arc_id")},
                                                           {"scene_id", R::text(scene, "scene_id")}}}},
                        true);
    return;
  }
  if (!scene.empty() && presentation == "journal_dialogue" && dialogue_ != nullptr) {
    dialogue_->show_scene(scene);
    return;
  }
  popup_->show_action(Value{{"title", R::text(result, "title", "产业纪事")},
                            {"badge", "产业支线"},
                            {"badge_color", "#C83A2E"},
                            {"body", R::text(result, "body", "这段产业旁事已经写入纪事。")},
                            {"confirm_text", "记下了"}});
}

void VentureDetailScreen::on_side_choice(const Value& payload) {
  if (hub_ == nullptr || dialogue_ == nullptr) return;
  Value command = payload;
  command["type"] = "story.select_side_choice";
  command["feedback_mode"] = "page_custom";
  // No rebuild: the panel goes on with the scene from the answer.
  dialogue_->apply_choice_result(hub_->dispatch(command));
}

void VentureDetailScreen::on_side_scene_finished(const Value& payload) {
  if (hub_ == nullptr) return;
  const std::string arc = R::text(payload, "arc_id"), scene = R::text(payload, "scene_id");
  if (!arc.empty() && !scene.empty())
    hub_->dispatch(Value{{"type", "story.mark_side_scene_read"},
                         {"arc_id", arc},
                         {"scene_id", scene},
                         {"feedback_mode", "page_custom"}});
  // The panel that reported the end is freed with the old page after the frame.
  rebuild();
}

void VentureDetailScreen::go_back() {
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(BACK_ROUTE);
}

}  // namespace tv::ui
