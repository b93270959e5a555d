/*
 * Shows a legal text in a scrolling panel over a dark backdrop. The constructor builds the labels
 * empty; setup_legal() then sets the title and picks the body, either the text
 * packaged_page_text() extracts from a packaged page or one of two notices. The close button only
 * emits close_requested, so whoever mounted the panel has to take it away.
 */
#include "ui/routing/LegalTextPanel.h"

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// Strips the markup in one pass over the characters, then folds line breaks in a second. For
// example, "<p>A</p><p>B</p>" becomes "A", a break, "B", a break, and the final trim removes the
// last break.
std::optional<std::string> LegalTextPanel::packaged_page_text(const std::string& url) {
  std::string rel = trim(url);
  if (rel.rfind("res://", 0) == 0) rel = rel.substr(6);
  if (rel.find("://") != std::string::npos || !files::is_safe_relative(rel)) return std::nullopt;
  std::optional<std::string> html = files::read_text("res://" + rel);
  if (!html) return std::nullopt;
  // Plain text: tags dropped, block ends become line breaks, blank runs folded.
  std::string out;
  bool in_tag = false;
  std::string tag;
  for (char c : *html) {
    if (in_tag) {
      if (c == '>') {
        in_tag = false;
        const std::string t = trim(tag);
        // Tags are matched by how they start: "br" also takes "br/", and "/h" takes "/h1" to
        // "/h6". Opening tags such as "p" add nothing, so a paragraph gives one break, at its end.
        if (t.rfind("/p", 0) == 0 || t.rfind("br", 0) == 0 || t.rfind("/h", 0) == 0 ||
            t.rfind("/li", 0) == 0 || t.rfind("/div", 0) == 0)
          out += '\n';
        tag.clear();
      } else {
        tag += c;
      }
      continue;
    }
    if (c == '<') {
      in_tag = true;
      continue;
    }
    if (c == '\r' || c == '\t') c = ' ';
    out += c;
  }
  std::string folded;
  for (char c : out) {
    // Drops a line break that follows two others, so a run of five becomes two, which leaves one
    // blank line between paragraphs.
    if (c == '\n' && !folded.empty() && folded.size() >= 2 && folded[folded.size() - 1] == '\n' &&
        folded[folded.size() - 2] == '\n')
      continue;
    folded += c;
  }
  return trim(folded);
}

LegalTextPanel::LegalTextPanel() : gfx::Control("LegalTextScreen") {
  set_full_rect();
  auto* dim = make_child<gfx::ColorRect>(gfx::Color{1, 1, 1, 1}, "Backdrop");
  dim->set_full_rect();
  dim->set_color({0.05f, 0.035f, 0.02f, 0.8f});
  auto* margin = make_child<gfx::MarginContainer>("Margin");
  margin->set_full_rect();
  margin->set_margin(gfx::Side::Left, 64);
  margin->set_margin(gfx::Side::Right, 64);
  margin->set_margin(gfx::Side::Top, 120);
  margin->set_margin(gfx::Side::Bottom, 120);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = margin->make_child<gfx::PanelContainer>("Panel");
  gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD);
  box.set_corner_radius_all(UIStyle::CARD_RADIUS);
  box.content_margin = {48, 40, 48, 40};
  panel->set_style(box);
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(24);
  title_ = column->make_child<gfx::Label>("", "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_align(gfx::HAlign::Center);
  auto* scroll = column->make_child<gfx::ScrollContainer>("Scroll");
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // With sideways scrolling off, the body wraps to the width of the panel and long pages scroll
  // downwards.
  scroll->set_horizontal_enabled(false);
  body_ = scroll->make_child<gfx::Label>("", "BodyLabel");
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_autowrap(true);
  body_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = column->make_child<gfx::Button>("", "CloseButton");
  close->set_text("关闭");
  close->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  close->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  close->set_style(gfx::ButtonState::Normal, UIStyle::button_style("secondary"));
  close->set_style(gfx::ButtonState::Hover, UIStyle::button_style("secondary"));
  close->set_style(gfx::ButtonState::Pressed, UIStyle::button_style("primary"));
  close->set_font_color(gfx::ButtonState::Normal, UIStyle::COLOR_INK);
  close->pressed.connect(this, [this] { close_requested.emit(); });
}

LegalTextPanel::~LegalTextPanel() { end_lifetime(); }

void LegalTextPanel::setup_legal(const std::string& title, const std::string& url) {
  title_->set_text(title);
  const std::string link = trim(url);
  if (link.find("://") != std::string::npos && link.rfind("res://", 0) != 0) {
    body_->set_text(NOTICE_WEB);
    return;
  }
  std::optional<std::string> text = packaged_page_text(link);
  // A page that cannot be read and one that holds nothing but markup both end in the missing
  // notice, so the body is not left blank.
  body_->set_text(text && !text->empty() ? *text : NOTICE_MISSING);
}

}  // namespace tv::ui
