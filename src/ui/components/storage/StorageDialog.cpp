/*
 * Builds a hidden popup once and refills it with each open. open puts the words, seal and actions
 * into the existing widgets, sets the card's width from the room there is, and fades in only when
 * the dialog was hidden. A chosen action is passed on by signal and leaves the dialog showing
 * until the host closes it. Visibility doubles as the open state, which the back key and dismiss
 * both read.
 */
#include "ui/components/storage/StorageDialog.h"

#include <algorithm>

#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

constexpr const char* EMPHASIS_COLOR = "#B5312F";

// The seal stamp's character and colour by seal type.
std::pair<const char*, gfx::Color> seal_of(const std::string& type) {
  if (type == "info") return {"记", UIStyle::COLOR_MUD_WALL};
  if (type == "danger") return {"危", UIStyle::COLOR_FAMINE_RED};
  // A card without a seal type counts as urgent, while a type not named here falls through to the
  // green seal.
  if (type.empty() || type == "urgent") return {"急", UIStyle::COLOR_STAMP_RED};
  return {"成", UIStyle::COLOR_LIFE_GREEN};
}

}  // namespace

StorageDialog::StorageDialog(std::string name, const std::string& card_name, const std::string& list_name)
    : PopupShell(std::move(name), UIStyle::COLOR_STORAGE_DIALOG_DIM) {
  set_z_index(40);
  set_dim_dismisses(true);
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  // The centring container covers the whole dialog, so it lets presses through to the backdrop;
  // the card itself stops them, and a press on its text does not dismiss.
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_ = center->make_child<gfx::PanelContainer>(card_name);
  card_->set_style(PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0), 40, 36));
  card_->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* column = card_->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(22);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  head->set_separation(16);
  title_ = head->make_child<gfx::Label>("", "Title");
  title_->set_font(UIStyle::brush_title_font(), 52);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_autowrap(true);
  seal_ = head->make_child<GlyphDisc>("", "Seal");
  seal_->set_square(true);
  seal_->set_custom_minimum_size({76, 76});
  seal_->set_font(UIStyle::brush_title_font(), 44);
  seal_->set_color(UIStyle::COLOR_CARD_PAPER);
  body_ = column->make_child<gfx::RichTextLabel>("", "Body");
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_autowrap(true);
  body_->set_line_spacing(8);
  actions_ = column->add_child(std::make_unique<ActionChoiceList>());
  actions_->set_name(list_name);
  actions_->action_selected.connect(this, [this](const Value& action) { action_selected.emit(action); });
  hide();
}

// Marks the first place where each word stands and leaves later ones plain: "dry 3 days, 3 left"
// with "3" becomes "dry [color=#B5312F]3[/color] days, 3 left". Words not found are passed over,
// and an emphasis that is not an array leaves the body as it is.
std::string StorageDialog::marked_body(const std::string& body, const Value& emphasis) {
  std::string out = body;
  if (!emphasis.is_array()) return out;
  for (const Value& word : emphasis) {
    const std::string w = as_string(word);
    // An empty word would be found at position 0 and put an empty pair of tags before the body.
    if (w.empty()) continue;
    const size_t at = out.find(w);
    if (at == std::string::npos) continue;
    out.replace(at, w.size(), std::string("[color=") + EMPHASIS_COLOR + "]" + w + "[/color]");
  }
  return out;
}

void StorageDialog::open(const Value& card) {
  title_->set_text(get_string(card, "title"));
  const auto [glyph, color] = seal_of(get_string(card, "seal_type"));
  seal_->set_text(glyph);
  seal_->set_disc_color(color);
  body_->set_max_lines(int(get_int(card, "max_visible_lines", 8)));
  body_->set_text(marked_body(get_string(card, "body"), value_ref(card, "emphasis")));
  actions_->setup(get_array(card, "actions"));
  // The popups' width, narrowed to stand inside a smaller phone.
  const gfx::Viewport* vp = viewport();
  // Without a viewport the design page size serves as the screen.
  const gfx::Vec2 screen = vp != nullptr ? vp->viewport_size()
                                         : gfx::Vec2{float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
  // Shown inside its page, which a phone's safe area makes narrower than the screen.
  const gfx::Vec2 room = size().x > 0 ? gfx::Vec2{std::min(size().x, screen.x), screen.y} : screen;
  // The helper gives half a popup's size, so its x is doubled. A page 360 wide on a 390 screen is
  // measured as 360. Only the width gets a floor; the height is left to the content.
  const float width = 2 * UIStyle::centered_popup_half_size(room).x;
  card_->set_custom_minimum_size({width, 0});
  // Read before show(), which would make it true. Opening an open dialog then swaps the card
  // without a second fade.
  const bool was_open = is_visible();
  show();
  if (!was_open) {
    // Made transparent in the same call as show(), so the card does not flash at full strength
    // before the tween starts.
    set_modulate({1, 1, 1, 0});
    create_tween()->tween_property(this, gfx::ControlProperty::Alpha, 1.f, UIStyle::MOTION_CARD_IN);
  }
}

void StorageDialog::close() { hide(); }

void StorageDialog::dismiss() {
  // A dismiss while hidden makes no sound and reports nothing.
  if (!is_open()) return;
  if (auto* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("dismiss");
  // Closed before the base class runs, so whoever hears its report finds is_open() false and may
  // open the dialog again.
  close();
  PopupShell::dismiss();
}

}  // namespace tv::ui
