/*
 * Holds the texts, colours and sizes of the page together with the helpers that build its buttons,
 * panels and portraits, play its two scale animations and turn task tags into words. Each builder
 * makes its node, hands it over to the parent and returns a plain pointer for further set-up, so
 * the parent must exist. Colours and fonts come from UIStyle, which keeps the page's nodes in one
 * look. The functions are inline because more than one source file includes them.
 */
#pragma once
// What the formation page's two source files share: its texts, its rows and the
// small builders of its buttons, panels and portraits.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GestureArea.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/squad/SquadFormationViewModel.h"

namespace tv::ui::formation_page {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;

// ============================================================================
// Texts
// ============================================================================

constexpr const char* TITLE = "行伍编队";
constexpr const char* SUBTITLE = "点人入位、择阵补给，再出院门";
constexpr const char* NO_CENTER_TITLE = "队伍未接账";
constexpr const char* NO_CENTER_BODY = "沈家的队伍册还没摊开，暂不能调派人手。";
// Fallbacks for a result that brings no title or body; close_popup() also puts them back, so a
// closed popup does not keep its last message.
constexpr const char* POPUP_DEFAULT_TITLE = "队伍回报";
constexpr const char* POPUP_DEFAULT_TEXT = "队伍册已经更新。";
constexpr const char* POPUP_CLOSE = "收起账页";
constexpr const char* NO_ROUTE_TITLE = "路线尚未开放";
constexpr const char* NO_ROUTE_BODY = "眼下没有另一条可走的远征路线，先推进日程或主线再来查看。";
constexpr const char* HELP_TITLE = "阵法系统说明";
constexpr const char* HELP_TEXT = "不同阵法提供不同属性加成，并存在克制关系。任务推荐的阵法会标★。";
constexpr const char* HELP_TIPS =
    "1. 新手建议：默认用鱼鳞阵，攻守均衡最稳。\n2. 进阶玩法：观察任务标签，选克制阵法胜率更高。\n3. "
    "职业协同：雁行阵配斥候、锋矢阵配护卫，额外加成。\n4. "
    "实战案例：狩猎野兽用锋矢阵、探索废墟用雁行阵、常规采集用鱼鳞阵。";
constexpr const char* NOT_SELECTED = "尚未点选";

// Index 0 is the front, 1 the middle and 2 the back. The two colour tables below use the same
// index, so a change of order must be made in all three.
constexpr const char* ROW_NAMES[] = {"前阵", "中阵", "后阵"};
constexpr Color ROW_COLORS[] = {UIStyle::COLOR_FORMATION_FRONT, UIStyle::COLOR_FORMATION_MIDDLE,
                                UIStyle::COLOR_FORMATION_BACK};
constexpr Color ROW_TITLE_COLORS[] = {UIStyle::COLOR_FORMATION_FRONT, UIStyle::COLOR_FORMATION_MIDDLE_TITLE,
                                      UIStyle::COLOR_FORMATION_BACK_TITLE};
// Also the order of the formation buttons: populate_formations() walks this list, so an id that is
// not in it gets no button.
constexpr const char* KNOWN_FORMATIONS[] = {"feng_shi", "yu_lin", "yan_xing"};

// The end of the scroll area, the dock's top edge, the feedback strip and the banner's lower limit
// are all measured from this and move together.
constexpr float DOCK_HEIGHT = 150.f;
// Three of these with gaps of 14 take 3 × 232 + 2 × 14 = 724, more than the 688 that a 720 page
// leaves between side margins of 16. The narrow width needs 3 × 176 + 28 = 556.
constexpr float SLOT_W = 232.f, SLOT_H = 248.f;
// Three slots across a 720 phone's page.
constexpr float SLOT_W_NARROW = 176.f;

// ============================================================================
// Small builders
// ============================================================================

inline gfx::Button* button(gfx::Control* parent, const std::string& text, const char* name,
                           std::string_view kind = "secondary", int size = UIStyle::FONT_BUTTON) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_font(UIStyle::sans_bold_font(), UIStyle::readable_font_size(size));
  BaseFontSize::set(b, UIStyle::readable_font_size(size));
  // Pressing swaps the two looks: a primary button shows the secondary style while held, and any
  // other kind shows the primary one.
  ButtonLook::kind(kind)
      .pressed(UIStyle::button_style(kind == "primary" ? "secondary" : "primary"))
      .disabled(UIStyle::button_style("disabled"))
      .text(kind == "primary" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
      .disabled_text(UIStyle::COLOR_DISABLED)
      .apply(b);
  b->set_meta("ui_sound", "silent");  // the page plays its own sounds
  return b;
}

inline gfx::PanelContainer* panel(gfx::Control* parent, const char* name, gfx::StyleBoxFlat style) {
  auto* p = parent->add_child(std::make_unique<gfx::PanelContainer>(name));
  p->set_style(std::move(style));
  return p;
}

// Walks the subtree as it is now, so it must run after the children are added; a child added later
// keeps its own filter.
inline void ignore_pointer(gfx::Control* c) {
  c->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (Node* n : c->get_children())
    if (auto* child = dynamic_cast<gfx::Control*>(n)) ignore_pointer(child);
}

// Empties a container before it is filled again; null is accepted and does nothing.
inline void clear(gfx::Control* c) {
  if (c == nullptr) return;
  for (Node* n : c->get_children()) c->remove_child(n);
}

// An empty name gives "?", so the disc is not left blank. A plain substr(0, 1) would take one byte
// and break a UTF-8 character.
inline std::string first_char(const std::string& text) {
  return text.empty() ? std::string("?") : text_left(text, 1);
}

// A portrait, else the kit's drawing (`key`: a member's bust; else what the path names), else a disc with
// the name's first character.
inline gfx::Control* portrait(gfx::Control* parent, const std::string& path, const std::string& name,
                              float size, const std::string& key = "") {
  // An empty path does not reach the loader, and a texture that does not load falls through to the
  // drawing. All three results are named Portrait and ask for size × size, so the caller's layout
  // does not depend on which one it gets.
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path)) {
    auto* t = parent->add_child(std::make_unique<gfx::TextureRect>(tex, "Portrait"));
    t->set_expand(true);
    t->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
    t->set_custom_minimum_size({size, size});
    return t;
  }
  if (const std::string drawn = key.empty() ? StandInIcons::key_for_picture(path) : key; !drawn.empty()) {
    auto* icon = parent->add_child(std::make_unique<StandInIcon>(drawn, "Portrait"));
    icon->set_custom_minimum_size({size, size});
    return icon;
  }
  auto* disc = parent->add_child(std::make_unique<GlyphDisc>(first_char(name), "Portrait"));
  // The glyph takes 45 % of the disc, rounded down: a size of 56 gives a font of 25.
  disc->set_font(UIStyle::brush_title_font(), static_cast<int>(size * 0.45f));
  disc->set_disc_color(UIStyle::COLOR_MUD_WALL);
  disc->set_color(UIStyle::COLOR_CARD_PAPER);
  disc->set_custom_minimum_size({size, size});
  return disc;
}

// A slot taking its new member: up to 104 % and back with an overshoot.
inline void contact_bounce(gfx::Control* c) {
  if (c == nullptr) return;
  // Scaling works around the pivot, so it is put at the centre; this needs the size from a
  // finished layout.
  c->set_pivot_offset(c->size() * 0.5f);
  auto tween = c->create_tween();
  tween->tween_property(c, gfx::ControlProperty::Scale, Vec2{1.04f, 1.04f}, 0.1);
  tween->tween_property(c, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.16)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
}

// A pressed action: in, out and settled; `done` runs when it has settled.
inline void press_feedback(gfx::Control* c, std::function<void()> done = {}) {
  // Unlike contact_bounce(), this needs a control that is not null. The three steps follow one
  // another and take 0.08 + 0.1 + 0.16 = 0.34 in all.
  c->set_pivot_offset(c->size() * 0.5f);
  auto tween = c->create_tween();
  tween->tween_property(c, gfx::ControlProperty::Scale, Vec2{0.97f, 0.97f}, 0.08);
  tween->tween_property(c, gfx::ControlProperty::Scale, Vec2{1.02f, 1.02f}, 0.1);
  tween->tween_property(c, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.16)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  // Queued last, so it runs once the scale is back at 1. An empty function is left out, as calling
  // one would throw.
  if (done) tween->tween_callback(std::move(done));
}

// A tag missing from the table is returned as it came, so it shows as its raw id until it gets an
// entry.
inline std::string tag_label(const std::string& tag) {
  static const std::vector<std::pair<std::string, std::string>> table{{"hard_fight", "硬战"},
                                                                      {"high_risk", "高风险"},
                                                                      {"ambush", "埋伏"},
                                                                      {"stealth", "潜行"},
                                                                      {"unknown", "未知地域"},
                                                                      // The tags our own tasks carry.
                                                                      {"beast", "野兽"},
                                                                      {"scout", "探路"},
                                                                      {"bandit", "匪患"},
                                                                      {"ruin", "废墟"}};
  for (const auto& [k, v] : table)
    if (k == tag) return v;
  return tag;
}

// Entries that are not strings are left out: ["ambush", 5, "fog"] gives 埋伏、fog.
inline std::string tag_list(const Value& tags) {
  std::vector<std::string> parts;
  for (const Value& t : tags)
    if (t.is_string()) parts.push_back(tag_label(t.get<std::string>()));
  return join(parts, "、");
}

}  // namespace tv::ui::formation_page
