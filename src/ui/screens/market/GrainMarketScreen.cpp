/*
 * Builds the grain market page from the current view and opens its ledgers in the information
 * popup. build_page passes the hero and the content column to build_grain_market, which wires the
 * grain cards and feature buttons back to this object. A tap on a card stores the grain's id and
 * rebuilds the page; a tap on a feature goes through activate_feature to a popup. The popups start
 * with open_ledger, which drops the forecast pointers, so a series can be selected only once the
 * forecast popup has made its chart.
 */
#include "ui/screens/market/GrainMarketScreen.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/ForecastCurveChart.h"
#include "ui/components/market/MarketArt.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {

using namespace boxes;
using R = ViewReads;

GrainMarketScreen::GrainMarketScreen() : MarketPageFrame("GrainMarketScreen", "grain_market") {}

GrainMarketScreen::~GrainMarketScreen() { end_lifetime(); }

void GrainMarketScreen::build_page(gfx::Control* host) {
  gfx::Control* hero = nullptr;
  // The content column is returned, while the hero comes back through the last argument.
  // build_grain_market dereferences both, so the hero must be set by then.
  gfx::VBoxContainer* content = build_sub_page(host, -1, &hero);
  build_grain_market(content, hero);
}

void GrainMarketScreen::apply_focus_selection() {
  const std::string& f = focus_id();
  // An id listed among the main-line actions ends here and leaves the chosen grain as it was, even
  // if a grain carries the same id.
  if (view_lists("mainline_actions", f)) return;
  if (view_lists("grains", f)) selected_grain_id_ = f;
}

void GrainMarketScreen::after_focus_applied() {
  const std::string& f = focus_id();
  // A focus can name a ledger instead of a grain. The other spellings are aliases for the ids that
  // activate_feature knows.
  if (f == "contracts" || f == "contract" || f == "粮契") activate_feature("contracts");
  if (f == "market_news" || f == "市井消息") activate_feature("market_news");
}

bool GrainMarketScreen::open_ledger(const std::string& title) {
  // Cleared before the popup takes new content: they point at widgets of the forecast popup, and
  // select_forecast_series does nothing while the chart is null. Only show_forecast_popup sets
  // them again.
  forecast_chart_ = nullptr;
  forecast_price_ = nullptr;
  forecast_buttons_[0] = forecast_buttons_[1] = nullptr;
  return open_info_popup(title);
}

void GrainMarketScreen::build_grain_market(gfx::VBoxContainer* body, gfx::Control* hero) {
  const Value& grains = R::list(view(), "grains");
  const Value* selected = nullptr;
  // The loop does not stop at a match, so with duplicate ids the last one wins. The pointer is
  // compared with the entries of this same list further down.
  for (const Value& g : grains)
    if (g.is_object() && R::text(g, "id") == selected_grain_id_) selected = &g;
  // With no match the first grain is shown, but selected_grain_id_ is left alone, so the fallback
  // is worked out again at each build.
  if (selected == nullptr && !grains.empty() && grains[0].is_object()) selected = &grains[0];
  static const Value none = Value::object();
  // With no usable grain the board reads an empty object, so its name falls back to 粟米 and its
  // trend to 持平.
  const Value& board_grain = selected != nullptr ? *selected : none;

  // The price board on the hero; the stand-in's title keeps to its left.
  if (auto* picture = dynamic_cast<MarketArt*>(hero->find_child("HeroArt", false)))
    picture->set_caption_span(0, 0.6f);
  gfx::PanelContainer* board = panel(
      hero, PaperPanel::framed({0.16f, 0.11f, 0.07f, 0.88f}, UIStyle::COLOR_GRAIN_GOLD, 3, 10), "PriceBoard");
  // The caption ends at 60% of the hero's width and the board starts at 61%; on a hero 1000 wide
  // that is 600 and 610. Move one and the other has to follow.
  board->set_anchor(gfx::Side::Left, 0.61f);
  board->set_anchor(gfx::Side::Right, 0.95f);
  board->set_anchor(gfx::Side::Top, 0.30f);
  board->set_anchor(gfx::Side::Bottom, 0.95f);
  gfx::VBoxContainer* bc = vbox(board, 8);
  bc->set_alignment(gfx::BoxAlignment::Center);
  // Only the exact kind "down" counts as falling; a flat, missing or unknown kind takes the rise
  // colour. The cards below keep the same rule.
  const bool falling = R::text(board_grain, "trend_kind") == "down";
  for (gfx::Label* l :
       {KitText::add(bc, TextRole::Heading, R::text(board_grain, "name", "粟米"))
            ->sized(42)
            ->tinted(UIStyle::COLOR_MARKET_TEXT),
        KitText::add(bc, TextRole::Heading,
                     PlayerFacingNames::format_money_wen(R::whole(board_grain, "unit_price")))
            ->sized(54)
            ->tinted(UIStyle::COLOR_STAMP_RED),
        KitText::add(bc, TextRole::Body, compact() ? "现货买入价\n每斤" : "现货买入价 · 每斤")
            ->sized(30)
            ->tinted(UIStyle::COLOR_MARKET_TEXT),
        KitText::add(bc, TextRole::Heading, R::text(board_grain, "trend", "持平"))
            ->sized(30)
            ->tinted(falling ? UIStyle::COLOR_MARKET_FALL_ON_DARK : UIStyle::COLOR_MARKET_RISE_ON_DARK)})
    l->set_h_align(gfx::HAlign::Center);

  auto section_title = [](gfx::Control* parent, const std::string& text) {
    KitText::add(parent, TextRole::Heading, text, "SectionTitle")
        ->sized(34)
        ->tinted(UIStyle::COLOR_MARKET_TEXT);
  };
  const Value& story = R::list(view(), "mainline_actions");
  if (!story.empty()) {
    section_title(body, "当前主线行动");
    // Built first, so the guide points at these rather than at a button further down with the same command.
    for (const Value& a : story)
      if (a.is_object()) action_button(body, a);
  }
  gfx::HBoxContainer* cards = hbox(body, 14, "GrainCards");
  for (const Value& g : grains) {
    if (!g.is_object()) continue;
    const std::string id = R::text(g, "id");
    // Compared by address, not by id, so at most one card is marked, even if two share an id, and
    // the fallback grain is marked too.
    const bool is_selected = selected == &g;
    auto* card = cards->make_child<gfx::Button>("", "GrainCard_" + id);
    card->set_custom_minimum_size({0, 410});
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    card->set_focus_mode(gfx::FocusMode::None);
    ButtonLook::of(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL,
                                      is_selected ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MARKET_LINE,
                                      is_selected ? 5 : 2, 12))
        .hover(PaperPanel::framed(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 3, 12))
        .pressed(PaperPanel::framed(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 3, 12))
        .apply(card);
    gfx::MarginContainer* m = margins(card, 18, 18, 18, 18);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 8);
    const std::string name = R::text(g, "name", "粮食");
    KitText::add(col, TextRole::Heading, name)
        ->tinted(UIStyle::COLOR_MARKET_TEXT)
        ->set_h_align(gfx::HAlign::Center);
    MarketArt::add(col, R::text(g, "art"), name, MarketArt::Kind::Disc, 215);
    // A third of a narrow phone holds the words on two lines, broken where they read as two.
    gfx::Label* price =
        KitText::add(col, TextRole::Heading,
                     std::string("现货买入") + (compact() ? "\n" : " ") +
                         PlayerFacingNames::format_money_wen(R::whole(g, "unit_price")) + " / 斤")
            ->sized(28)
            ->tinted(UIStyle::COLOR_MARKET_GOLD)
            ->expanding();
    price->set_h_align(gfx::HAlign::Center);
    // The trend is the last part of the column, so the height measured after it covers the whole
    // card. Content 380 high leaves the card at 410; content 450 high raises it to 450.
    KitText::add(col, TextRole::Heading, R::text(g, "trend", "持平"))
        ->sized(28)
        ->tinted(R::text(g, "trend_kind") == "down" ? UIStyle::COLOR_MARKET_FALL_ON_DARK
                                                    : UIStyle::COLOR_MARKET_RISE_ON_DARK)
        ->set_h_align(gfx::HAlign::Center);
    // The card grows with what it holds: its trend never sits on its frame.
    card->set_custom_minimum_size({0, std::max(410.f, m->get_minimum_size().y)});
    let_presses_through(card);
    // The handler copies id, since the loop's string is gone by the time of a tap. An id, unlike a
    // pointer into the list, can be looked up again when the page is rebuilt.
    card->pressed.connect(this, [this, id] {
      selected_grain_id_ = id;
      rebuild_page();
    });
  }
  // A side without actions gets neither title nor row, and the loop goes on to the other.
  for (bool buy : {true, false}) {
    const Value& actions = R::list(view(), buy ? "buy_actions" : "sell_actions");
    if (actions.empty()) continue;
    section_title(body, buy ? "粮契买入" : "粮契卖出");
    gfx::HBoxContainer* row = hbox(body, 14, buy ? "BuyRow" : "SellRow");
    for (const Value& a : actions)
      if (a.is_object()) grain_action_button(row, a, buy);
  }
  std::string news_text;
  int shown = 0;
  // Takes the first three usable entries in the view's order. The break is added before each entry
  // but the first, so three entries give two breaks and none trails.
  for (const Value& n : R::list(view(), "news")) {
    if (!n.is_object() || shown >= 3) continue;
    if (shown++ > 0) news_text += "\n";
    news_text += R::text(n, "speaker", "市井") + "：" + R::text(n, "content");
  }
  // Empty only when no entry was usable: each one taken adds at least its colon, even with blank
  // content.
  if (news_text.empty()) news_text = "市口今日风声平静，买卖双方都在观望。";
  PaperPanel::note(body, "市井消息", news_text);

  gfx::HBoxContainer* features = hbox(body, 14, "FeatureRow");
  for (const Value& f : R::list(view(), "feature_actions")) {
    if (!f.is_object()) continue;
    const std::string id = R::text(f, "id", "feature");
    const std::string title = R::text(f, "title", "功能");
    const std::string subtitle = R::text(f, "subtitle");
    const bool enabled = R::flag(f, "enabled", true);
    auto* b = features->make_child<gfx::Button>("", "Feature_" + id);
    b->set_custom_minimum_size({0, subtitle.empty() ? 210.f : 250.f});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_disabled(!enabled);
    b->set_tooltip_text(has(f, "disabled_reason") ? R::text(f, "disabled_reason") : title);
    WoodButton::look(WoodTone::Plain).apply(b);
    gfx::MarginContainer* m = margins(b, 10, 10, 10, 10);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 6);
    MarketArt::add(col, R::text(f, "art"), title, MarketArt::Kind::Disc, 135);
    KitText::add(col, TextRole::Heading, title)
        ->sized(28)
        ->tinted(enabled ? UIStyle::COLOR_MARKET_TEXT : UIStyle::COLOR_MARKET_MUTED)
        ->set_h_align(gfx::HAlign::Center);
    if (!subtitle.empty())
      KitText::add(col, TextRole::Body, subtitle)
          ->tinted(UIStyle::COLOR_MARKET_MUTED)
          ->set_h_align(gfx::HAlign::Center);
    const int64_t badge = R::whole(f, "badge");
    // A count of zero or less, or a disabled feature, shows no badge. The number is capped, so the
    // tag holds two digits at most: 7 stays 7, 120 becomes 99.
    if (badge > 0 && enabled) {
      gfx::PanelContainer* tag = panel(
          b, PaperPanel::framed(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_GRAIN_GOLD, 2, 16, 4, 0), "Badge");
      tag->set_anchor(gfx::Side::Left, 0.68f);
      tag->set_anchor(gfx::Side::Right, 0.98f);
      tag->set_anchor(gfx::Side::Top, 0.02f);
      tag->set_anchor(gfx::Side::Bottom, 0.22f);
      KitText::add(tag, TextRole::Heading, std::to_string(std::min<int64_t>(badge, 99)))
          ->sized(28)
          ->tinted(UIStyle::COLOR_MARKET_GOLD)
          ->set_h_align(gfx::HAlign::Center);
    }
    // Placed after the badge is added, so that a tap on the tag also reaches the button.
    let_presses_through(b);
    b->pressed.connect(this, [this, id] { activate_feature(id); });
  }
}

// The id may come from the view's feature_actions or from the focus, so one that has no ledger
// here ends in a notice instead of doing nothing.
void GrainMarketScreen::activate_feature(const std::string& feature_id) {
  if (feature_id == "contracts")
    show_contracts_popup();
  else if (feature_id == "market_news")
    show_news_popup();
  else if (feature_id == "transaction_history")
    show_transaction_history_popup();
  else if (feature_id == "xinhuo")
    show_forecast_popup();
  else
    show_result("账页暂无内容", "这项市情今日还没有形成可查看的账页。", false);
}

void GrainMarketScreen::show_contracts_popup() {
  if (!open_ledger("手头契卷")) return;
  const Value& contracts = R::list(view(), "contracts");
  if (contracts.empty()) {
    KitText::add(
        info_content(), TextRole::Body,
        "账页上空空的，一张粮契都还没开仓。\n下头「粮契操作」可以买入粮契（看涨）或卖空粮契（看跌）。")
        ->wrapping()
        ->expanding();
    return;
  }
  KitText::add(info_content(), TextRole::Heading,
               "粮契按标的指数价结算 · 共 " + std::to_string(contracts.size()) + " 张契卷压在案上")
      ->sized(28)
      ->tinted(UIStyle::COLOR_MARKET_RED_ON_PAPER)
      ->wrapping()
      ->expanding();
  for (const Value& c : contracts) {
    if (!c.is_object()) continue;
    gfx::PanelContainer* row = panel(info_content(), PaperPanel::ledger_line(16), "ContractRow");
    gfx::VBoxContainer* col = vbox(row, 6);
    // Only "short" is worded as a bet on falling prices; any other type, or none, reads as a
    // bought contract.
    const bool is_short = R::text(c, "type") == "short";
    const std::string name = R::text(c, "commodity_name", "粟米");
    KitText::add(col, TextRole::Heading,
                 is_short ? "卖空" + name + "粮契（看跌）" : "买入" + name + "粮契（看涨）")
        ->sized(30)
        ->tinted(is_short ? UIStyle::COLOR_MARKET_RED_ON_PAPER : UIStyle::COLOR_MUD_WALL)
        ->wrapping()
        ->expanding();
    KitText::add(col, TextRole::Body,
                 name + "指数 · 开仓" + PlayerFacingNames::format_money_wen(R::whole(c, "entry_price")) +
                     "/石 · 当前" + PlayerFacingNames::format_money_wen(R::whole(c, "current_price")) +
                     "/石 · " + std::to_string(R::whole(c, "amount")) + "石")
        ->wrapping()
        ->expanding();
    const int64_t profit = R::whole(c, "profit");
    KitText::add(col, TextRole::Heading, "浮动盈亏 " + PlayerFacingNames::format_money_delta_wen(profit))
        ->sized(28)
        ->tinted(profit >= 0 ? UIStyle::COLOR_MARKET_GAIN : UIStyle::COLOR_MARKET_LOSS)
        ->wrapping()
        ->expanding();
    if (const std::string t = R::text(c, "profit_text"); !t.empty())
      KitText::add(col, TextRole::Body, t)
          ->tinted(UIStyle::COLOR_MARKET_MUTED_ON_PAPER)
          ->wrapping()
          ->expanding();
    // The closing command names its ticket by this id, so a contract without one gets no sell
    // button. The id in the button's name tells the buttons of several contracts apart.
    if (const std::string id = R::text(c, "id"); !id.empty())
      command_button(col, "卖出粮契", Value{{"type", "market.close_ticket"}, {"ticket_id", id}}, true,
                     "CloseTicket_" + id);
  }
}

void GrainMarketScreen::show_news_popup() {
  if (!open_ledger("市井消息")) return;
  const Value& news = R::list(view(), "news");
  if (news.empty()) {
    KitText::add(info_content(), TextRole::Body, "市口今日风声平静，买卖双方都在观望。")
        ->wrapping()
        ->expanding();
    return;
  }
  // Unlike the note on the page, which stops at three, the popup lists every usable entry.
  for (const Value& n : news) {
    if (!n.is_object()) continue;
    gfx::PanelContainer* row = panel(info_content(), PaperPanel::ledger_line(), "NewsRow");
    gfx::VBoxContainer* col = vbox(row, 4);
    gfx::HBoxContainer* head = hbox(col, 12);
    KitText::add(head, TextRole::Heading, R::text(n, "speaker", "市井"))
        ->sized(28)
        ->tinted(UIStyle::COLOR_MARKET_RED_ON_PAPER);
    if (const std::string t = R::text(n, "time"); !t.empty())
      KitText::add(head, TextRole::Body, t)->tinted(UIStyle::COLOR_MARKET_MUTED_ON_PAPER);
    KitText::add(col, TextRole::Body, R::text(n, "content"))->wrapping()->expanding();
  }
}

void GrainMarketScreen::show_forecast_popup() {
  const Value& forecast = R::section(view(), "forecast");
  // Checked before open_ledger, so an empty forecast gives a notice and no ledger is opened for
  // it.
  if (forecast.empty()) {
    show_result("推演缺账", "今日的牌价账还不够厚，推演不出走向。", false);
    return;
  }
  if (!open_ledger("薪火推演 · 预估走向")) return;
  // Kept in a member because the series buttons read it on later taps, after this method has
  // returned.
  forecast_view_ = forecast;
  KitText::add(
      info_content(), TextRole::Body,
      "薪火点燃后，现代脑子把近几日粮契指数价、天象和市口风声摊开推演。实线是实盘，虚线是估出来的走向，只"
      "作风向参考，"
      "不等于现货买入或仓中收购价。")
      ->wrapping()
      ->expanding();
  if (const std::string t = R::text(forecast, "forecast_text"); !t.empty())
    KitText::add(info_content(), TextRole::Heading, t)
        ->sized(28)
        ->tinted(UIStyle::COLOR_LIFE_GREEN)
        ->wrapping()
        ->expanding();
  gfx::HBoxContainer* row = hbox(info_content(), 14, "SeriesButtons");
  row->set_alignment(gfx::BoxAlignment::Center);
  // The order matters: select_forecast_series takes index 0 for wheat and index 1 for potato, and
  // forecast_buttons_ has just these two slots.
  const std::array<std::pair<const char*, const char*>, 2> series{
      {{"wheat", "粟米指数牌价"}, {"potato", "红薯指数牌价"}}};
  for (size_t i = 0; i < series.size(); ++i) {
    auto* b = row->make_child<gfx::Button>(series[i].second, std::string("Series_") + series[i].first);
    b->set_font(UIStyle::serif_bold_font(), 28);
    b->set_custom_minimum_size({300, 76});
    b->set_clip_contents(true);
    forecast_buttons_[i] = b;
    const std::string kind = series[i].first;
    b->pressed.connect(this, [this, kind] { select_forecast_series(kind); });
  }
  // From here on select_forecast_series no longer returns early. The price label below starts
  // without text and is filled by the call at the end.
  forecast_chart_ = info_content()->add(std::make_unique<ForecastCurveChart>());
  forecast_price_ = KitText::add(info_content(), TextRole::Heading, "", "ForecastPrice")
                        ->sized(28)
                        ->tinted(UIStyle::COLOR_INK);
  forecast_price_->set_h_align(gfx::HAlign::Center);
  if (const std::string s = R::text(forecast, "summary"); !s.empty())
    KitText::add(info_content(), TextRole::Body, s)
        ->tinted(UIStyle::COLOR_MARKET_MUTED_ON_PAPER)
        ->wrapping()
        ->expanding();
  // Comes last, since it writes to the chart, the price label and both buttons, which must all
  // exist by now. It makes wheat the series shown on opening.
  select_forecast_series("wheat");
}

void GrainMarketScreen::select_forecast_series(const std::string& series) {
  if (forecast_chart_ == nullptr) return;
  forecast_chart_->setup(forecast_view_, series);
  // Any series other than "wheat" is read as potato, here and in the marking of the buttons below.
  const int64_t price = R::whole(forecast_view_, series == "wheat" ? "current_wheat" : "current_potato");
  forecast_price_->set_text("今日指数实盘 " + PlayerFacingNames::format_money_wen(price) + "/石");
  for (size_t i = 0; i < 2; ++i) {
    // True when the button's place agrees with the series. For potato, i = 0 compares true with
    // false and is not marked; i = 1 compares false with false and is.
    const bool selected = (i == 0) == (series == "wheat");
    WoodButton::look(
        selected ? UIStyle::COLOR_CARD_PAPER_DARK : UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.3f),
        UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_CARD_PAPER_DARK,
        UIStyle::COLOR_INK)
        .apply(forecast_buttons_[i]);
  }
}

void GrainMarketScreen::show_transaction_history_popup() {
  // Marking the history seen is the one command the page sends without the card.
  if (hub() != nullptr) {
    hub()->dispatch(Value{{"type", "market.mark_history_seen"}});
    // Refreshed before the rows are read, so the ledger shows the view as it stands after the
    // command. Without a hub the ledger still opens, on the view at hand.
    refresh_view();
  }
  if (!open_ledger("交易记录")) return;
  const Value& rows = R::list(view(), "closed_history");
  if (rows.empty()) {
    KitText::add(info_content(), TextRole::Body, "账页上空空的，还没有结清过任何粮契。")
        ->wrapping()
        ->expanding();
    return;
  }
  // The view may report more closed contracts than it lists, so the larger number is printed. With
  // 20 rows, a total of 57 shows 57, while a total of 3, or none, shows 20.
  const int64_t total =
      std::max<int64_t>(R::whole(view(), "closed_ticket_total", int64_t(rows.size())), int64_t(rows.size()));
  KitText::add(info_content(), TextRole::Heading, "粮契交易历史 · 共 " + std::to_string(total) + " 笔已结清")
      ->sized(28)
      ->tinted(UIStyle::COLOR_MARKET_RED_ON_PAPER)
      ->wrapping()
      ->expanding();
  for (const Value& r : rows) {
    if (!r.is_object()) continue;
    const std::string name = R::text(r, "commodity_name", "粮食");
    const int64_t profit = R::whole(r, "profit");
    gfx::PanelContainer* row = panel(info_content(), PaperPanel::ledger_line(), "HistoryRow");
    gfx::VBoxContainer* col = vbox(row, 4);
    KitText::add(col, TextRole::Heading, name + "粮契平仓")
        ->sized(30)
        ->tinted(profit < 0 ? UIStyle::COLOR_MARKET_RED_ON_PAPER : UIStyle::COLOR_MUD_WALL)
        ->wrapping()
        ->expanding();
    // A row without a direction reads as a bet on rising prices; a direction other than "buy"
    // reads as one on falling prices. A missing day is printed as day 1.
    KitText::add(col, TextRole::Body,
                 "第" + std::to_string(R::whole(r, "day", 1)) + "日 · " +
                     (R::text(r, "direction", "buy") == "buy" ? "看涨" : "看跌") + " · " +
                     PlayerFacingNames::format_money_delta_wen(profit))
        ->wrapping()
        ->expanding();
  }
}

}  // namespace tv::ui
