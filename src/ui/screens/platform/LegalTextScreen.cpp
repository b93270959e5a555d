/*
 * Turns a legal link into text for one card. setup takes a title and a link and asks body_for_url
 * for the body: a packaged page is read and passed to page_to_text, while the other cases give
 * notices. The constructor fills the card with a placeholder, so the screen can be laid out before
 * setup, and _resized keeps the margin around the card in step with the screen.
 */
#include "ui/screens/platform/LegalTextScreen.h"

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/MarginContainer.h"
#include "ui/components/platform/LegalTextCard.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

constexpr int SIDE_MARGIN = 40;

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of failing.
bool begins_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A tag is "<", at least one character that is not ">", then ">"; a lone "<"
// or "<>" is text.
std::string strip_tags(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      // In "a<b>c" the "<" is at 1 and close is 3, so the scan goes on at "c" and "ac" comes out.
      if (close != std::string::npos && close > i + 1) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::string LegalTextScreen::page_to_text(std::string_view html) {
  // Carriage returns go first, so a CRLF line end leaves a single line break.
  std::string text = replace_all(html, "\r", "");
  for (const char* br : {"<br>", "<br/>", "<br />"}) text = replace_all(text, br, "\n");
  for (const char* end : {"</p>", "</li>", "</h1>", "</h2>", "</h3>"}) text = replace_all(text, end, "\n");
  // Tags go while entities are still encoded: "&lt;b&gt;" holds no bracket yet, so it survives and
  // reads "<b>" at the end.
  text = strip_tags(text);
  // One pass per entity, "&amp;" after the brackets, so "&amp;lt;" reads "&lt;".
  text = replace_all(text, "&lt;", "<");
  text = replace_all(text, "&gt;", ">");
  text = replace_all(text, "&amp;", "&");
  text = replace_all(text, "&quot;", "\"");
  text = replace_all(text, "&#39;", "'");
  return trim(text);
}

std::string LegalTextScreen::body_for_url(const std::string& url) {
  if (url.empty()) return BODY_UNCONFIGURED;
  if (begins_with(url, PACKAGED_SCHEME)) {
    const std::string rel = url.substr(std::string_view(PACKAGED_SCHEME).size());
    // A path that leaves the packaged root counts as missing.
    if (files::is_safe_relative(rel)) {
      if (std::optional<std::string> page = files::read_text(url)) return page_to_text(*page);
    }
  } else if (begins_with(url, "http://") || begins_with(url, "https://")) {
    return std::string(BODY_WEB_LEAD) + "\n" + url + "\n\n" + BODY_WEB_TAIL;
  }
  // Reached by links of any other form and by packaged pages that were refused or could not be
  // read.
  return BODY_UNAVAILABLE + url;
}

LegalTextScreen::LegalTextScreen() : gfx::Control("LegalTextScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* backdrop = make_child<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Backdrop");
  backdrop->set_full_rect();
  auto* margin = make_child<gfx::MarginContainer>("Margin");
  margin->set_full_rect();
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  margin_ = margin;
  card_ = margin->add_child(std::make_unique<LegalTextCard>());
  card_->close_requested.connect(this, [this] { close_requested.emit(); });
  card_->setup(Value{{"title", DEFAULT_TITLE}, {"source", ""}, {"body", ""}});
  // Must follow the assignment of margin_, which _resized uses without a null check.
  _resized();
}

LegalTextScreen::~LegalTextScreen() { end_lifetime(); }

void LegalTextScreen::_resized() {
  // The phone's safe area plus a narrow page margin: the card fills the screen.
  auto* margin = static_cast<gfx::MarginContainer*>(margin_);
  const SafeAreaMargins safe = UIStyle::safe_area_margins_for_viewport(size(), true);
  margin->set_margin(gfx::Side::Left, safe.left + SIDE_MARGIN);
  margin->set_margin(gfx::Side::Right, safe.right + SIDE_MARGIN);
  margin->set_margin(gfx::Side::Top, safe.top + SIDE_MARGIN);
  margin->set_margin(gfx::Side::Bottom, safe.bottom + SIDE_MARGIN);
}

void LegalTextScreen::setup(const Value& params) {
  const std::string title = get_string(params, "title", DEFAULT_TITLE);
  const std::string url = get_string(params, "url");
  card_->setup(Value{{"title", title}, {"source", url}, {"body", body_for_url(url)}});
}

void LegalTextScreen::setup_legal(const std::string& title, const std::string& url) {
  setup(Value{{"title", title}, {"url", url}});
}

}  // namespace tv::ui
