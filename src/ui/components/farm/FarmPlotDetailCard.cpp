/*
 * Builds the card for one farm plot and refills it from a Value record. _on_ready creates the
 * widgets once and keeps raw pointers to them, while apply_view only changes their texts, colours,
 * pictures and visibility, so it needs the tree to be built already. set_compact may come earlier,
 * because its choice is stored and applied again at the end of the build. Control flows back out
 * through the harvest button, whose press emits the plot id that apply_view last stored.
 */
#include "ui/components/farm/FarmPlotDetailCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/status/ResourceChip.h"

namespace tv::ui {
namespace {}  // namespace

// The days left are growth_days minus growth_stage, held at 0 so that an overgrown crop never
// shows a negative count. An empty record reads as 3 - 0 and gives "3 日".
std::string FarmPlotDetailCard::remaining_text(const Value& data) {
  const int64_t left =
      std::max<int64_t>(0, get_int(data, "growth_days", 3) - get_int(data, "growth_stage", 0));
  // Months round up and never fall below 1: 45 days left give ceil(1.5) = 2, and 0 days left still
  // give 1. The cast to double matters, since integer division would drop the half month before
  // ceil sees it.
  if (get_bool(data, "monthly"))
    return fmt("%d 月",
               std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(left) / 30.0))));
  return fmt("%d 日", left);
}

FarmPlotDetailCard::FarmPlotDetailCard() : KitWidget("FarmPlotDetailCard") { content_margin = 20; }

// The parent nodes own every widget made here; the members are only views into that tree. Labels
// start empty and get their words from apply_view.
void FarmPlotDetailCard::_on_ready() {
  auto* row = add_child(std::make_unique<gfx::HBoxContainer>("Row"));
  row_ = row;
  auto* art = row->add_child(std::make_unique<gfx::Control>("Art"));
  art_ = art;
  art->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_ = art->add_child(std::make_unique<gfx::TextureRect>(nullptr, "CropIcon"));
  icon_->set_full_rect();
  icon_->set_expand(true);
  icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  drawing_ = art->add_child(std::make_unique<StandInIcon>("", "CropDrawing"));
  drawing_->set_full_rect();

  auto* texts = row->add_child(std::make_unique<gfx::VBoxContainer>("Texts"));
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_separation(6);
  title_ = KitText::add(texts, TextRole::Body, "", "TitleLabel")->sized(UIStyle::FONT_SECTION_TITLE);
  title_->set_font(UIStyle::sans_bold_font(), 34);
  title_->set_ellipsis(true);
  title_->set_clip_text(true);
  auto* progress = texts->add_child(std::make_unique<gfx::HBoxContainer>("ProgressRow"));
  progress->set_separation(12);
  caption_ = KitText::add(progress, TextRole::Body, "", "ProgressCaption")->tinted(UIStyle::COLOR_MUD_WALL);
  bar_ = progress->add_child(std::make_unique<gfx::ProgressBar>("ProgressBar"));
  bar_->set_range(0, 100);
  bar_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  bar_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  bar_->set_custom_minimum_size({120, 18});
  bar_->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_FARM_PROGRESS_TRACK, .radius = 9}));
  bar_->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_LIFE_GREEN, .radius = 9}));
  value_ = KitText::add(progress, TextRole::Body, "", "ProgressValue");
  manager_ = KitText::add(texts, TextRole::Body, "", "ManagerLabel")->tinted(UIStyle::COLOR_LIFE_GREEN);
  manager_->set_ellipsis(true);
  manager_->set_clip_text(true);
  // Hidden until apply_view finds a manager to name, so that a plot without one leaves no empty
  // line.
  manager_->hide();
  note_ = KitText::add(texts, TextRole::Body, "", "NoteLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  note_->set_autowrap(true);
  auto* chips = texts->add_child(std::make_unique<gfx::GridContainer>("Chips"));
  chips_ = chips;
  chips->set_h_separation(10);
  chips->set_v_separation(4);
  water_ = chips->add_child(ResourceChip::instantiate());
  water_->set_name("WaterChip");
  ash_ = chips->add_child(ResourceChip::instantiate());
  ash_->set_name("AshChip");

  auto* side = row->add_child(std::make_unique<gfx::VBoxContainer>("HarvestColumn"));
  side->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  side->set_separation(6);
  harvest_ = side->add_child(std::make_unique<gfx::Button>("", "HarvestButton"));
  // Applies the width chosen before the build. It must come after art_, bar_, chips_ and harvest_
  // are set, because set_compact tests only row_ and then uses all of them.
  set_compact(compact_);
  harvest_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  ButtonLook::kind("primary")
      .disabled(UIStyle::button_style("secondary"))
      .text(UIStyle::COLOR_CARD_PAPER)
      .disabled_text(UIStyle::COLOR_MUD_WALL)
      .apply(harvest_);
  harvest_->pressed.connect(this, [this] {
    // plot_id_ is read at the moment of the press, so the one connection stays right after the
    // card is given another plot.
    if (!harvest_->disabled()) harvest_requested.emit(plot_id_);
  });
}

// Stores the choice first, so a call made before _on_ready is not lost. Later calls resize the
// living widgets in place, without a rebuild.
void FarmPlotDetailCard::set_compact(bool compact) {
  compact_ = compact;
  if (row_ == nullptr) return;  // applied once the card is built
  row_->set_separation(compact ? 10 : 18);
  art_->set_custom_minimum_size(compact ? gfx::Vec2{64, 64} : gfx::Vec2{112, 112});
  harvest_->set_custom_minimum_size(compact ? gfx::Vec2{128, 100} : gfx::Vec2{210, 110});
  bar_->set_custom_minimum_size({compact ? 60.f : 120.f, 18});
  // Side by side the two chips would shorten their words on a narrow card.
  chips_->set_columns(compact ? 1 : 2);
}

// Every widget that depends on the plot is written again on each call, in both the locked and the
// open case, so nothing of the previously shown plot remains.
void FarmPlotDetailCard::apply_view(const Value& data) {
  const bool locked = get_bool(data, "locked");
  plot_id_ = static_cast<int>(get_int(data, "id", 0));
  // The default covers only a missing key. An icon that is present but empty is caught by the
  // icon.empty() tests here and in the fallback drawing.
  const std::string icon = get_string(data, "crop_icon", SEED_ART);
  gfx::TextureRef tex = UIStyle::load_texture(icon.empty() ? SEED_ART : icon);
  icon_->set_texture(tex);
  // The picture and the drawing share the same full rect, so just one of them may be visible: the
  // texture if it loaded, else the drawing.
  icon_->set_visible(tex != nullptr);
  // Drawn while no art ships: the plot's deed while it is locked, else the crop growing there, else the
  // seed its picture names.
  std::string drawn = locked ? "thing/ledger_scroll" : StandInIcons::item_key(get_string(data, "crop_id"));
  if (drawn.empty()) drawn = StandInIcons::key_for_picture(icon.empty() ? SEED_ART : icon);
  drawing_->set_key(tex == nullptr ? drawn : std::string());
  drawing_->set_visible(tex == nullptr);

  title_->set_text(locked ? fmt("%s·田产已入账", get_string(data, "title", "预留荒垄"))
                          : get_string(data, "title", "尚未选定地垄"));
  // The clamp keeps bar and percent label within 0 to 100 and in step: a progress of 130 shows a
  // full bar and "100%".
  const int64_t p = std::clamp<int64_t>(get_int(data, "growth_progress", 0), 0, 100);
  bar_->set_value(static_cast<double>(p));
  caption_->set_text(locked ? "扩种进度" : "成长进度");
  value_->set_text(locked ? std::string("待扩种") : fmt("%d%%", p));

  if (locked) {
    water_->setup(Value{{"compact", true},
                        {"icon_text", "契"},
                        {"title", ""},
                        {"value", "田契在册"},
                        {"status", "positive"}});
    ash_->setup(Value{
        {"compact", true}, {"icon_text", "候"}, {"title", ""}, {"value", "待扩种"}, {"status", "warning"}});
  } else {
    const bool wet = get_bool(data, "is_watered");
    water_->setup(Value{{"compact", true},
                        {"icon_text", "水"},
                        {"title", ""},
                        {"value", wet ? "已浇水" : "土垄偏干"},
                        {"status", wet ? "positive" : "warning"}});
    const bool ash = get_bool(data, "has_ash");
    ash_->setup(Value{{"compact", true},
                      {"icon_text", "灰"},
                      {"icon_path", ASH_PARTICLE_ART},
                      {"title", ""},
                      {"value", ash ? "已施灰" : "未施灰"},
                      {"status", ash ? "positive" : "normal"}});
  }

  const std::string name = get_string(data, "manager_name");
  const std::string stored = get_string(data, "stored_manager_name");
  const std::string reason = get_string(data, "manager_inactive_reason");
  // An active manager with a name wins. Otherwise a stored name is shown only along with the
  // reason for the pause, in a duller colour; with either one missing the line is hidden.
  if (get_bool(data, "manager_active") && !name.empty()) {
    manager_->set_text(fmt("管事：%s（%s）", name, get_string(data, "manager_bonus_text")));
    manager_->set_color(UIStyle::COLOR_LIFE_GREEN);
    manager_->show();
  } else if (!stored.empty() && !reason.empty()) {
    manager_->set_text(fmt("管事：%s（%s，收益暂停）", stored, reason));
    manager_->set_color(UIStyle::COLOR_OLD_WOOD);
    manager_->show();
  } else {
    manager_->hide();
  }
  const std::string note = get_string(data, "growth_note");
  note_->set_text(note);
  note_->set_visible(!note.empty());

  const bool ripe = get_bool(data, "harvestable");
  harvest_->set_disabled(!ripe);
  // The order of the cases decides the wording: locked comes before ripe, ripe before empty, and
  // the countdown is what remains. With growth_days 5 and growth_stage 2 the last case reads
  // "预计收获", then "3 日后".
  if (locked) {
    harvest_->set_text("扩种条件\n首垄留种");
    harvest_->set_tooltip_text(get_string(data, "locked_reason", "完成第一垄试种并留足壮苗后开放扩种"));
  } else if (ripe) {
    harvest_->set_text("收获作物\n今日起薯");
    harvest_->set_tooltip_text("将成熟作物起垄入仓");
  } else if (get_string(data, "crop_stage") == "empty") {
    // Nothing grows yet: no day to count down to.
    harvest_->set_text("预计收获\n下种后");
    harvest_->set_tooltip_text("作物成熟后可在这里收获");
  } else {
    harvest_->set_text("预计收获\n" + remaining_text(data) + "后");
    harvest_->set_tooltip_text("作物成熟后可在这里收获");
  }
}

}  // namespace tv::ui
