// The build page's popups (the condition, material, detail and path popups) and its first-visit guide.
#include "ui/screens/village/VillageBuildScreen.h"
#include "ui/screens/village/VillageBuildScreenParts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/components/story/StoryTextCard.h"
#include "ui/components/village/BuildModalShell.h"
#include "ui/components/village/BuildingDetailCard.h"
#include "ui/components/village/ConstructionMaterialPopup.h"
#include "ui/components/village/ConstructionQueuePanel.h"
#include "ui/components/village/MapDragViewport.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageBuildMapCard.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;
using VM = VillageBuildViewModel;
using village_build::art;
using village_build::not_enough;

namespace {

// Each page carries the same two keys, `title` and `body`, that the guide reads from the view's
// own steps, so either list can fill guide_pages_. Page numbers come from the list's size, so
// adding or dropping an entry here needs no other change.
const Value BUILT_IN_PAGES = Value::array(
    {Value{{"title", "点选工地"}, {"body", "在全景地图上轻点建筑热点，工台会显示真实等级和耗材。"}},
     Value{{"title", "备料派工"}, {"body", "缺料时先查看获取途径；稳扎稳打省人手，赶工则缩短一日。"}},
     Value{{"title", "开工验收"}, {"body", "开工只进入队列，工期到后仍要亲自验收才会获得建筑效果。"}}});

}  // namespace

// ============================================================================
// Popups
// ============================================================================

BuildModalShell* VillageBuildScreen::show_modal(const std::string& title, const std::string& kind,
                                                float max_width, float min_height, float max_height) {
  // Closing first keeps to one modal: modal_ is overwritten below, and an older shell would
  // otherwise stay on screen with nothing pointing to it. The new shell comes back without content
  // or layout; the callers fill content(), then call layout_card and play_entrance as their last
  // steps.
  close_modal();
  detail_layer_->hide();
  modal_ = add_child(std::make_unique<BuildModalShell>(kind, 0.78f, "关闭"));
  // The page's layers stack by these numbers: modal 60, material popup 70, guide 80.
  modal_->set_z_index(60);
  modal_->set_title(title);
  modal_->dismissed.connect(this, [this] { close_modal(); });
  (void)max_width;
  (void)min_height;
  (void)max_height;
  return modal_;
}

// Clears both kinds of popup, so it also serves as the clean-up before a new one opens. The
// material popup goes first and goes even when no modal is open, which is why that call stands
// ahead of the null test. Calling this with nothing open does nothing.
void VillageBuildScreen::close_modal() {
  close_material_popup();
  if (modal_ == nullptr) return;
  // The guide's card button lives inside the modal and is held by a plain pointer, so it is given
  // up before the modal goes.
  register_card(nullptr, nullptr);
  // This often runs from a button inside the modal itself. Hiding takes the shell off the screen
  // at once, while the queued free lets the running handler finish. The tree owns the shell, so
  // modal_ is only a view of it and must be nulled here.
  modal_->hide();
  modal_->queue_free();
  modal_ = nullptr;
}

namespace {

// Builds one line of the condition list: picture, title over body, verdict. `passed` picks both
// the verdict's words and the colour, which the row's frame shares.
gfx::PanelContainer* condition_row(gfx::Control* parent, const std::string& title, const std::string& body,
                                   const std::string& icon, bool passed) {
  const Color verdict = passed ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_STAMP_RED;
  auto* row = parent->add_child(std::make_unique<gfx::PanelContainer>("ConditionRow"));
  row->set_style(PaperPanel::parchment(verdict, UIStyle::COLOR_CARD_PAPER_DARK, 12));
  auto* h = row->add_child(std::make_unique<gfx::HBoxContainer>("ConditionLine"));
  h->set_separation(12);
  VillageArt::picture(h, "ConditionIcon", icon, title, 66, UIStyle::COLOR_MUD_WALL)
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* col = h->add_child(std::make_unique<gfx::VBoxContainer>("ConditionTexts"));
  // The text column takes the spare width, which lets long bodies wrap and pushes the verdict to
  // the right edge.
  col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  KitText::add(col, TextRole::Body, title, "ConditionTitle")->sized(30);
  KitText::add(col, TextRole::Body, body, "ConditionBody")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  KitText::add(h, TextRole::Tag, passed ? "已达成" : "未达成", "ConditionVerdict")
      ->tinted(verdict)
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  return row;
}

}  // namespace

// Explains why the primary step can't go ahead. The rows come from `workbench`; `result` is the
// answer of a refused command and only supplies wording, so it may be left empty, and then the
// stock sentence is used.
void VillageBuildScreen::show_condition_popup(const Value& workbench, const Value& result) {
  BuildModalShell* m = show_modal("条件未齐", "ConditionPopup", 760, 980, 1360);
  gfx::VBoxContainer* c = m->content();
  const Value& sel = R::section(workbench, "selected");
  const std::string name = R::text(sel, "name", "当前工事");
  // The building as it stands: its packaged art, else drawn.
  Value standing = sel;
  if (!R::text(sel, "art").empty()) standing["image"] = R::text(sel, "art");
  VillageArt::building(c, "BuildingArt", standing, {154, 128})->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  KitText::add(c, TextRole::Body, name, "BuildingName")->sized(38)->set_h_align(gfx::HAlign::Center);
  std::string body = R::text(result, "body");
  if (body.empty()) body = "眼下人手或工期尚未齐备，强行动工只会坏事。";
  gfx::Label* ex =
      KitText::add(c, TextRole::Body, body, "Explanation")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  ex->set_h_align(gfx::HAlign::Center);
  KitText::add(c, TextRole::Body, "未满足条件", "UnmetHeading")
      ->sized(32)
      ->tinted(UIStyle::COLOR_STATUS_WARNING);
  // Only costs marked `is_condition` count here; short materials belong to the material popup.
  // With wood at 2 of 6 (no condition) and labour at 1 of 4 (a condition), the list gets labour
  // alone, shown as "当前 1 / 需要 4" followed by its source.
  Value unmet = Value::array();
  for (const Value& cost : R::list(workbench, "costs"))
    if (cost.is_object() && R::flag(cost, "is_condition") && not_enough(cost)) unmet.push_back(cost);
  for (const Value& cost : unmet)
    condition_row(c, R::text(cost, "label", "条件"),
                  fmt("当前 %s / 需要 %s · %s", R::text(cost, "stock", "0"), R::text(cost, "need", "0"),
                      R::text(cost, "source")),
                  R::text(cost, "icon"), false);
  // A refusal can come without any unmet condition, for instance when a job is still in the queue.
  // The popup must still give a reason, so one row is made from the first key present: the
  // action's `disabled_reason`, then the result's `body`, then a fixed phrase.
  if (unmet.empty()) {
    const Value& action = R::section(workbench, "primary_action");
    std::string why = action.contains("disabled_reason") ? R::text(action, "disabled_reason")
                      : result.contains("body")          ? R::text(result, "body")
                                                         : std::string("先完成当前工事");
    condition_row(c, "工期或队列", why, art("icons/time.png"), false);
  }
  // At the top level there is nothing left to remedy, so the button only closes the popup.
  // Otherwise it leads to the remedy's route.
  const bool maxed = primary_mode(workbench) == "maxed";
  gfx::Button* b =
      VillageArt::button(c, "ConditionButton", maxed ? "知道了" : "查看解决路径", "yellow", {0, 78});
  // Worked out now and captured by value, so the handler doesn't depend on this call's locals or
  // on a later refresh. The list may be empty here, and condition_navigation is still asked for a
  // route.
  const Value nav = condition_navigation(unmet);
  b->pressed.connect(this, [this, maxed, nav] {
    close_modal();
    if (!maxed) navigate(R::text(nav, "route"), R::section(nav, "params"));
  });
  register_card(guide_ids::CONFIRM_CARD, b);
  m->layout_card(760, 980, 1360, 260);
  m->play_entrance();
}

// Celebrates an accepted job. The name, levels and effect are read from `before`, not from view_,
// so a refresh of the page can't shift them: current 1 and target 2 read "1级  →  2级" whatever the
// view now holds. `result` adds only the story text.
void VillageBuildScreen::show_completion_popup(const Value& before, const Value& result) {
  BuildModalShell* m = show_modal("验收合格", "CompletionPopup", 820, 1260, 1770);
  gfx::VBoxContainer* c = m->content();
  const std::string name = R::text(before, "name", "工事");
  auto* hero = c->add_child(std::make_unique<gfx::Control>("HeroBand"));
  hero->set_custom_minimum_size({0, 260});
  hero->set_clip_contents(true);
  auto* scene = hero->add_child(std::make_unique<gfx::Control>("HeroScene"));
  scene->set_full_rect();
  bool drawn_hero = false;
  {
    auto* backdrop = VillageArt::picture(scene, "HeroArt", art("backgrounds/village_overview.png"), "", 10,
                                         UIStyle::COLOR_MUD_WALL);
    backdrop->set_full_rect();
    if (dynamic_cast<gfx::Label*>(backdrop) != nullptr) {
      // No painting: a warm dusk band stands in, the new building standing in it at its new level.
      backdrop->queue_free();
      auto* band =
          scene->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BUILD_PAGE_HERO, "HeroBandFill"));
      band->set_full_rect();
      auto* built = VillageArt::building(scene, "HeroBuilding", "", R::text(before, "id"),
                                         StandInBuildings::State::Built,
                                         int(R::whole(before, "target_level", 1)), {0, 0});
      // With all four offsets set to zero below, the anchors alone give the rectangle. In a band
      // 800 wide the building spans 16 to 336, and the title then starts at the same 0.42, that is
      // at 336.
      built->set_anchor(gfx::Side::Left, 0.02f);
      built->set_anchor(gfx::Side::Right, 0.42f);
      built->set_anchor(gfx::Side::Top, 0.04f);
      built->set_anchor(gfx::Side::Bottom, 0.98f);
      for (gfx::Side side : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
        built->set_offset(side, 0);
      drawn_hero = true;
    }
  }
  // Added after the scene and before the title, so it tones down the picture and leaves the words
  // clear.
  auto* veil = hero->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BUILD_PAGE_HERO_VEIL, "Veil"));
  veil->set_full_rect();
  gfx::Label* heading = KitText::add(hero, TextRole::Body, name + "落成", "HeroTitle")
                            ->sized(58)
                            ->tinted(UIStyle::COLOR_BUILD_PAGE_HERO_TITLE);
  heading->set_font_role(UIStyle::brush_title_font());
  heading->set_h_align(gfx::HAlign::Center);
  heading->set_v_align(gfx::VAlign::Center);
  heading->set_full_rect();
  // Beside the drawn building, never over it.
  if (drawn_hero) heading->set_anchor(gfx::Side::Left, 0.42f);
  gfx::Label* level = KitText::add(c, TextRole::Body,
                                   fmt("%d级  →  %d级", R::whole(before, "current_level", 0),
                                       R::whole(before, "target_level", 1)),
                                   "LevelLine")
                          ->sized(42);
  level->set_h_align(gfx::HAlign::Center);
  auto* benefits = c->add_child(std::make_unique<gfx::HBoxContainer>("Benefits"));
  benefits->set_separation(10);
  // The presence of a key decides, in this order: `upgrade_effect`, then `effect`, then a general
  // phrase.
  std::string gain = R::text(before, "upgrade_effect");
  if (!before.contains("upgrade_effect"))
    gain = before.contains("effect") ? R::text(before, "effect") : "庄园更稳固";
  const struct {
    const char* title;
    std::string body;
    std::string icon;
    const char* glyph;
  } panels[] = {
      {"等级提升", fmt("%d级工事落稳", R::whole(before, "target_level", 1)),
       before.contains("art") ? R::text(before, "art") : art("buildings/complete.png"), "级"},
      {"营建成果", gain, art("icons/check.png"), "成"},
      {"施工队列释放", "工程已从营建队列结清", art("states/complete.png"), "清"},
  };
  // Must stay a reference: the level panel is recognised below by its address, which a copy would
  // never match. That panel must also remain first in the array. Without a building id it falls
  // back to a plain picture like the others.
  for (const auto& p : panels) {
    auto* panel = benefits->add_child(std::make_unique<gfx::PanelContainer>("BenefitPanel"));
    panel->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER_DARK, 10));
    panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* col = panel->add_child(std::make_unique<gfx::VBoxContainer>("BenefitColumn"));
    col->set_separation(6);
    // The level's mark is the building itself at its new level.
    gfx::Control* icon =
        &p == &panels[0] && !R::text(before, "id").empty()
            ? VillageArt::building(col, "BenefitIcon", p.icon, R::text(before, "id"),
                                   StandInBuildings::State::Built, int(R::whole(before, "target_level", 1)),
                                   {106, 88})
            : VillageArt::picture(col, "BenefitIcon", p.icon, p.glyph, 88, UIStyle::COLOR_LIFE_GREEN);
    icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(col, TextRole::Body, p.title, "BenefitTitle")->sized(30)->set_h_align(gfx::HAlign::Center);
    gfx::Label* b = KitText::add(col, TextRole::Body, p.body, "BenefitBody")
                        ->tinted(UIStyle::COLOR_LIFE_GREEN)
                        ->wrapping();
    b->set_h_align(gfx::HAlign::Center);
  }
  auto* story = c->add_child(std::make_unique<gfx::HBoxContainer>("StoryRow"));
  story->set_separation(12);
  std::string body = R::text(result, "body");
  if (body.empty()) body = "木石落稳，家人终于能安心看一眼新工事。";
  gfx::Label* s =
      KitText::add(story, TextRole::Body, body, "StoryBody")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  s->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  s->set_h_align(gfx::HAlign::Center);
  VillageArt::picture(story, "TrustSeal", "assets/images/transparent/23_assetV2/seal_family_trust.png", "信",
                      104, UIStyle::COLOR_STAMP_RED);
  gfx::Button* ok = VillageArt::button(c, "ConfirmButton", "确认验收", "yellow", {0, 78});
  // Sends no command; confirming does the same as dismissing the popup.
  ok->pressed.connect(this, [this] { close_modal(); });
  register_card(guide_ids::RESULT_CARD, ok);
  m->layout_card(820, 1260, 1770, 260);
  m->play_entrance();
}

// Opens the sources of one material, the first in `rows`. A focused cost goes in front without a
// test of whether it is short; the other short materials follow, the focused one being left out by
// its label. With wood and stone both short and stone focused, the rows are stone, wood, and stone
// is shown. Without a focus it would be wood.
void VillageBuildScreen::show_missing_material_popup(const Value& costs, const Value& focused) {
  Value rows = Value::array();
  if (focused.is_object() && !focused.empty()) rows.push_back(focused);
  const std::string focused_label = R::text(focused, "label");
  for (const Value& c : costs)
    if (c.is_object() && !R::flag(c, "is_condition") && not_enough(c) &&
        (focused_label.empty() || R::text(c, "label") != focused_label))
      rows.push_back(c);
  // No material is short, so whatever holds the job up is a condition or the queue, and the other
  // popup explains that.
  if (rows.empty()) {
    show_condition_popup(R::section(view_, "workbench"));
    return;
  }
  const Value& row = rows[0];
  // The popup gets a copy of the cost with the extra keys set below; a row without `item_id`
  // passes its `id` instead.
  Value material = row;
  material["item_id"] = row.contains("item_id") ? R::text(row, "item_id") : R::text(row, "id");
  material["name"] = R::text(row, "label", "材料");
  material["required"] = VM::need_of(row);
  material["current"] = VM::stock_of(row);
  material["recipe_name"] =
      R::text(R::section(R::section(view_, "workbench"), "selected"), "name", "当前工事");
  // This also removes an earlier material popup, so the pointer assigned below never drops a live
  // one.
  close_modal();
  detail_layer_->hide();
  material_popup_ = add_child(std::make_unique<ConstructionMaterialPopup>());
  material_popup_->set_z_index(70);
  material_popup_->closed.connect(this, [this] { close_material_popup(); });
  material_popup_->route_requested.connect(this, [this](const std::string& route, const Value& params) {
    close_material_popup();
    navigate(route, params);
  });
  material_popup_->setup(material);
  register_card(guide_ids::CONFIRM_CARD, material_popup_->guide_source_button());
}

// Leaves any modal alone, since close_modal calls this on its way. The null test makes repeated
// calls harmless.
void VillageBuildScreen::close_material_popup() {
  if (material_popup_ == nullptr) return;
  register_card(nullptr, nullptr);
  material_popup_->hide();
  material_popup_->queue_free();
  material_popup_ = nullptr;
}

// Unlike the popups, this layer is kept and only hidden, so it is laid out again at each showing.
void VillageBuildScreen::show_detail_layer(bool shown) {
  detail_layer_->set_visible(shown);
  if (shown) {
    detail_layer_->layout_card(960, 900, 1700, 200);
    detail_layer_->play_entrance();
  }
}

// ============================================================================
// Guide
// ============================================================================

void VillageBuildScreen::show_build_guide() {
  const Value& steps = R::list(R::section(view_, "education"), "steps");
  guide_pages_ = steps.empty() ? BUILT_IN_PAGES : steps;
  guide_index_ = 0;
  show_guide_page();
}

// Shows the page at guide_index_ in a fresh layer, replacing the last one; an index past the end
// finishes the guide. With three pages the first reads "1/3", two taps bring "2/3" and "3/3", and
// the third tap makes the index 3 and closes.
void VillageBuildScreen::show_guide_page() {
  if (guide_index_ >= int(guide_pages_.size())) {
    close_build_guide();
    return;
  }
  if (guide_layer_ != nullptr) {
    guide_layer_->hide();
    guide_layer_->queue_free();
    guide_layer_ = nullptr;
  }
  // The back key puts the whole guide away, as reading it to the end does.
  auto* layer =
      add_child(std::make_unique<PopupShell>("BuildGuideLayer", UIStyle::COLOR_BUILD_PAGE_GUIDE_DIM));
  layer->set_z_index(80);
  // Deferred because the signal comes from the very layer that closing removes; the handler
  // returns first.
  layer->dismissed.connect(this, [this] { call_deferred([this] { close_build_guide(); }); });
  auto* card = layer->add_child(std::make_unique<StoryTextCard>());
  Vec2 screen = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  // At most 760 wide, with 24 left free on each side of a narrow screen. On 1080 by 1920 the card
  // is 760 wide at (160, 700); on a width of 720 it is 672 wide at x 24.
  const float w = std::min(760.f, screen.x - 48);
  card->set_position({(screen.x - w) / 2, (screen.y - 520) / 2});
  card->set_size({w, 520});
  card->set_custom_minimum_size({w, 520});
  const Value& page = guide_pages_[size_t(guide_index_)];
  const std::string title = R::text(page, "title", "营建门道");
  card->setup(Value{
      {"title", fmt("营建簿 %d/%d · %s", int64_t(guide_index_) + 1, int64_t(guide_pages_.size()), title)},
      {"body", R::text(page, "body") + "\n\n轻点账页继续。"},
      {"emphasis", Value::array({title})},
      {"seal_type", "complete"},
      {"folded", false},
      {"show_fold_toggle", false},
      {"show_continue_prompt", false}});
  card->clicked.connect(this, [this] {
    // The index moves at once, but the page is swapped only after the click has been handled,
    // since the swap removes the card that was clicked.
    ++guide_index_;
    call_deferred([this] { show_guide_page(); });
  });
  guide_layer_ = layer;
}

// Both ways out of the guide end here, the back key and the last page, so putting it away on page
// one also marks it as seen. The refresh follows the command so that the page is drawn from the
// state after it.
void VillageBuildScreen::close_build_guide() {
  if (guide_layer_ != nullptr) {
    guide_layer_->hide();
    guide_layer_->queue_free();
    guide_layer_ = nullptr;
  }
  dispatch_manor(Value{{"type", "manor.mark_build_guide_seen"}});
  refresh();
}

}  // namespace tv::ui
