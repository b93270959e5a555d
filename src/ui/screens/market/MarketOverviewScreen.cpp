/*
 * Builds the square as one full-page stack: backdrop and shade first, then the top bar, up to four
 * shop entries from the view's list, and the home button. A pressed entry runs a short tween and
 * navigates when it ends, with action_busy_ refusing further presses meanwhile. A focus id
 * received through setup takes another road: after_setup defers redirect_focus to the end of the
 * frame, and that passes the id on to the view's focus_route.
 */
#include "ui/screens/market/MarketOverviewScreen.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/MarketArt.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using namespace boxes;
using R = ViewReads;

MarketOverviewScreen::MarketOverviewScreen() : MarketPageFrame("MarketOverviewScreen", "overview") {}

// Called here as well as in the base destructor, so that a redirect_focus still queued by defer is
// dropped before this part of the object is gone.
MarketOverviewScreen::~MarketOverviewScreen() { end_lifetime(); }

void MarketOverviewScreen::after_setup() {
  if (!focus_id().empty() && get_tree() != nullptr) defer([this] { redirect_focus(); });
}

// Checks hub and focus again because it runs later than the test that queued it. When the view
// gives no focus_route the player stays here and the focus id is kept.
void MarketOverviewScreen::redirect_focus() {
  if (hub() == nullptr || focus_id().empty()) return;
  const std::string route = R::text(view(), "focus_route");
  if (route.empty()) return;
  // The overview is cached: it forgets the focus it handed on, so coming back
  // to the square later does not send the player off again.
  const std::string focus = focus_id();
  // The copy above has to come first: forget_focus empties focus_id_, and the next page would
  // otherwise be sent an empty id.
  forget_focus();
  navigate(route, Value{{"focus_id", focus}}, false);
}

void MarketOverviewScreen::build_page(gfx::Control* host) {
  auto* backdrop = host->add(std::make_unique<MarketArt>(R::text(view(), "hero"), "", MarketArt::Kind::Band,
                                                         MarketArt::Fit::Cover, "Backdrop"));
  backdrop->set_full_rect();
  auto* shade = host->make_child<gfx::ColorRect>(UIStyle::COLOR_PICTURE_SHADE, "Shade");
  shade->set_full_rect();
  shade->set_mouse_filter(gfx::MouseFilter::Ignore);
  build_top_bar(host, true);

  // Top left corners as fractions of the host. With the 0.43 by 0.27 size added below, the columns
  // cover 0.015 to 0.445 and 0.555 to 0.985, the rows 0.18 to 0.45 and 0.48 to 0.75, which leaves
  // the strip below 0.75 free of entries.
  static constexpr std::array<Vec2, 4> CELLS{
      {{0.015f, 0.18f}, {0.555f, 0.18f}, {0.015f, 0.48f}, {0.555f, 0.48f}}};
  const Value& entries = R::list(view(), "entries");
  // The index picks both entry and cell, so an entry that is not an object leaves its cell empty
  // instead of moving the next ones up. A fifth entry has no cell and is not drawn.
  for (size_t i = 0; i < entries.size() && i < CELLS.size(); ++i) {
    const Value& entry = entries[i];
    if (!entry.is_object()) continue;
    const std::string title = R::text(entry, "title", "集市铺面");
    const std::string subtitle = R::text(entry, "subtitle");
    auto* b = host->make_child<gfx::Button>("", "Entry_" + R::text(entry, "id", "shop"));
    b->set_anchor(gfx::Side::Left, CELLS[i].x);
    b->set_anchor(gfx::Side::Top, CELLS[i].y);
    b->set_anchor(gfx::Side::Right, CELLS[i].x + 0.43f);
    b->set_anchor(gfx::Side::Bottom, CELLS[i].y + 0.27f);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_clip_contents(true);
    b->set_tooltip_text(title + " · " + subtitle);
    ButtonLook::of(gfx::StyleBoxEmpty{})
        .hover(PaperPanel::framed(UIStyle::COLOR_CLEAR, UIStyle::COLOR_GRAIN_GOLD, 4, 14))
        .pressed(PaperPanel::framed(UIStyle::COLOR_CLEAR, UIStyle::COLOR_MARKET_GOLD, 5, 14))
        .apply(b);
    b->set_focus_style(gfx::StyleBoxEmpty{});
    auto* front = b->add(std::make_unique<MarketArt>(R::text(entry, "art"), title, MarketArt::Kind::Band,
                                                     MarketArt::Fit::Contain, "EntryArt"));
    // The inset of 6 keeps the picture inside the hover and pressed frames, which are 4 and 5
    // wide.
    front->set_full_rect(6);
    if (!front->has_image()) {
      // The stand-in shop front names what the shop does under its sign.
      gfx::Label* sub = KitText::add(b, TextRole::Heading, subtitle, "EntrySubtitle")
                            ->sized(30)
                            ->tinted(UIStyle::COLOR_MARKET_TEXT);
      sub->set_anchors_preset(gfx::LayoutPreset::BottomWide);
      // A small phone's shop front is shorter: its line sits lower, clear of the pawn shop's stamp.
      sub->set_offset(gfx::Side::Top, compact() ? -72.f : -96.f);
      sub->set_offset(gfx::Side::Bottom, compact() ? -18.f : -40.f);
      sub->set_h_align(gfx::HAlign::Center);
      sub->set_outline(3, UIStyle::COLOR_OLD_WOOD);
    }
    const std::string route = R::text(entry, "route");
    b->pressed.connect(this, [this, b, route] { press_entry(b, route); });
  }

  const bool small = compact();
  const Vec2 size = small ? Vec2{240, 126} : Vec2{288, 138};
  const SafeAreaMargins safe = UIStyle::safe_area_margins_for_viewport(
      viewport() != nullptr ? viewport()->viewport_size() : Vec2{1080, 1920});
  const float lift = std::max(22.f, float(safe.bottom > 0 ? safe.bottom : UIStyle::SAFE_MARGIN_MIN_BOTTOM));
  // The street's crowd keeps out from under the way home, so no passer-by peeps round the button.
  const Vec2 page = viewport() != nullptr ? viewport()->viewport_size() : Vec2{1080, 1920};
  // The area is in fractions of the page, with 0.03 to spare at both sides and above. On a 1080 by
  // 1920 page with a 288 by 138 button and a lift of 60 it starts at about 0.337, 0.867 and is
  // 0.327 wide and 0.133 high, so it ends at the page's bottom.
  if (auto* backdrop = dynamic_cast<MarketArt*>(host->find_child("Backdrop", false));
      backdrop != nullptr && page.x > 0 && page.y > 0)
    backdrop->set_keep_clear({(page.x - size.x) / 2 / page.x - 0.03f,
                              (page.y - lift - size.y) / page.y - 0.03f, size.x / page.x + 0.06f,
                              (size.y + lift) / page.y + 0.03f});
  auto* home = host->make_child<gfx::Button>("", "HomeButton");
  home->set_anchors_preset(gfx::LayoutPreset::CenterBottom);
  home->set_offset(gfx::Side::Left, -size.x / 2);
  home->set_offset(gfx::Side::Right, size.x / 2);
  home->set_offset(gfx::Side::Top, -lift - size.y);
  home->set_offset(gfx::Side::Bottom, -lift);
  home->set_tooltip_text("回到家中场景");
  home->set_focus_mode(gfx::FocusMode::None);
  WoodButton::look(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_MARKET_PANEL,
                   UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_MARKET_TEXT)
      .apply(home);
  gfx::VBoxContainer* col = vbox(home, 0, "HomeColumn");
  col->set_full_rect();
  col->set_alignment(gfx::BoxAlignment::Center);
  gfx::Label* arrow =
      KitText::add(col, TextRole::Heading, "↓")->sized(small ? 40 : 46)->tinted(UIStyle::COLOR_MARKET_GOLD);
  arrow->set_h_align(gfx::HAlign::Center);
  gfx::Label* text = KitText::add(col, TextRole::Heading, "回家")
                         ->sized(small ? 30 : 34)
                         ->tinted(UIStyle::COLOR_MARKET_TEXT);
  text->set_h_align(gfx::HAlign::Center);
  home->pressed.connect(this, [this] { return_home(); });
}

// An empty route or a running action ends the press with no effect. The tween steps follow one
// another, 0.10 s of shrinking and 0.18 s of glow, so navigation starts about 0.28 s after the
// press.
void MarketOverviewScreen::press_entry(gfx::Button* button, const std::string& route) {
  if (route.empty() || action_busy_) return;
  action_busy_ = true;
  button->set_pivot_offset({button->size().x / 2, button->size().y / 2});
  entry_tween_ = create_tween();
  entry_tween_->tween_property(button, gfx::ControlProperty::Scale, Vec2{0.97f, 0.97f}, 0.10)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  entry_tween_->tween_property(button, gfx::ControlProperty::Modulate, UIStyle::COLOR_MARKET_ENTRY_GLOW, 0.18)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  // The flag is cleared before leaving because this page is kept between visits: left set, it
  // would refuse the entries on the next visit.
  entry_tween_->tween_callback([this, route] {
    action_busy_ = false;
    navigate(route, Value::object(), true);
  });
}

}  // namespace tv::ui
