/*
 * Builds the card once in the constructor and refills it at each setup. setup keeps a copy of the
 * contract, writes the texts through title_for and profit_line, and the close button later emits
 * that copy. Closing changes nothing on the card itself; what follows is up to the listener.
 */
#include "ui/components/market/ContractCard.h"

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// Looks for the file before loading and gives null when it is absent. The constructor relies on
// that null to fall back to the parchment style and to hide the seal.
gfx::TextureRef packaged_texture(const char* path) {
  const std::string p = UIStyle::packaged_path(path);
  return files::exists(p) ? UIStyle::load_texture(p) : nullptr;
}

}  // namespace

ContractCard::ContractCard() : gfx::PanelContainer("ContractCard") {
  if (gfx::TextureRef bg = packaged_texture(BACKGROUND)) {
    gfx::StyleBoxTexture box;
    box.texture = bg;
    box.texture_margin = {30, 20, 30, 20};
    set_style(box);
  } else {
    set_style(UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_MARKET_CHART_PAPER));
  }
  auto* row = make_child<gfx::HBoxContainer>("Row");
  row->set_separation(16);
  auto* col = row->make_child<gfx::VBoxContainer>("Column");
  col->set_separation(8);
  col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_ = col->make_child<gfx::Label>("", "Title");
  title_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_SECTION_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  description_ = col->make_child<gfx::Label>("", "Description");
  description_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  description_->set_color(UIStyle::COLOR_OLD_WOOD);
  description_->set_autowrap(true);
  profit_ = col->make_child<gfx::Label>("", "Profit");
  profit_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
  seal_ = row->make_child<gfx::TextureRect>(packaged_texture(SEAL), "Seal");
  seal_->set_expand(true);
  seal_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  seal_->set_custom_minimum_size({96, 96});
  seal_->set_visible(seal_->texture() != nullptr);
  close_ = col->make_child<gfx::Button>("平仓", "CloseButton");
  close_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  ButtonLook::kind("primary").text(UIStyle::COLOR_CARD_PAPER).apply(close_);
  // `data_` is read at the press, not when connecting, so the latest setup's contract goes out;
  // before the first setup that is an empty object.
  close_->pressed.connect(this, [this] { contract_closed.emit(data_); });
}

ContractCard::~ContractCard() { end_lifetime(); }

// Both choices are two-way: an absent field counts as "wheat" or "buy", and any other value takes
// the second wording. An empty object reads "官仓小麦 · 多头契".
std::string ContractCard::title_for(const Value& data) {
  const std::string commodity = R::text(data, "commodity", "wheat") == "wheat" ? "官仓小麦" : "后山番薯";
  const std::string kind = R::text(data, "type", "buy") == "buy" ? "多头契" : "空头融券契";
  return commodity + " · " + kind;
}

std::string ContractCard::profit_line(const Value& data) {
  if (const std::string t = R::text(data, "profit_text"); !t.empty()) return t;
  // Zero counts as a gain, here and in the colour that setup picks.
  return R::whole(data, "profit") >= 0 ? "账面添了救命钱" : "账面像被刀割了一道";
}

void ContractCard::setup(const Value& data) {
  data_ = data.is_object() ? data : Value::object();
  title_->set_text(title_for(data_));
  const std::string desc = R::text(data_, "desc_text");
  description_->set_text(desc.empty() ? DEFAULT_DESCRIPTION : desc);
  profit_->set_text(profit_line(data_));
  // The colour follows the number even when `profit_text` supplied the words, so a text that tells
  // of a loss turns red only with a negative `profit`.
  profit_->set_color(R::whole(data_, "profit") >= 0 ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
}

}  // namespace tv::ui
