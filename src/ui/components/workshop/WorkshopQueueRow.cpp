/*
 * Builds the row of queue cards from scratch on each call of show(). The rows are first filtered
 * and cut to three, then their number decides the card width and with it the layout, and each
 * row's state picks one of three builds: an idle button, a lapsed slot with its rewarded entry, or
 * a job card. The first two end their pass of the loop early, so the code after them can rely on
 * having a job. No queue data is kept between calls, and taps leave through signals that carry no
 * row.
 */
#include "ui/components/workshop/WorkshopQueueRow.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/components/workshop/WorkshopLook.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using namespace workshop_look;

namespace {

// Returns a reference, not a copy, because show() keeps pointers to the elements beyond this call.
// For a value that is not an array it hands out a static empty one, which outlives the call and
// makes the row come out empty.
const Value& array_ref_or_self(const Value& queue) {
  static const Value none = Value::array();
  return queue.is_array() ? queue : none;
}

}  // namespace

WorkshopQueueRow::WorkshopQueueRow() : HBoxContainer("QueueRow") {
  // The same 14 is written out in the width formula of show(); change both together, or the
  // compact test works with a wrong width.
  set_separation(14);
  set_custom_minimum_size({0, 168});
}

void WorkshopQueueRow::show(const Value& queue) {
  PaperPanel::clear_contents(this);
  // The pointers lead into the caller's queue and are used only during this call. The handlers
  // connected below capture just `this`, so nothing holds on to a row afterwards.
  std::vector<const Value*> rows;
  for (const Value& q : array_ref_or_self(queue))
    if (get_string(q, "state") != "locked" || get_bool(q, "is_ad_slot")) rows.push_back(&q);
  // The cut comes after the filter, so left-out locked rows do not use up one of the three places.
  // The first three that remain are kept in queue order.
  if (rows.size() > 3) rows.resize(3);
  const size_t n = rows.size();
  // With no rows the formula would divide by zero, and n - 1 would wrap round because n is
  // unsigned. Three cards give (811 - 28) / 3 = 261, which is compact; two give (811 - 14) / 2 =
  // 398.5, which is not. The width is not set on the cards: it only picks the layout, while the
  // expand flags share out the real space.
  const float width = n == 0 ? BAND : (BAND - 14.f * float(n - 1)) / float(n);
  const bool compact = width < 340;
  for (size_t i = 0; i < n; ++i) {
    const Value& q = *rows[i];
    // A row without a state counts as idle and becomes an add card.
    const std::string state = get_string(q, "state", "idle");
    const std::string node_name = fmt("QueueCard%d", int64_t(i + 1));
    if (state == "idle") {
      auto* card = make_child<gfx::Button>("", node_name);
      ButtonLook::uniform(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_BOARD,
                                             .border = UIStyle::COLOR_WORKSHOP_FRAME,
                                             .border_width = 3,
                                             .radius = 16,
                                             .margin = 14}))
          .apply(card);
      card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      card->set_custom_minimum_size({0, 168});
      card->set_tooltip_text("将当前选中的配方加入队列");
      card->pressed.connect(this, [this] { idle_card_pressed.emit(); });
      auto* col = card->make_child<gfx::VBoxContainer>("Column");
      col->set_full_rect(14);
      col->set_alignment(gfx::BoxAlignment::Center);
      // The column covers the button, so it must ignore the pointer for a press to reach the card
      // below it.
      col->set_mouse_filter(gfx::MouseFilter::Ignore);
      // The temporary slot's tag takes two lines on a narrow card: it gets the room of the "+" and
      // a taller card, so it stays inside instead of running onto the craftsmen's title.
      const bool tagged = get_bool(q, "is_ad_slot");
      if (tagged) card->set_custom_minimum_size({0, 210});
      if (!tagged) {
        auto* plus = KitText::add(col, TextRole::Tag, "+", "Plus")->sized(48)->tinted(PAGE_GOLD);
        plus->set_h_align(gfx::HAlign::Center);
      }
      auto* add = KitText::add(col, TextRole::Tag, "点击添加配方", "AddLabel")->tinted(PAGE_GOLD);
      add->set_h_align(gfx::HAlign::Center);
      if (tagged) {
        // The tag shows the remaining text when there is one: "02:15" gives "临时工位·02:15", an empty
        // text gives "临时工位·广告工位".
        const std::string t = get_string(q, "time_text");
        auto* tag =
            KitText::add(col, TextRole::Tag, "临时工位·" + (t.empty() ? std::string("广告工位") : t), "AdTag")
                ->tinted(UIStyle::COLOR_GRAIN_GOLD);
        tag->set_h_align(gfx::HAlign::Center);
        tag->set_autowrap(true);
      }
      continue;
    }
    auto* card = make_child<gfx::PanelContainer>(node_name);
    card->set_style(dark_card());
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    card->set_custom_minimum_size({0, 168});
    auto* col = card->make_child<gfx::VBoxContainer>("Column");
    col->set_separation(6);
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    // The filter above let a locked row through only when it is the ad slot, so this branch needs
    // no second check.
    if (state == "locked") {
      card->set_modulate(UIStyle::COLOR_WORKSHOP_LAPSED_TINT);
      auto* gone = KitText::add(col, TextRole::Tag, "临时工位已收", "LapsedLabel")->tinted(DIM_TEXT);
      gone->set_h_align(gfx::HAlign::Center);
      auto made = AdRewardEntryButton::create(Value{{"placement_id", SLOT_KIND},
                                                    {"title", "看广告·加开工位"},
                                                    {"claimed_text", "工位生效中"},
                                                    {"compact", true}});
      made->set_name("QueueSlotEntry");
      made->set_custom_minimum_size({0, AdRewardEntryButton::COMPACT_HEIGHT});
      // The entry stays hidden until both signals are connected, so an exposure reported when it
      // appears already has a listener.
      made->hide();
      auto* entry = col->add_child(std::move(made));
      entry->pressed.connect(this, [this] { slot_reward_requested.emit(); });
      entry->exposure_reported.connect(this, [this](const std::string& id) { ad_entry_exposed.emit(id); });
      entry->show();
      continue;
    }
    auto* head = col->make_child<gfx::HBoxContainer>("Head");
    head->set_separation(10);
    head->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* icon = head->add_child(std::make_unique<WorkshopIcon>("Icon"));
    // The box and the glyph shrink together on a compact card, which leaves the name more of the
    // 261 units.
    icon->set_custom_minimum_size({compact ? 56.f : 72.f, compact ? 56.f : 72.f});
    icon->set_glyph_size(compact ? 30 : 40);
    icon->set_icon(get_string(q, "icon"), get_string(q, "name"));
    auto* texts = head->make_child<gfx::VBoxContainer>("Texts");
    texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* name =
        KitText::add(texts, TextRole::Tag, get_string(q, "name"), "NameLabel")->sized(30)->tinted(PAGE_GOLD);
    name->set_ellipsis(true);
    name->set_clip_text(true);
    // A state that is none of these still gets a job card, with an empty state label and no
    // progress bar.
    const char* state_text = state == "active"   ? "制作中"
                             : state == "queued" ? "排队中"
                             : state == "done"   ? "已落成"
                                                 : "";
    KitText::add(texts, TextRole::Tag, state_text, "StateLabel")
        ->tinted(state == "done" ? UIStyle::COLOR_WORKSHOP_GREEN_ON_DARK : UIStyle::COLOR_GRAIN_GOLD);
    auto* time = KitText::add(col, TextRole::Tag, get_string(q, "time_text"), "TimeLabel")->tinted(DIM_TEXT);
    time->set_autowrap(true);
    // A finished job has no bar; its state label turns green instead.
    if (state == "active" || state == "queued") {
      auto* bar = col->make_child<gfx::ProgressBar>("Progress");
      bar->set_range(0, 1);
      // Progress is a fraction, not a percentage: 0.4 fills two fifths, 40 is clamped to a full
      // bar, and a missing value leaves it empty.
      bar->set_value(std::clamp(get_float(q, "progress", 0.0), 0.0, 1.0));
      bar->set_custom_minimum_size({0, 14});
      bar->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_TRACK, .radius = 5}));
      bar->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD, .radius = 5}));
      bar->set_mouse_filter(gfx::MouseFilter::Ignore);
    }
  }
}

}  // namespace tv::ui
