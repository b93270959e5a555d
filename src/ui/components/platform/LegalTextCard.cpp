/*
 * Lays out a title area, a scrolling body and a footer once, and refills all three from the stored
 * view on each call of apply_view. The three containers live as long as the card, while the labels
 * and the button inside them are replaced, so no pointer to those may be kept across a rebuild. A
 * press of the rebuilt button leaves the card as close_requested.
 */
#include "ui/components/platform/LegalTextCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {
namespace {

// Takes the first child each time and asks for the count again, because the list shrinks with each
// removal.
void clear_children(gfx::Control* area) {
  while (area->get_child_count() > 0) area->remove_child(area->get_child(0));
}

}  // namespace

LegalTextCard::LegalTextCard() : KitWidget("LegalTextCard") {
  auto* column = make_child<gfx::VBoxContainer>("Column");
  column->set_separation(24);
  title_area_ = column->make_child<gfx::VBoxContainer>("TitleArea");
  title_area_->set_separation(8);
  body_area_ = column->make_child<gfx::ScrollContainer>("BodyScroll");
  // Only the body expands, so title and footer keep their heights and long text scrolls between
  // them.
  body_area_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  body_area_->set_horizontal_enabled(false);
  footer_ = column->make_child<gfx::VBoxContainer>("Footer");
}

// Called from this destructor's body, while close_requested and the other members still exist;
// they are destroyed once the body ends.
LegalTextCard::~LegalTextCard() { end_lifetime(); }

void LegalTextCard::_on_ready() {
  surface_kind = "flat";
  border_color = UIStyle::COLOR_MUD_WALL;
  fill_color = UIStyle::COLOR_CARD_PAPER;
  content_margin = 40;
  // Comes after the fields above, so that the style is applied with their values.
  apply_base_style();
}

void LegalTextCard::apply_view(const Value& data) {
  // A view that is not an object becomes an empty one, and rebuild then shows the default title
  // and source.
  data_ = data.is_object() ? data : Value::object();
  rebuild();
}

void LegalTextCard::rebuild() {
  for (gfx::Control* area : {static_cast<gfx::Control*>(title_area_), static_cast<gfx::Control*>(body_area_),
                             static_cast<gfx::Control*>(footer_)})
    clear_children(area);

  KitText::add(title_area_, TextRole::Title, get_string(data_, "title", DEFAULT_TITLE), "TitleLabel")
      ->aligned(gfx::HAlign::Center)
      ->wrapping();
  std::string source = get_string(data_, "source");
  // An empty source is treated like a missing one: both give "来源：本地文本".
  if (source.empty()) source = LOCAL_SOURCE;
  KitText::add(title_area_, TextRole::Caption, "来源：" + source, "SourceLabel")
      ->tinted(UIStyle::COLOR_CRACKED_EARTH)
      ->aligned(gfx::HAlign::Center)
      ->wrapping();

  // Plain text: the page is never interpreted as markup here.
  auto* body = body_area_->make_child<gfx::Label>(get_string(data_, "body"), "BodyLabel");
  body->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body->set_color(UIStyle::COLOR_INK);
  // With horizontal scrolling off, wrapping is what keeps long lines within reach.
  body->set_autowrap(true);
  body->set_h_size_flags(gfx::SIZE_EXPAND_FILL);

  auto made = ActionChoiceButton::instantiate();
  made->set_name("BackButton");
  // Ownership moves to the footer; back is only a borrowed pointer for the setup below.
  auto* back = footer_->add_child(std::move(made));
  back->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  back->setup(Value{{"icon_text", "回"},
                    {"title", "返回"},
                    {"description", "回到刚才的门禁页"},
                    {"cost", "关闭"},
                    {"type", "primary"}});
  // Connected on each rebuild because the button is new each time. The action's value is dropped,
  // as this button has a single meaning.
  back->action_selected.connect(this, [this](const Value&) { close_requested.emit(); });
}

}  // namespace tv::ui
