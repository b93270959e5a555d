#include "ui/components/explore/WastelandMapEventCard.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;

Color token_color(const Value& v) {
  const std::string name = v.is_string() ? v.get<std::string>() : std::string();
  if (name == "COLOR_LIFE_GREEN") return UIStyle::COLOR_LIFE_GREEN;
  if (name == "COLOR_FAMINE_RED") return UIStyle::COLOR_FAMINE_RED;
  if (name == "COLOR_CRACKED_EARTH") return UIStyle::COLOR_CRACKED_EARTH;
  return UIStyle::COLOR_INK;
}

}  // namespace

WastelandMapEventCard::WastelandMapEventCard() : PanelContainer("WastelandMapEventCard") {
  set_style(PaperPanel::reshaped(
      UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER_DARK), {.shadow_size = 7}));
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("CardVBox"));
  column->set_separation(10);
  title_ = KitText::add(column, TextRole::Tag, "", "TitleLabel")->sized(34)->wrapping();
  danger_ = KitText::add(column, TextRole::Tag, "", "DangerLabel")->wrapping();
  desc_ = KitText::add(column, TextRole::Body, "", "DescLabel")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  supplies_title_ = KitText::add(column, TextRole::Tag, "", "SuppliesTitle")->wrapping();
  supplies_title_->set_text("可寻物资");
  supplies_ = column->add_child(std::make_unique<gfx::HBoxContainer>("SuppliesBox"));
  supplies_->set_separation(8);
  event_panel_ = column->add_child(std::make_unique<gfx::PanelContainer>("EventPanel"));
  gfx::StyleBox inset = UIStyle::texture_stylebox(EVENT_PANEL_IMAGE, 16.f, 12.f);
  event_panel_->set_style(inset);
  auto* event = event_panel_->add_child(std::make_unique<gfx::VBoxContainer>("EventVBox"));
  event->set_separation(6);
  event_title_ =
      KitText::add(event, TextRole::Tag, "", "EventTitle")->tinted(UIStyle::COLOR_STAMP_RED)->wrapping();
  event_desc_ = KitText::add(event, TextRole::Body, "", "EventDesc")->wrapping();
  event_image_ = event->add_child(std::make_unique<gfx::TextureRect>(nullptr, "EventImage"));
  event_image_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  event_image_->set_custom_minimum_size({0, 160});
  event_image_->hide();
}

void WastelandMapEventCard::setup(const Value& data) {
  const std::string name = R::text(data, "name");
  title_->set_text(name.empty() ? std::string("行图目的地") : "探照：" + name);
  danger_->set_text(R::text(data, "danger_desc"));
  danger_->set_color(token_color(has(data, "danger_color") ? data["danger_color"] : Value()));
  desc_->set_text(R::text(data, "description"));

  for (tv::Node* child : supplies_->get_children()) {
    child->set_name("Leaving" + child->name());
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
  const Value& supplies = R::list(data, "supplies");
  supplies_title_->set_visible(!supplies.empty());
  supplies_->set_visible(!supplies.empty());
  int index = 0;
  for (const Value& s : supplies) {
    if (!s.is_object()) continue;
    auto* group =
        supplies_->add_child(std::make_unique<gfx::HBoxContainer>("Supply_" + std::to_string(index++)));
    group->set_separation(4);
    const std::string item = R::text(s, "name");
    gfx::TextureRef tex = R::text(s, "icon").empty() ? nullptr : UIStyle::load_texture(R::text(s, "icon"));
    if (tex) {
      auto* icon = group->add_child(std::make_unique<gfx::TextureRect>(tex, "Icon"));
      icon->set_custom_minimum_size({24, 24});
    } else {
      auto* icon = group->add_child(std::make_unique<GlyphDisc>(text_substr(item, 0, 1), "Icon"));
      icon->set_custom_minimum_size({32, 32});
      icon->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
      icon->set_disc_color(UIStyle::COLOR_MUD_WALL);
      icon->set_color(UIStyle::COLOR_CARD_PAPER);
    }
    gfx::Label* l = KitText::add(group, TextRole::Body, "", "Label")->sized(20)->wrapping();
    l->set_autowrap(false);
    l->set_text(fmt("%s (%s)", item, R::text(s, "amount")));
    group->add_child(std::make_unique<gfx::Control>("Spacer"))->set_custom_minimum_size({8, 0});
  }

  const std::string preview = R::text(data, "preview_image");
  const Value& event = R::section(data, "event");
  event_panel_->set_visible(!preview.empty() || !event.empty());
  if (has(event, "title"))
    event_title_->set_text(R::text(event, "title"));
  else
    event_title_->set_text(has(data, "scene_tagline") ? R::text(data, "scene_tagline")
                                                      : std::string("驻点见闻"));
  event_desc_->set_text(has(event, "desc") ? R::text(event, "desc") : R::text(data, "description"));
  // A preview that is not packaged hides the picture; it does not fall back to the card art.
  const std::string picture = preview.empty() ? R::text(event, "card_image") : preview;
  gfx::TextureRef tex = picture.empty() ? nullptr : UIStyle::load_texture(picture);
  event_image_->set_texture(tex);
  event_image_->set_visible(tex != nullptr);
}

}  // namespace tv::ui
