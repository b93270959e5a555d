/*
 * Builds its child controls once in the constructor and refills the same ones on each setup, which
 * reads the data, picks the stamp and then hands the fold state to set_folded. The fold toggle
 * goes through set_folded as well, so the line limit, the height and the toggle text change
 * together. Presses that reach the card itself are paired in _gui_input, where a short press and
 * release becomes one clicked signal. A font size change folds the card again, because its folded
 * height is computed from the font size.
 */
#include "ui/components/story/StoryTextCard.h"

#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

constexpr const char* BLANK_CARD = "assets/images/transparent/02_survival/050_blank_card.png";

// The seal each type stands for when its stamp picture is not packaged.
std::string seal_glyph(const std::string& seal_type) {
  // The cases match those of stamp_for_seal: an empty type counts as urgent and an unlisted one
  // takes the last glyph. Change both together, or the drawn seal and the picture will disagree.
  if (seal_type == "danger") return "危";
  if (seal_type == "info") return "讯";
  if (seal_type.empty() || seal_type == "urgent") return "急";
  return "毕";
}

}  // namespace

StoryTextCard::StoryTextCard() : gfx::PanelContainer("StoryTextCard") {
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_default_cursor_shape(gfx::CursorShape::PointingHand);
  auto* column = make_child<gfx::VBoxContainer>("VBox");
  column->set_separation(12);
  // The passive parts ignore the mouse so that a press on the text, the stamp or the prompt
  // reaches the card's own _gui_input. Only the toggle keeps its own handling.
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  head->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = head->make_child<gfx::Label>("", "TitleLabel");
  title_->set_unique_name_in_scene(true);
  title_->set_font(UIStyle::brush_subtitle_font(), 36);
  title_->set_color(UIStyle::COLOR_OLD_WOOD);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  stamp_ = head->make_child<gfx::TextureRect>(nullptr, "StampRect");
  stamp_->set_unique_name_in_scene(true);
  stamp_->set_custom_minimum_size({88, 88});
  stamp_->set_expand(true);
  stamp_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  stamp_->set_mouse_filter(gfx::MouseFilter::Ignore);
  stamp_stand_in_ = stamp_->make_child<GlyphDisc>("急", "SealStandIn");
  stamp_stand_in_->set_full_rect();
  stamp_stand_in_->set_square(true);
  stamp_stand_in_->set_disc_color(UIStyle::COLOR_STAMP_RED);
  stamp_stand_in_->set_font(UIStyle::brush_title_font(), 48);
  stamp_stand_in_->set_color(UIStyle::COLOR_CARD_PAPER);
  stamp_stand_in_->set_mouse_filter(gfx::MouseFilter::Ignore);
  body_ = column->make_child<gfx::RichTextLabel>("", "BodyLabel");
  body_->set_unique_name_in_scene(true);
  body_->set_font(UIStyle::serif_regular_font(), 28);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_autowrap(true);
  body_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* footer = column->make_child<gfx::HBoxContainer>("FooterRow");
  footer->set_mouse_filter(gfx::MouseFilter::Ignore);
  prompt_ = footer->make_child<gfx::Label>(PROMPT_TEXT, "ContinuePrompt");
  prompt_->set_font(UIStyle::sans_bold_font(), 28);
  prompt_->set_color(UIStyle::darkened(UIStyle::COLOR_STAMP_RED, 0.15f));
  prompt_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  prompt_->set_mouse_filter(gfx::MouseFilter::Ignore);
  toggle_ = footer->make_child<gfx::Button>(UNFOLD_TEXT, "FoldToggle");
  toggle_->set_font(UIStyle::sans_bold_font(), 28);
  ButtonLook::bare().text(UIStyle::COLOR_OLD_WOOD).hover_text(UIStyle::COLOR_STAMP_RED).apply(toggle_);
  toggle_->pressed.connect(this, [this] { set_folded(!folded_); });
  auto* spacer = footer->make_child<gfx::Control>("StampSpacer");
  spacer->set_custom_minimum_size({24, 0});
  spacer->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Runs setup with no keys, so the card starts folded at two lines with matching height, toggle
  // text and seal before a host supplies data.
  setup(Value::object());
}

StoryTextCard::~StoryTextCard() { end_lifetime(); }

std::string StoryTextCard::stamp_for_seal(const std::string& seal_type) {
  // Starts as the file for any type not named below; the three conditions exclude one another, so
  // at most one replaces it.
  const char* file = "005_seal_stamp_4.png";
  if (seal_type.empty() || seal_type == "urgent") file = "002_seal_stamp_1.png";
  if (seal_type == "danger") file = "003_seal_stamp_2.png";
  if (seal_type == "info") file = "004_seal_stamp_3.png";
  return std::string(STAMP_DIR) + file;
}

std::string StoryTextCard::with_emphasis(std::string text, const Value& emphasis) {
  if (!emphasis.is_array()) return text;
  // Each phrase is replaced in the result of the one before, so order matters: "ab" followed by
  // "b" leaves the tag of "b" nested inside that of "ab". Entries that are empty or not strings
  // are skipped.
  for (const Value& e : emphasis) {
    if (!e.is_string() || e.get<std::string>().empty()) continue;
    const std::string word = e.get<std::string>();
    text = replace_all(text, word, std::string("[color=") + EMPHASIS_COLOR + "]" + word + "[/color]");
  }
  return text;
}

void StoryTextCard::setup(const Value& data) {
  // The current values serve as defaults, so refilling the card without these keys keeps a fold
  // the reader chose.
  folded_ = ViewReads::flag(data, "folded", folded_);
  max_lines_ = int(ViewReads::whole(data, "max_visible_lines", max_lines_));
  title_->set_text(ViewReads::text(data, "title", ""));
  title_->show();
  // A "text" key wins even when its value is empty; "body" is read only when "text" is absent.
  const std::string text =
      has(data, "text") ? ViewReads::text(data, "text", "") : ViewReads::text(data, "body", "");
  body_->set_text(with_emphasis(text, value_ref(data, "emphasis")));
  const std::string seal = ViewReads::text(data, "seal_type", "");
  stamp_path_ = stamp_for_seal(seal);
  // A missing picture leaves the stamp's previous picture; without any, a drawn seal.
  if (gfx::TextureRef tex = UIStyle::load_texture(stamp_path_)) stamp_->set_texture(tex);
  stamp_stand_in_->set_text(seal_glyph(seal));
  stamp_stand_in_->set_visible(stamp_->texture() == nullptr);
  stamp_->show();
  // Applied even when the fold state is unchanged, since max_lines_ may have changed above.
  set_folded(folded_);
  prompt_->set_visible(ViewReads::flag(data, "show_continue_prompt", true));
  toggle_->set_visible(ViewReads::flag(data, "show_fold_toggle", true));
}

float StoryTextCard::folded_body_height() const {
  if (body_ == nullptr) return 40.f * float(max_lines_);
  // One line is rounded up before multiplying: at font size 28 with 2 lines, 33.6 becomes 34 and
  // the height is 68.
  return std::ceil(1.2f * float(body_->font_size())) * float(max_lines_);
}

void StoryTextCard::set_folded(bool folded) {
  folded_ = folded;
  if (folded) {
    body_->set_max_lines(max_lines_);
    body_->set_clip_contents(true);
    body_->set_custom_minimum_size({0, folded_body_height()});
    // The toggle names what the next press does, not the present state.
    toggle_->set_text(UNFOLD_TEXT);
  } else {
    body_->set_max_lines(0);
    body_->set_clip_contents(false);
    body_->set_custom_minimum_size({0, 0});
    toggle_->set_text(FOLD_TEXT);
  }
}

void StoryTextCard::_enter_tree() {
  set_style(PaperPanel::picture_or(
      BLANK_CARD, 24, 24, 28, PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 28)));
  if (auto* fonts = dynamic_cast<FontScaleServiceNode*>(
          get_tree() != nullptr ? get_tree()->root()->find_child(FontScaleServiceNode::NODE_NAME, true)
                                : nullptr)) {
    // An unfolded body has no fixed height, so only a folded one is recomputed. The work is
    // deferred, and the card may be gone by then, so the lifetime token is tested before any
    // member is read.
    fonts->font_size_changed.connect(this, [this](const std::string&, double) {
      get_tree()->call_deferred([life = lifetime(), this] {
        if (!life.expired() && folded_) set_folded(true);
      });
    });
  }
}

// Forgets a press made before leaving, so that it cannot pair with a release after the card enters
// a tree again.
void StoryTextCard::_exit_tree() { tap_pending_ = false; }

void StoryTextCard::_gui_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    tap_pending_ = true;
    tap_start_ = e.position;
    return;
  }
  if (!e.is_pointer_release() || !tap_pending_) return;
  // Cleared before the distance test, so a drag uses up its press too.
  tap_pending_ = false;
  const gfx::Vec2 d = e.position - tap_start_;
  // A distance equal to the threshold still counts as a tap. A longer one returns before
  // accept_event, leaving the release to the parents.
  if (std::sqrt(d.x * d.x + d.y * d.y) > gfx::kDragThreshold) return;
  accept_event();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("page_turn");
  clicked.emit();
}

}  // namespace tv::ui
