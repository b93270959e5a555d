/*
 * Builds one banner out of fixed nodes in the constructor and afterwards only refills, shows and
 * hides them; the checklist rows alone are made anew on each showing. The objective path stores
 * its view in data_, fills the labels, picture and button from it and ends in show_banner(). The
 * notices go through show_notice(), which swaps the texts, empties the checklist and hides the
 * button. A press on the button reads data_ again in on_cta(), so what it reports is the last
 * objective stored.
 */
#include "ui/components/world_hub/ObjectiveBanner.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

}  // namespace

// LeftColumn expands while RightColumn does not, so the texts get the width that the picture and
// the button leave over.
ObjectiveBanner::ObjectiveBanner() : gfx::PanelContainer("ObjectiveBanner") {
  set_style(UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH));
  set_custom_minimum_size({0, MIN_HEIGHT});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* row = make_child<gfx::HBoxContainer>("BannerRow");
  row->set_separation(16);
  auto* left = row->make_child<gfx::VBoxContainer>("LeftColumn");
  left->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  left->set_separation(8);
  auto* header = left->make_child<gfx::HBoxContainer>("HeaderRow");
  header->set_separation(12);
  auto* badge_panel = header->make_child<gfx::PanelContainer>("BadgePanel");
  badge_panel->set_style(
      PaperPanel::board({.fill = UIStyle::COLOR_STAMP_RED, .radius = 6, .margin_x = 12, .margin_y = 4}));
  badge_panel->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  badge_ =
      KitText::add(badge_panel, TextRole::Tag, "", "BadgeLabel")->sized(22)->tinted(UIStyle::COLOR_WHITE);
  title_ = KitText::add(header, TextRole::Title, "", "TitleLabel")->sized(34);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_autowrap(true);
  description_ = KitText::add(left, TextRole::Body, "", "DescriptionLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  description_->set_autowrap(true);
  checklist_ = left->make_child<gfx::VBoxContainer>("Checklist");
  checklist_->set_separation(4);
  auto* right = row->make_child<gfx::VBoxContainer>("RightColumn");
  right->set_alignment(gfx::BoxAlignment::Center);
  right->set_separation(8);
  side_ = right->make_child<gfx::TextureRect>(nullptr, "SideImage");
  side_->set_custom_minimum_size({120, 120});
  side_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  side_->hide();
  cta_ = right->make_child<gfx::Button>("", "ObjectiveCtaButton");
  cta_->set_theme_type_variation("PrimaryButton");
  ButtonLook::kind("primary").apply(cta_);
  cta_->set_font(UIStyle::sans_bold_font(), 26);
  cta_->hide();
  cta_->pressed.connect(this, [this] { on_cta(); });
  hide();
  set_modulate(UIStyle::COLOR_FADED);
}

void ObjectiveBanner::show_active_objective(const Value& data) {
  // Anything but an object is stored as an empty object, so the reads below fall to their defaults
  // and on_cta() has an object to read later.
  data_ = data.is_object() ? data : Value::object();
  badge_->set_text(R::text(data_, "type_label", "当前急务"));
  title_->set_text(R::text(data_, "title"));
  const std::string description = R::text(data_, "description");
  description_->set_text(description);
  description_->set_visible(!description.empty());
  set_checklist(R::list(data_, "checklist"));
  const std::string cta = R::text(data_, "cta_text");
  // The arrow is joined only to a real text: "Go" becomes "Go →", while an empty text stays empty
  // and hides the button.
  cta_->set_text(cta.empty() ? std::string() : cta + " →");
  cta_->set_visible(!cta.empty());
  const std::string side = R::text(data_, "side_image");
  // A missing path and a picture that fails to load both end as a null texture, which clears the
  // previous objective's picture and hides the node.
  gfx::TextureRef picture = side.empty() ? nullptr : UIStyle::load_texture(side);
  side_->set_texture(picture);
  side_->set_visible(picture != nullptr);
  show_banner();
}

void ObjectiveBanner::show_completed(const Value& data) {
  show_notice("已完成", R::text(data, "title"), "当前任务已达成，目标已实现。");
}

void ObjectiveBanner::show_blocked(const Value& blocked_info) {
  show_notice("当务之急", R::text(blocked_info, "title", "还缺关键条件"), R::text(blocked_info, "body"));
}

void ObjectiveBanner::show_advance_available() {
  show_notice("剧情提示", "剧情可以推进了", "点击故事卡片继续");
}

void ObjectiveBanner::show_notice(const std::string& badge, const std::string& title,
                                  const std::string& description) {
  badge_->set_text(badge);
  title_->set_text(title);
  description_->set_text(description);
  description_->set_visible(!description.empty());
  cta_->hide();
  // An empty array removes the rows of the objective shown before and hides the list.
  set_checklist(Value::array());
  show_banner();
}

void ObjectiveBanner::set_checklist(const Value& entries) {
  for (Node* child : checklist_->get_children()) {
    // The removed row is kept alive by the deferred call's capture and freed once that call is
    // done, not in the middle of the current one. The pointer is shared so that the lambda can be
    // copied.
    std::shared_ptr<Node> held = checklist_->remove_child(child);
    call_deferred([held] {});
  }
  for (const Value& entry : entries.is_array() ? entries : Value::array()) {
    if (!entry.is_object()) continue;
    auto* row = checklist_->make_child<gfx::HBoxContainer>("ChecklistRow");
    const std::string name = R::text(entry, "name", R::text(entry, "text", "完成目标"));
    const bool completed = R::flag(entry, "completed");
    // The count defaults follow the completed flag, and a target below 1 is raised to 1. So
    // {completed: true} reads "1/1" in green, {current: 3, target: 5} reads "3/5" in ink, and a
    // target of 0 with no progress reads "0/1". A completed entry is green even at "2/5".
    const int64_t current = R::whole(entry, "current", completed ? 1 : 0);
    const int64_t target = std::max<int64_t>(1, R::whole(entry, "target", 1));
    auto* n = KitText::add(row, TextRole::Body, "", "ChecklistName")->sized(24);
    n->set_text("  " + name);
    n->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* p = KitText::add(row, TextRole::Tag, "", "ChecklistProgress")
                  ->sized(24)
                  ->tinted(completed || current >= target ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_INK);
    p->set_text(fmt("%d/%d", current, target));
  }
  // Entries that are not objects made no row, so a list holding nothing else hides the checklist
  // just as an empty one does.
  checklist_->set_visible(checklist_->get_child_count() > 0);
}

void ObjectiveBanner::show_banner() {
  show();
  set_modulate(UIStyle::COLOR_NO_TINT);
}

void ObjectiveBanner::hide_banner() {
  hide();
  set_modulate(UIStyle::COLOR_FADED);
}

void ObjectiveBanner::on_cta() {
  // target_action_id is preferred, with action_id as its fallback; the parameters go out through
  // copy_dict, apart from data_.
  const std::string action = R::text(data_, "target_action_id", R::text(data_, "action_id"));
  cta_pressed.emit(R::text(data_, "target_route"), action, R::text(data_, "focus_id"),
                   R::copy_dict(data_, "params"));
}

}  // namespace tv::ui
