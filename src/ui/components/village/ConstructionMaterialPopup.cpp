/*
 * Turns one material's data into a card and sends the player's choice onward. apply_view keeps the
 * data and render rebuilds the whole content from it: heading, counts, then a row per source. A
 * row's button ends in press, which emits closed and then route_requested; activate_source reaches
 * it through the same button. The button map and the two guide pointers refer to the rows of the
 * latest render, so they are reset along with the content. Several fields are read under two
 * alternative keys.
 */
#include "ui/components/village/ConstructionMaterialPopup.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/VillageArt.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv::ui {

using R = ViewReads;

namespace {

// "A, else B": the first key present.
std::string first_text(const Value& d, const char* a, const char* b, const char* fallback = "") {
  // Presence decides, not content: once key a exists, b is not read, even if a holds an empty
  // text.
  if (d.contains(a)) return R::text(d, a, fallback);
  return R::text(d, b, fallback);
}

std::string route_of(const Value& s) { return first_text(s, "target_route", "route"); }

// An explicit navigable outranks available: navigable false with available true is still locked.
// Both the button's text and its disabled state rest on this test, so they agree.
bool navigable(const Value& s) {
  return s.contains("navigable") ? R::flag(s, "navigable") : R::flag(s, "available");
}

}  // namespace

ConstructionMaterialPopup::ConstructionMaterialPopup()
    : KitWidget("ConstructionMaterialPopup", 0.68f, "关闭材料来源") {
  set_title("缺少材料");
  // Dismissing the shell leaves through the same closed signal as choosing a source, but with no
  // route after it.
  dismissed.connect(this, [this] { closed.emit(); });
}

void ConstructionMaterialPopup::apply_view(const Value& material) {
  // Anything that is not an object becomes an empty one, so render can look up keys and fall back
  // to its default texts.
  material_ = material.is_object() ? material : Value::object();
  render();
}

// A locked source explains itself with its unlock text, then its acquisition state, then a fixed
// phrase. An open one is worded by its route, and an unlisted route gets the general wording.
std::string ConstructionMaterialPopup::source_button_text(const Value& s) {
  if (!navigable(s)) {
    std::string t = R::text(s, "unlock_text");
    if (t.empty()) t = R::text(s, "acquisition_state_text");
    return t.empty() ? "暂不可用" : t;
  }
  const std::string route = route_of(s);
  if (route == "village_home") return "前往今日劳作";
  if (route == "wasteland_map") return "前往地图探索";
  if (route == "squad_formation") return "前往远征";
  if (route == "general_store") return "前往百货铺";
  if (route == "inventory") return "前往仓库";
  if (route == "workshop") return "前往工坊";
  return "前往";
}

bool ConstructionMaterialPopup::is_source_locked(const std::string& id) const {
  auto it = buttons_.find(id);
  // An id with no button counts as locked, so callers need not check that the source exists.
  return it == buttons_.end() || it->second->disabled();
}

void ConstructionMaterialPopup::activate_source(const std::string& id) {
  auto it = buttons_.find(id);
  if (it == buttons_.end() || it->second->disabled()) return;
  // Emitting the button's own signal runs the handler connected in render, so this path cannot
  // differ from a tap.
  it->second->pressed.emit();
}

void ConstructionMaterialPopup::press(const Value& s) {
  const std::string route = route_of(s);
  // Without a route nothing is emitted, closed included, so the popup is not dismissed with
  // nowhere to go.
  if (route.empty()) return;
  Value params = R::copy_dict(s, "params");
  // The source's focus_id wins over its source_id, and either replaces a focus_id already in
  // params. If both are empty, the one in params stays.
  std::string focus = R::text(s, "focus_id");
  if (focus.empty()) focus = R::text(s, "source_id");
  if (!focus.empty()) params["focus_id"] = focus;
  if (route == "village_home") params["open_local_gathering"] = true;
  if (route == "general_store") params["active_tab"] = "material";
  // The route and params are complete before closed goes out, so a listener that reacts to closing
  // cannot change what is requested next.
  closed.emit();
  route_requested.emit(route, params);
}

void ConstructionMaterialPopup::render() {
  gfx::VBoxContainer* c = content();
  VillageArt::clear(c);
  // These point at buttons of the content just cleared; keeping them would leave lookups and the
  // guide on old rows.
  buttons_.clear();
  first_open_ = first_enabled_ = nullptr;
  const Value& m = material_;
  // The view names the item from the catalogue.
  std::string name = first_text(m, "name", "label");
  if (name.empty()) name = "这项材料";
  // Held is read from current, else stock; needed from required, else need. The first key present
  // is used, even when its count is 0.
  const int64_t held =
      VillageBuildViewModel::count_of(m.contains("current") ? m["current"] : value_ref(m, "stock"));
  const int64_t need =
      VillageBuildViewModel::count_of(m.contains("required") ? m["required"] : value_ref(m, "need"));
  // Needing 5 and holding 2 gives 3; needing 5 and holding 8 gives 0 rather than -3.
  const int64_t shortage = std::max<int64_t>(0, need - held);
  set_title("缺少" + name);

  gfx::Label* line =
      KitText::add(c, TextRole::Body,
                   fmt("制作【%s】尚缺 %d 份%s", R::text(m, "recipe_name", "当前工事"), shortage, name),
                   "NeedLine")
          ->sized(30)
          ->wrapping();
  line->set_h_align(gfx::HAlign::Center);

  auto* summary = c->add_child(std::make_unique<gfx::PanelContainer>("Summary"));
  summary->set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_BUILD_PAGE_SUMMARY, 14));
  auto* srow = summary->add_child(std::make_unique<gfx::HBoxContainer>("SummaryRow"));
  srow->set_separation(14);
  VillageArt::picture(srow, "MaterialIcon", R::text(m, "icon"), name, 112, UIStyle::COLOR_OLD_WOOD);
  auto* scol = srow->add_child(std::make_unique<gfx::VBoxContainer>("SummaryTexts"));
  scol->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  KitText::add(scol, TextRole::Body, name, "MaterialName")
      ->sized(38)
      ->set_font_role(UIStyle::serif_bold_font());
  KitText::add(scol, TextRole::Body, R::text(m, "source", "来源有限，需另行筹措。"), "MaterialSource")
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  KitText::add(scol, TextRole::Body, fmt("需要 %d　当前 %d　还差 %d", need, held, shortage), "MaterialCounts")
      ->sized(30)
      ->tinted(UIStyle::COLOR_STAMP_RED)
      ->wrapping();

  KitText::add(c, TextRole::Body, "获取途径", "SourcesHeading")->sized(32)->set_h_align(gfx::HAlign::Center);
  bool any = false;
  for (const Value& s : R::list(m, "sources")) {
    // Skipped entries do not set any, so a list made up only of malformed entries still ends in
    // the NoSources line.
    if (!s.is_object()) continue;
    any = true;
    auto* row = c->add_child(std::make_unique<gfx::PanelContainer>("SourceRow"));
    row->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER, 10));
    row->set_custom_minimum_size({0, 132});
    auto* h = row->add_child(std::make_unique<gfx::HBoxContainer>("SourceLine"));
    h->set_separation(12);
    const std::string route = route_of(s);
    const std::string title = R::text(s, "title", "获取途径");
    // The material's own icon stands for a source unless its route is the shop or the map, which
    // have their own pictures.
    std::string art = R::text(m, "icon");
    if (route == "general_store") art = std::string(VillageBuildViewModel::ART_DIR) + "decor/crate_tools.png";
    if (route == "wasteland_map") art = std::string(VillageBuildViewModel::ART_DIR) + "decor/stone_pile.png";
    VillageArt::picture(h, "SourceArt", art,
                        route == "general_store"   ? "铺"
                        : route == "wasteland_map" ? "野"
                                                   : title,
                        78, UIStyle::COLOR_MUD_WALL)
        ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* texts = h->add_child(std::make_unique<gfx::VBoxContainer>("SourceTexts"));
    texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // A long shop title wraps: on a narrow phone it would push the button past the card's side.
    KitText::add(texts, TextRole::Body, title, "SourceTitle")
        ->sized(31)
        ->wrapping()
        ->set_font_role(UIStyle::serif_bold_font());
    // blocked_body is used only when the description key is absent. An empty result adds no label,
    // so the row keeps no blank line.
    const std::string desc = first_text(s, "description", "blocked_body");
    if (!desc.empty())
      KitText::add(texts, TextRole::Body, desc, "SourceDescription")
          ->tinted(UIStyle::COLOR_MUD_WALL)
          ->wrapping();
    const std::string third = first_text(s, "yield_text", "acquisition_state_text");
    if (!third.empty())
      KitText::add(texts, TextRole::Body, third, "SourceYield")->tinted(UIStyle::COLOR_OLD_WOOD)->wrapping();
    const bool enabled = navigable(s);
    const std::string text = source_button_text(s);
    gfx::Button* b = VillageArt::button(h, "SourceButton", text, enabled ? "yellow" : "dark", {194, 72});
    b->set_tooltip_text(text);
    b->set_disabled(!enabled);
    b->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    // The handler runs long after this iteration ends, so it captures its own Value instead of a
    // reference to the loop variable.
    const Value copy = s;
    b->pressed.connect(this, [this, copy] { press(copy); });
    // Sources sharing a source_id share one entry: the last button is the one found by id, and
    // get_source_action_count counts distinct ids, not rows.
    buttons_[R::text(s, "source_id")] = b;
    // Both pointers keep the first match in list order. If A is enabled but its acquisition_state
    // is something else, and B is enabled and "available", first_enabled_ is A and first_open_ is
    // B, so the guide picks B. A missing state counts as available.
    if (enabled && first_enabled_ == nullptr) first_enabled_ = b;
    if (enabled && first_open_ == nullptr && R::text(s, "acquisition_state", "available") == "available")
      first_open_ = b;
  }
  if (!any)
    KitText::add(c, TextRole::Body, "尚未查到可执行来源，请先推进相关剧情或开放材料商。", "NoSources")
        ->tinted(UIStyle::COLOR_STAMP_RED)
        ->wrapping();
  KitText::add(c, TextRole::Body, "这里只指路，不会直接把物资写进仓。", "GuideHint")
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->set_h_align(gfx::HAlign::Center);
  // Runs at the end of every render, not just the first, once all rows are in place.
  layout_card(760, 560, 1770, 190);
  play_entrance();
}

}  // namespace tv::ui
