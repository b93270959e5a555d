/*
 * Builds the defence page once, in the constructor, and afterwards only refills it: refresh_view()
 * turns the hub's snapshot into view_, and apply_view() hands that to the sections one after
 * another. The widgets made in build() stay for the life of the page and are shown or hidden by
 * phase, while slots, action buttons and log lines are cleared and made anew. A press travels the
 * other way: the chosen row's command is dispatched to the hub, its result goes onto the popup
 * card, and dismissing that card refreshes the page. The battle layer compares phase and wave with
 * the last ones seen, so repeated refreshes do not replay a banner. The page also keeps the guide
 * registry in step with the buttons it creates and drops.
 */
#include "ui/screens/defence/DefenseScreen.h"

// Sections: helpers · the scene stand-in · building · refresh and view ·
// event card · workspace · action dock · battle reports · rewards · battle
// banners · presses and results.

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/defence/BattleAnimationLayer.h"
#include "ui/components/defence/DefenseResultCard.h"
#include "ui/components/defence/DefenseSelectionPopup.h"
#include "ui/components/defence/DefenseSlotButton.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/VerticalBand.h"
#include "ui/components/navigation/LocalBackHeader.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppShell.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/defence/DefenseViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

constexpr const char* PANEL_LARGE = "assets/images/transparent/01_defense/028_panel_large.png";
// The limit is inclusive: a page 800 wide takes the narrow arrangement, one 801 wide the normal
// one.
constexpr float NARROW_WIDTH = 800;
// Minimum heights, from which DefenseScene works out its vertical proportions. At 300 the horizon
// lies at 165 and the wall top at 111; at 130 they lie at 71.5 and 48.1.
constexpr float SCENE_HEIGHT = 300, SCENE_HEIGHT_NARROW = 130;
constexpr const char* FEEDBACK_TEXT = "点守位点将、选工事、备物资；每一次安排后，守备预判都会立刻重算。";

// ============================================================================
// Helpers
// ============================================================================

gfx::VBoxContainer* column_in(gfx::PanelContainer* panel, const char* name, float gap = 12) {
  auto* c = panel->add_child(std::make_unique<gfx::VBoxContainer>(name));
  c->set_separation(gap);
  return c;
}

gfx::PanelContainer* large_panel(gfx::Control* parent, const char* name) {
  auto* p = parent->add_child(std::make_unique<gfx::PanelContainer>(name));
  p->set_style(UIStyle::texture_stylebox(PANEL_LARGE, 48, 28));
  return p;
}

// A two-line figure ("守备\n42") in its own small parchment frame. The paper is the light one: the
// outlook's green and red read on it, on the dark paper they do not.
gfx::Label* figure(gfx::HBoxContainer* row, const char* name) {
  // The row holds the frame and the frame holds the label; only the label is returned, since later
  // refreshes change just its text and colour.
  PaperPanel* frame = PaperPanel::add(row, PaperKind::Parchment, std::string(name) + "Frame")
                          ->filled(UIStyle::COLOR_CARD_PAPER)
                          ->framed(UIStyle::COLOR_MUD_WALL)
                          ->padded(10);
  // Each frame asks to expand, so the three figures of a row share its width instead of shrinking
  // to their words.
  frame->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Centred labels wrap, so their width never holds the row wider than the screen.
  gfx::Label* l = KitText::add(frame, TextRole::Tag, "", name)->wrapping();
  l->set_h_align(gfx::HAlign::Center);
  return l;
}

// Empties a box that is about to be refilled in the same call.
void clear(gfx::Control* box) {
  // Freed at the end of the frame: the button reporting this press may be among them.
  for (tv::Node* child : box->get_children()) {
    // Callers add the new children straight after this, so both sets are in the box until the
    // frame ends; hiding keeps the outgoing ones out of sight meanwhile. A node that is not a
    // control has nothing to hide and is only queued.
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
}

// Searches in list order and returns the first row whose label matches exactly. The result is a
// reference into details, so it must not be kept after the view it came from is replaced.
const Value& detail_row(const Value& details, const char* label_text) {
  for (const Value& row : details)
    if (row.is_object() && R::text(row, "label") == label_text) return row;
  // Static, because the function returns a reference: a local empty object would be gone by the
  // time the caller reads it.
  static const Value none = Value::object();
  return none;
}

// A label that is not found gives an empty row, which has no "value", so the caller's fallback
// appears instead.
std::string detail_value(const Value& details, const char* label_text, const char* fallback) {
  return R::text(detail_row(details, label_text), "value", fallback);
}

// ============================================================================
// The scene stand-in: the manor's gate at night, over which the weather plays
// ============================================================================

class DefenseScene : public gfx::Control {
 public:
  // Takes no touches, caption included, as the picture is only decoration. Clipping matters
  // because some of the drawing uses fixed pixel offsets, which could otherwise run past the card
  // on a small size.
  DefenseScene() : Control("DefenseSceneCard") {
    set_custom_minimum_size({0, SCENE_HEIGHT});
    set_mouse_filter(gfx::MouseFilter::Ignore);
    set_clip_contents(true);
    caption_ = add_child(std::make_unique<gfx::Label>("夜袭 · 院门外", "SceneCaption"));
    caption_->set_font(UIStyle::brush_title_font(), 36);
    caption_->set_color(UIStyle::COLOR_CARD_PAPER);
    caption_->set_outline(3, UIStyle::COLOR_OLD_WOOD);
    caption_->set_position({24, 16});
    caption_->set_mouse_filter(gfx::MouseFilter::Ignore);
  }

  // Paints back to front: sky, moon, ground, wall, gate, then the torches, fires and caltrops,
  // each over what came before. Heights and most widths are fractions of the card, so the picture
  // follows its size; changing the order would bury the later pieces.
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    // Before the first layout the card may have no real size, and there is nothing worth drawing
    // then.
    if (s.x <= 1 || s.y <= 1) return;
    const float horizon = s.y * 0.55f;
    draw_vertical_band(cv, s.x, 0, horizon, UIStyle::COLOR_DEFENCE_NIGHT_SKY,
                       UIStyle::COLOR_DEFENCE_NIGHT_HAZE);
    cv.draw_circle({s.x * 0.82f, s.y * 0.2f}, s.y * 0.08f, UIStyle::COLOR_DEFENCE_MOON);
    draw_vertical_band(cv, s.x, horizon, s.y, UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_FRAME_DARK);
    // The wall with its gate.
    const float wall_top = horizon - s.y * 0.18f;
    // The wall starts 0.18 of the height above the horizon and is 0.2 tall, so its foot reaches
    // slightly below the horizon and leaves no strip of sky under it. The gate starts 0.04 lower
    // and is 0.16 tall, which ends it on the same line.
    cv.draw_rect({0, wall_top, s.x, s.y * 0.2f}, UIStyle::COLOR_MUD_WALL);
    // Battlements: the step is a 18th of the width and each block half a step, so on a card 720
    // wide blocks of 20 alternate with gaps of 20. They start 10 above the wall and are 12 high,
    // overlapping it by 2 so that no seam shows.
    for (int i = 0; i < 18; ++i)
      cv.draw_rect({s.x * float(i) / 18, wall_top - 10, s.x / 36, 12}, UIStyle::COLOR_MUD_WALL);
    const float gx = s.x * 0.44f, gw = s.x * 0.12f;
    cv.draw_rect({gx, wall_top + s.y * 0.04f, gw, s.y * 0.16f}, UIStyle::COLOR_FRAME_DARK);
    // Torches at the gate and the raiders' fires on the road.
    // Poles and flames in proportion: a small phone's lower picture keeps them clear of the caption.
    const float pole = s.y * 0.1f;
    // One torch stands 24 pixels outside each edge of the gate. At height 300 the pole is 30 and
    // the flame's radius 10, centred at 75; at height 130 the pole is 13 and the radius about 4.3,
    // centred at 32.5.
    for (float x : {gx - 24.f, gx + gw + 24.f}) {
      cv.draw_rect({x - 3, wall_top - pole, 6, pole}, UIStyle::COLOR_OLD_WOOD);
      cv.draw_circle({x, wall_top - pole * 1.2f}, std::min(10.f, pole / 3.f), UIStyle::COLOR_DEFENCE_TORCH);
    }
    // Seven fires run from 0.08 to 0.86 of the width, while i % 3 cycles their height through 0.8,
    // 0.85 and 0.9 so they do not stand in a line.
    for (int i = 0; i < 7; ++i) {
      const float x = s.x * (0.08f + 0.13f * float(i)), y = s.y * (0.8f + 0.05f * float(i % 3));
      cv.draw_circle({x, y}, 6, UIStyle::COLOR_DEFENCE_RAIDER_FIRE);
    }
    // Caltrops before the gate.
    for (int i = 0; i < 6; ++i) {
      // Spaced by fixed pixels from the gate's left edge, unlike the gate itself, which scales. On
      // a card 1000 wide the gate spans 440 to 560 and the crosses stand from 350 to 650.
      const float x = gx - 90 + float(i) * 60, y = horizon + s.y * 0.1f;
      cv.draw_line({x - 14, y + 12}, {x + 14, y - 12}, UIStyle::COLOR_CRACKED_EARTH, 4);
      cv.draw_line({x - 14, y - 12}, {x + 14, y + 12}, UIStyle::COLOR_CRACKED_EARTH, 4);
    }
  }

 private:
  gfx::Label* caption_ = nullptr;
};

// A reward card: its picture when we ship one, else a paper card with its name.
gfx::TextureRect* reward_card(gfx::HBoxContainer* row, const char* name, const Value& reward) {
  // The holder keeps the paper card and the picture as siblings filling the same space.
  // apply_rewards() later finds the paper card from the picture, through this parent and the name
  // "StandIn", so neither the nesting nor that name can change alone.
  auto* holder = row->add_child(std::make_unique<gfx::Control>(std::string(name) + "Holder"));
  holder->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  holder->set_custom_minimum_size({0, 200});
  auto* stand_in = holder->add_child(std::make_unique<gfx::PanelContainer>("StandIn"));
  stand_in->set_full_rect();
  stand_in->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 14));
  auto* col = stand_in->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_alignment(gfx::BoxAlignment::Center);
  col->set_separation(6);
  const std::string title = R::text(reward, "name");
  auto* disc = col->add_child(std::make_unique<GlyphDisc>(text_cut(title, 1, ""), "Glyph"));
  disc->set_custom_minimum_size({72, 72});
  disc->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  disc->set_font(UIStyle::brush_title_font(), 40);
  disc->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  disc->set_color(UIStyle::COLOR_CARD_PAPER);
  gfx::Label* t = KitText::add(col, TextRole::Tag, "", "RewardName")->wrapping();
  t->set_text(title);
  t->set_h_align(gfx::HAlign::Center);
  gfx::Label* v =
      KitText::add(col, TextRole::Body, "", "RewardValue")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  v->set_text(R::text(reward, "value"));
  v->set_h_align(gfx::HAlign::Center);
  // Added after the paper card so that it lies over it. It starts without a texture, which leaves
  // the paper card visible until a picture is loaded.
  auto* picture = holder->add_child(std::make_unique<gfx::TextureRect>(nullptr, name));
  picture->set_full_rect();
  picture->set_expand(true);
  picture->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  return picture;
}

}  // namespace

// Counts only rows that are objects. Three slots with one filled give "已定 1/3", three with none
// filled give "待定 0/3", and a list without rows, or a value that is no list, gives an empty text
// so the heading stands alone.
std::string DefenseScreen::slots_progress(const Value& rows) {
  int total = 0, filled = 0;
  if (rows.is_array())
    for (const Value& row : rows) {
      if (!row.is_object()) continue;
      ++total;
      if (R::flag(row, "filled")) ++filled;
    }
  if (total == 0) return "";
  return filled > 0 ? fmt("已定 %d/%d", filled, total) : fmt("待定 0/%d", total);
}

// Used when a row brings no icon_text of its own. The tests run in order and the first match wins:
// an id holding both "raid" and "granary" gets 战, not 仓.
std::string DefenseScreen::fallback_action_icon(const std::string& id) {
  if (id.find("auto") != std::string::npos) return "阵";
  if (id.find("raid") != std::string::npos || id.find("wave") != std::string::npos) return "战";
  if (id.find("granary") != std::string::npos) return "仓";
  return "守";
}

// ============================================================================
// Building
// ============================================================================

DefenseScreen::DefenseScreen() : Control("DefenseScreen") {
  // The whole tree is built here, before any hub or snapshot exists, so a later refresh can count
  // on every widget from build() being there.
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build();
}

DefenseScreen::~DefenseScreen() = default;

// Runs once. The pointers stored here do not own anything: the tree does, and the members stay
// valid because these widgets are never cleared, only their contents are.
void DefenseScreen::build() {
  auto* shell = add_child(std::make_unique<AppShell>());
  gfx::VBoxContainer* main = shell->get_content_root();
  main->set_separation(12);

  header_ = main->add_child(std::make_unique<LocalBackHeader>());
  header_->set_name("LocalBackHeader");
  header_->back_pressed.connect(this, [this] { go_back(); });

  auto* scroll = main->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // With sideways scrolling off, the content has to fit the page width, which is why long texts
  // here wrap or are cut with an ellipsis.
  scroll->set_horizontal_enabled(false);
  auto* content = scroll->add_child(std::make_unique<gfx::VBoxContainer>("ContentVBox"));
  content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content->set_separation(UIStyle::CARD_GAP);

  status_bar_ = content->add_child(std::make_unique<TopStatusBar>());
  status_bar_->set_name("TopStatusBar");

  // Event card.
  event_card_ = large_panel(content, "BattleEventCard");
  gfx::VBoxContainer* ec = column_in(event_card_, "EventColumn", 10);
  auto* title_row = ec->add_child(std::make_unique<gfx::HBoxContainer>("EventTitleRow"));
  title_row->set_separation(16);
  event_title_ = KitText::add(title_row, TextRole::Heading, "", "EventTitle")->tinted(UIStyle::COLOR_INK);
  event_title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  event_title_->set_ellipsis(true);
  event_title_->set_clip_text(true);
  threat_ = title_row->add_child(std::make_unique<GlyphDisc>("", "ThreatBadge"));
  threat_->set_custom_minimum_size({76, 76});
  threat_->set_font(UIStyle::brush_title_font(), 34);
  // The disc colour belongs to GlyphDisc, and the cast holds because the object was created as one
  // just above.
  static_cast<GlyphDisc*>(threat_)->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  threat_->set_color(UIStyle::COLOR_CARD_PAPER);
  event_body_ = KitText::add(ec, TextRole::Body, "", "EventBody")->wrapping();
  event_details_ =
      KitText::add(ec, TextRole::Tag, "", "EventDetails")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  event_stage_ =
      KitText::add(ec, TextRole::Body, "", "EventStage")->tinted(UIStyle::COLOR_FAMINE_RED)->wrapping();

  scene_card_ = content->add_child(std::make_unique<DefenseScene>());

  // Deployment workspace.
  workspace_ = large_panel(content, "PhaseWorkspace");
  gfx::VBoxContainer* wc = column_in(workspace_, "WorkspaceColumn", 12);
  workspace_title_ =
      KitText::add(wc, TextRole::Heading, "", "WorkspaceTitle")->tinted(UIStyle::COLOR_INK)->wrapping();
  workspace_title_->set_h_align(gfx::HAlign::Center);
  // Heading and row come in as references to the member pointers, so each call fills two members.
  // Both widgets are appended to the same column, which makes the order of the three calls the
  // order on the page.
  auto section = [&](const char* heading_name, const char* row_name, gfx::Label*& heading,
                     gfx::HBoxContainer*& row) {
    heading = KitText::add(wc, TextRole::Tag, "", heading_name)->tinted(UIStyle::COLOR_OLD_WOOD);
    row = wc->add_child(std::make_unique<gfx::HBoxContainer>(row_name));
    row->set_separation(12);
  };
  section("DefenderHeading", "DefenderSlots", defender_heading_, defender_slots_);
  section("NodeHeading", "NodeSlots", node_heading_, node_slots_);
  section("SupplyHeading", "SupplySlot", supply_heading_, supply_slot_);

  feedback_ = PaperPanel::add(content, PaperKind::Parchment, "DefenseSceneFeedback")
                  ->padded(20)
                  ->framed(UIStyle::COLOR_GRAIN_GOLD);
  gfx::Label* feedback_line = KitText::add(feedback_, TextRole::Body, "", "FeedbackLine")
                                  ->tinted(UIStyle::COLOR_MUD_WALL)
                                  ->wrapping();
  feedback_line->set_text(FEEDBACK_TEXT);

  // Action dock.
  gfx::PanelContainer* dock = large_panel(content, "ActionDock");
  gfx::VBoxContainer* dc = column_in(dock, "DockColumn", 12);
  preview_row_ = dc->add_child(std::make_unique<gfx::HBoxContainer>("PreviewRow"));
  preview_row_->set_separation(12);
  defense_preview_ = figure(preview_row_, "DefensePreview");
  enemy_preview_ = figure(preview_row_, "EnemyPreview");
  outlook_preview_ = figure(preview_row_, "OutlookPreview");
  outlook_hint_ =
      KitText::add(dc, TextRole::Body, "", "OutlookHint")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  wave_row_ = dc->add_child(std::make_unique<gfx::HBoxContainer>("WaveStatusRow"));
  wave_row_->set_separation(12);
  wall_status_ = figure(wave_row_, "WallStatus");
  guard_status_ = figure(wave_row_, "GuardStatus");
  enemy_status_ = figure(wave_row_, "EnemyStatus");
  wave_hint_ = KitText::add(dc, TextRole::Body, "", "WaveHint")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  // Set once here; a refresh changes only whether this line is visible.
  wave_hint_->set_text(WAVE_HINT);
  // Three places for the action buttons: one main order, up to two beside each other below it, and
  // rows of pairs for the wave and its aftermath. render_action_buttons() decides which place a
  // row goes to.
  primary_slot_ = dc->add_child(std::make_unique<gfx::VBoxContainer>("PrimaryActionSlot"));
  secondary_row_ = dc->add_child(std::make_unique<gfx::HBoxContainer>("SecondaryRow"));
  secondary_row_->set_separation(12);
  tactic_grid_ = dc->add_child(std::make_unique<gfx::VBoxContainer>("TacticGrid"));
  tactic_grid_->set_separation(12);

  scene_summary_ =
      KitText::add(content, TextRole::Body, "", "SceneSummary")->tinted(UIStyle::COLOR_OLD_WOOD)->wrapping();
  scene_summary_->set_h_align(gfx::HAlign::Center);

  // Battle reports.
  gfx::PanelContainer* logs = PaperPanel::add(content, PaperKind::Parchment, "BattleLogCard")->padded(20);
  gfx::VBoxContainer* lc = column_in(logs, "LogColumn", 10);
  log_toggle_ = lc->add_child(std::make_unique<gfx::Button>("最近战报", "LogToggleButton"));
  ButtonLook::stamp("normal").text(UIStyle::COLOR_INK).apply(log_toggle_);
  log_toggle_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  log_toggle_->set_custom_minimum_size({0, 72});
  // Opening or closing the list needs no new snapshot: it draws again from last_logs_, kept by the
  // last refresh.
  log_toggle_->pressed.connect(this, [this] {
    logs_expanded_ = !logs_expanded_;
    render_logs();
  });
  log_box_ = lc->add_child(std::make_unique<gfx::VBoxContainer>("LogVBox"));
  log_box_->set_separation(8);

  // Rewards (pictures when we ship them; paper stand-ins otherwise).
  rewards_panel_ = PaperPanel::add(content, PaperKind::Parchment, "RewardPreviewPanel")
                       ->padded(20)
                       ->framed(UIStyle::COLOR_GRAIN_GOLD);
  auto* reward_row = rewards_panel_->add_child(std::make_unique<gfx::HBoxContainer>("RewardRow"));
  reward_row->set_separation(16);
  // The cards get their names and values from a view of an empty snapshot, so they read properly
  // before a hub is bound. This relies on that view listing at least two rewards, the bandits' one
  // first. Later refreshes change only the pictures, not these words.
  const Value standing = DefenseViewModel::build_defense_view(Value::object())["rewards"];
  reward_bandits_ = reward_card(reward_row, "RewardBandits", standing[0]);
  reward_prestige_ = reward_card(reward_row, "RewardPrestige", standing[1]);
  rewards_panel_->hide();

  // Result popup, above everything but kept before the selection popup.
  result_popup_ =
      add_child(std::make_unique<PopupShell>("ActionResultPopup", UIStyle::COLOR_DEFENCE_RESULT_DIM));
  // The higher z index puts the result card over the selection popup at 100, even though that
  // popup is moved to the end of the children.
  result_popup_->set_z_index(110);
  // Closing has one route: the card's click asks the popup to dismiss, and the dismissed signal
  // runs hide_action_result(), where the refresh happens. Hiding the popup directly would leave
  // the page showing the state before the command.
  result_popup_->dismissed.connect(this, [this] { hide_action_result(); });
  result_margin_ = result_popup_->add_child(std::make_unique<gfx::MarginContainer>("PopupMargin"));
  result_card_ = result_margin_->add_child(std::make_unique<DefenseResultCard>());
  result_card_->clicked.connect(this, [this] { result_popup_->dismiss(); });
  result_popup_->hide();

  selection_ = add_child(std::make_unique<DefenseSelectionPopup>());
  selection_->set_z_index(100);
  selection_->command_selected.connect(this, [this](const Value& command) { on_selection_command(command); });
}

void DefenseScreen::_enter_tree() {
  // The layer is created on the first entry only. Adding it appends it after the selection popup,
  // so the popup is moved back to the end.
  if (battle_layer_ == nullptr) {
    battle_layer_ = add_child(std::make_unique<BattleAnimationLayer>());
    battle_layer_->set_banner_over(scene_card_);
    move_child(selection_, int64_t(get_child_count()) - 1);
  }
  // Entering the tree again does not refresh a second time. The flag is set before the hub is
  // checked, so the warning is not repeated on each entry either.
  if (entered_) return;
  entered_ = true;
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  refresh_view();
}

// Ignores its parameters. Called before the page is in the tree or has a hub, it does nothing and
// the first refresh is left to _enter_tree(); called later, it refreshes at once.
void DefenseScreen::setup(const Value& /*params*/) {
  if (is_inside_tree() && hub_ != nullptr) {
    entered_ = true;
    refresh_view();
  }
}

// ============================================================================
// Refresh and view
// ============================================================================

void DefenseScreen::refresh_view() {
  // Without a hub the page keeps what it shows. Otherwise view_ is replaced as a whole, so
  // references taken from the earlier view must not be used after this call.
  if (hub_ == nullptr) return;
  view_ = DefenseViewModel::build_defense_view(*hub_->snapshot());
  apply_view();
}

void DefenseScreen::apply_view() {
  // The status bar under the header says the day's weather: the header leaves it to it.
  Value header{{"title", "庄园防务"}, {"weather_text", ""}, {"temperature_text", ""}, {"weather_icon", ""}};
  // The logo is offered only if its picture really loads; otherwise the header gets the same title
  // as text.
  if (UIStyle::load_texture(TITLE_LOGO))
    header["title_logo"] = TITLE_LOGO;
  else
    header["title_text"] = "庄园防务";
  header_->setup(header);
  // A small phone takes the four chips two by two and the weather under the day, so their words
  // read whole instead of cut short.
  const float page_w = viewport() != nullptr ? viewport()->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  // A width of 1 or less means the viewport has no usable size yet, and counts as wide rather than
  // narrow. Without a viewport the standard page width decides.
  const bool narrow = page_w > 1 && page_w <= NARROW_WIDTH;
  status_bar_->setup(Value{{"day_text", R::text(view_, "day_text")},
                           {"weather_text", R::text(view_, "weather_text")},
                           {"show_header", true},
                           {"weather_below", narrow},
                           {"max_columns", narrow ? 2 : 0},
                           {"chips", R::list(view_, "chips")}});
  // A small phone has room under the status for the event card or the slots, not both: the
  // gate's picture, lower, and the slots the player fills come first there, the raid's card
  // after them. The gate stays above the slots: the intro's guide shows it first, and the slots
  // are still in sight once it has.
  tv::Node* content = event_card_->get_parent();
  // Counted from the status bar instead of written as a number, so the block stays right below it
  // if something is ever put above.
  const int64_t first = status_bar_->get_index() + 1;
  const std::vector<gfx::Control*> order =
      narrow ? std::vector<gfx::Control*>{scene_card_, workspace_, feedback_, event_card_}
             : std::vector<gfx::Control*>{event_card_, scene_card_, workspace_, feedback_};
  // Filling the places from the top down means a later move never shifts one already settled. With
  // the status bar at 0 on a small phone, the scene goes to 1, the workspace to 2, the feedback to
  // 3 and the event card to 4; the dock stays at 5. Repeating it on a settled order changes
  // nothing.
  for (size_t i = 0; i < order.size(); ++i) content->move_child(order[i], first + int64_t(i));
  scene_card_->set_custom_minimum_size({0, narrow ? SCENE_HEIGHT_NARROW : SCENE_HEIGHT});
  apply_battle_event();
  apply_workspace();
  apply_action_dock();
  scene_summary_->set_text(R::text(view_, "scene_summary", "守夜安排尚未落账"));
  // Kept apart from view_ so that the toggle button can redraw the reports between refreshes.
  last_logs_ = R::list(view_, "battle_logs");
  render_logs();
  apply_rewards();
  // Comes last, so a banner starts over a page whose sections already have their new contents and
  // places.
  handle_battle_animation();
}

// ============================================================================
// Event card
// ============================================================================

void DefenseScreen::apply_battle_event() {
  // Every field has a wording to fall back on, so an event with missing parts still gives a
  // readable card.
  const Value& event = R::section(view_, "battle_event");
  event_title_->set_text(R::text(event, "title", "夜袭预警"));
  event_body_->set_text(R::text(event, "body", "院外脚步渐近，守夜名册还要再查一遍。"));
  threat_->set_text(R::text(event, "threat", "未明"));
  const Value& details = R::list(event, "details");
  // The Chinese labels are lookup keys and must match the view model's labels exactly. A label
  // renamed there would raise no error here; the card would just show "未明".
  event_details_->set_text(fmt("敌人 %s｜波次 %s｜方向 %s", detail_value(details, "敌人人数", "未明"),
                               detail_value(details, "预计波次", "未明"),
                               detail_value(details, "袭击方向", "未明")));
  event_stage_->set_text(
      fmt("当前：%s  %s", detail_value(details, "当前阶段", "防务筹备"), R::text(event, "threat_hint")));
}

// ============================================================================
// Workspace
// ============================================================================

void DefenseScreen::apply_workspace() {
  const Value& ws = R::section(view_, "workspace");
  const std::string phase = R::text(ws, "phase", "deployment");
  const bool deployment = phase == "deployment";
  workspace_->set_visible(deployment);
  feedback_->set_visible(deployment);
  // Outside deployment the slots are left as they were, hidden with their panel; the next refresh
  // in deployment builds them again.
  if (!deployment) return;
  workspace_title_->set_text(R::text(ws, "title", "守夜军令簿"));
  const Value& defenders = R::list(ws, "defender_slots");
  const Value& nodes = R::list(ws, "node_slots");
  const Value& supply = R::section(ws, "supply_slot");
  defender_heading_->set_text(fmt("一、点将守位  %s", slots_progress(defenders)));
  node_heading_->set_text(fmt("二、选择工事  %s", slots_progress(nodes)));
  supply_heading_->set_text(fmt("三、备下物资  %s", R::flag(supply, "filled") ? "已备" : "待备"));
  // Replaces all buttons of one row. Rows that are empty or no objects get no button.
  auto fill = [this](gfx::HBoxContainer* place, const Value& rows) {
    clear(place);
    for (const Value& row : rows) {
      if (!row.is_object() || row.empty()) continue;
      auto* button = place->add_child(std::make_unique<DefenseSlotButton>());
      button->setup(row);
      // The receiver is the button, which goes away at the next clear(). The captured screen is
      // its ancestor and therefore outlives it.
      button->slot_selected.connect(button, [this](const Value& slot) { on_slot_selected(slot); });
    }
  };
  fill(defender_slots_, defenders);
  fill(node_slots_, nodes);
  // Supply is a single object, not a list; it is wrapped in a list of one so the same helper
  // serves, and an empty one leaves the row bare.
  fill(supply_slot_, supply.empty() ? Value::array() : Value::array({supply}));
}

// ============================================================================
// Action dock
// ============================================================================

void DefenseScreen::apply_action_dock() {
  const Value& ws = R::section(view_, "workspace");
  const std::string phase = R::text(ws, "phase", "deployment");
  const bool deployment = phase == "deployment", standby = phase == "standby", wave = phase == "wave";
  // What each phase shows: deployment has the preview, hint, main order and secondary row; standby
  // the same without the secondary row; wave has the three status figures, their hint and the
  // grid; aftermath only the grid. An unknown phase hides them all, while a missing one counts as
  // deployment.
  preview_row_->set_visible(deployment || standby);
  outlook_hint_->set_visible(deployment || standby);
  wave_row_->set_visible(wave);
  wave_hint_->set_visible(wave);
  primary_slot_->set_visible(deployment || standby);
  secondary_row_->set_visible(deployment);
  tactic_grid_->set_visible(wave || phase == "aftermath");

  const Color ink = UIStyle::COLOR_INK, positive = UIStyle::text_color_for_status("positive");
  if (deployment) {
    const Value& outlook = R::section(ws, "outlook");
    defense_preview_->set_text(fmt("守备\n%d", R::whole(ws, "defense_score")));
    enemy_preview_->set_text(fmt("敌压\n%d", R::whole(ws, "enemy_pressure")));
    // The colour has to be set back to ink here, because standby tints this same label and the
    // tint would otherwise carry over into the next deployment.
    enemy_preview_->set_color(ink);
    outlook_preview_->set_text(fmt("预判\n%s", R::text(outlook, "label", "未明")));
    outlook_preview_->set_color(UIStyle::text_color_for_status(R::text(outlook, "tone", "warning")));
    outlook_hint_->set_text(R::text(outlook, "body", "点将与选工事后，预判会立刻刷新。"));
  } else if (standby) {
    // Zero or less means no day is known: 12 gives "第12日", 0 gives "待探".
    const int64_t next = R::whole(ws, "next_raid_day");
    defense_preview_->set_text(fmt("守备\n%d", R::whole(ws, "defense_score")));
    enemy_preview_->set_text("来敌\n已退");
    enemy_preview_->set_color(positive);
    outlook_preview_->set_text(fmt("下一股\n%s", next > 0 ? fmt("第%d日", next) : std::string("待探")));
    outlook_preview_->set_color(positive);
    outlook_hint_->set_text("安定期：布防账先留着，粮仓、院墙和士气都可以趁空补一补。");
  } else if (wave) {
    // The upper limits of 100, 100 and 120 are part of the text. The values are printed as they
    // come, not clamped to them.
    wall_status_->set_text(fmt("围墙\n%d/100", R::whole(ws, "wall_hp")));
    guard_status_->set_text(fmt("守军士气\n%d/100", R::whole(ws, "guard_morale")));
    enemy_status_->set_text(fmt("敌军胆气\n%d/120", R::whole(ws, "enemy_morale")));
  }
  render_action_buttons(phase);
}

void DefenseScreen::render_action_buttons(const std::string& phase) {
  // Kept because each button reports only an index, which on_action_pressed() looks up in this
  // list.
  actions_list_ = R::list(view_, "actions");
  // The guide points at the order that moves the raid on (none while its night is to come).
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.register_target(guide_ids::PAGE_BACK, header_->back_button());
  // Must come before the clearing below: guided_ points at a button that is about to be queued for
  // freeing, and the registry should not go on holding it.
  if (guided_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guided_);
  guided_ = nullptr;
  const std::string mainline = R::text(view_, "mainline_action_id");
  clear(primary_slot_);
  clear(secondary_row_);
  clear(tactic_grid_);
  const bool grid = phase == "wave" || phase == "aftermath";
  // The old buttons are already gone at this point, so a phase not known here leaves the dock
  // empty rather than with stale orders.
  if (!grid && phase != "deployment" && phase != "standby") return;
  gfx::HBoxContainer* pair = nullptr;
  int secondaries = 0;
  bool primary_done = false;
  for (size_t i = 0; i < actions_list_.size(); ++i) {
    const Value& row = actions_list_[i];
    if (!row.is_object() || row.empty()) continue;
    gfx::Control* place = nullptr;
    if (grid) {
      // Rows are paired by their index: 0 and 1 share TacticRow0, 2 and 3 share TacticRow1. The
      // null test covers a list whose first entry was skipped, where entry 1 has to open the row
      // itself.
      if (i % 2 == 0 || pair == nullptr) {
        pair =
            tactic_grid_->add_child(std::make_unique<gfx::HBoxContainer>(fmt("TacticRow%d", int64_t(i / 2))));
        pair->set_separation(12);
      }
      place = pair;
    } else if (!primary_done) {
      // The first usable row becomes the main order. Deployment then takes two more and standby
      // none, so those phases show at most three buttons and one; the loop stops at the first row
      // without a place.
      place = primary_slot_;
      primary_done = true;
    } else if (phase == "deployment" && secondaries < 2) {
      place = secondary_row_;
      ++secondaries;
    } else {
      break;
    }
    const bool enabled = R::flag(row, "enabled", true);
    const std::string id = R::text(row, "id");
    // Translates a view row into the card's fields. The "desc" and "cost_desc" spellings win over
    // "description" and "cost" when present. A disabled row is drawn as locked whatever its type
    // says, but keeps its reason.
    Value card{{"id", id},
               {"icon_text", R::text(row, "icon_text", fallback_action_icon(id))},
               {"title", R::text(row, "title", "防务行动")},
               {"description", has(row, "desc") ? R::text(row, "desc") : R::text(row, "description")},
               {"cost", has(row, "cost_desc") ? R::text(row, "cost_desc") : R::text(row, "cost")},
               {"type", enabled ? R::text(row, "type", "secondary") : std::string("disabled")},
               {"state", enabled ? "available" : "locked"},
               {"command", R::copy_dict(row, "command")},
               {"disabled_reason", R::text(row, "disabled_reason")},
               {"readable_font", true},
               {"narrow_stack_layout", true}};
    std::unique_ptr<ActionChoiceButton> button = ActionChoiceButton::instantiate();
    button->set_name(fmt("DefenseAction%d", int64_t(i)));
    button->set_meta("action_id", id);
    // Locked buttons still report their press, so that on_action_pressed() can tell the player why
    // the order is blocked instead of staying silent.
    button->emit_locked_actions = true;
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    ActionChoiceButton* b = place->add_child(std::move(button));
    b->setup(card);
    // A disabled order is not offered to the guide even when it is the mainline one; guided_ then
    // stays null and nothing needs taking out next time.
    if (!mainline.empty() && id == mainline && enabled) {
      guide.register_target(guide_ids::MAINLINE_ACTION, b);
      guided_ = b;
    }
    // The place in actions_list_, not the place on screen, so skipped rows do not shift which
    // order a button stands for.
    const int index = int(i);
    b->action_selected.connect(b, [this, index](const Value&) { on_action_pressed(index); });
  }
}

// ============================================================================
// Battle reports
// ============================================================================

void DefenseScreen::render_logs() {
  // Folded, the box shows just the first entry while the button still gives the full number: five
  // reports read "最近战报（5条）▾ 展开" above one line. With none, the button keeps its plain title and
  // the box stays empty.
  clear(log_box_);
  const size_t count = last_logs_.size();
  log_toggle_->set_text(
      count == 0 ? std::string("最近战报")
                 : fmt("最近战报（%d条）%s", int64_t(count), logs_expanded_ ? "▴ 收起" : "▾ 展开"));
  for (size_t i = 0; i < count && (logs_expanded_ || i == 0); ++i) {
    const Value& row = last_logs_[i];
    if (!row.is_object()) continue;
    auto* line = log_box_->add_child(std::make_unique<gfx::HBoxContainer>(fmt("LogLine%d", int64_t(i))));
    line->set_separation(12);
    auto* seal = line->add_child(std::make_unique<GlyphDisc>(R::text(row, "avatar_text", "报"), "Avatar"));
    seal->set_custom_minimum_size({50, 50});
    seal->set_square(true);
    seal->set_disc_color(UIStyle::COLOR_STAMP_RED);
    seal->set_color(UIStyle::COLOR_CARD_PAPER);
    seal->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
    // Holds the seal at the top of the line when the report beside it wraps over several rows; the
    // time below does the same.
    seal->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
    gfx::Label* content = KitText::add(line, TextRole::Body, "", "Content")->wrapping();
    content->set_text(R::text(row, "content"));
    content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    gfx::Label* time = KitText::add(line, TextRole::Body, "", "Time")->tinted(UIStyle::COLOR_MUD_WALL);
    time->set_text(R::text(row, "time"));
    time->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  }
}

// ============================================================================
// Rewards
// ============================================================================

void DefenseScreen::apply_rewards() {
  rewards_panel_->set_visible(R::flag(view_, "show_rewards"));
  const Value& rewards = R::list(view_, "rewards");
  // Both pictures are addressed by position, so a shorter list changes neither of them.
  if (rewards.size() < 2) return;
  auto load = [](gfx::TextureRect* picture, const Value& reward) {
    // If the texture does not load, the picture stays as it is and the paper card remains. Once a
    // picture has loaded, its paper card is hidden and nothing here brings it back.
    if (gfx::TextureRef tex = UIStyle::load_texture(R::text(reward, "texture"))) {
      picture->set_texture(tex);
      if (auto* stand_in = picture->get_parent()->get_node_as<gfx::Control>("StandIn")) stand_in->hide();
    }
  };
  load(reward_bandits_, rewards[0]);
  load(reward_prestige_, rewards[1]);
}

// ============================================================================
// Battle banners
// ============================================================================

void DefenseScreen::handle_battle_animation() {
  const Value& event = R::section(view_, "battle_event");
  const std::string phase = R::text(event, "phase");
  const int64_t wave = R::whole(event, "wave_num");
  // A refresh follows nearly every press, so the same phase and wave must not start the banner
  // again. Going from wave 1 to wave 2 within "wave_choice" does count as a change and announces
  // the new wave.
  if (phase == last_battle_phase_ && wave == last_wave_num_) return;
  // Remembered before the layer is checked, so a change that arrives while there is no layer is
  // skipped and not played late.
  last_battle_phase_ = phase;
  last_wave_num_ = wave;
  if (battle_layer_ == nullptr) return;
  // These are the event's own phase names: "wave_choice" here goes with a different field from the
  // workspace's "wave". Any phase other than the two handled clears what the layer still shows.
  if (phase == "wave_choice")
    battle_layer_->show_wave_start(wave, R::text(event, "direction", "西"), R::whole(event, "enemy_count"));
  else if (phase == "aftermath")
    R::flag(event, "victory") ? battle_layer_->show_victory() : battle_layer_->show_defeat();
  else
    battle_layer_->clear_combat();
}

// ============================================================================
// Presses and results
// ============================================================================

void DefenseScreen::on_action_pressed(int index) {
  // The index was fixed when the button was made, so it is checked against the list as it stands
  // now.
  if (index < 0 || size_t(index) >= actions_list_.size()) return;
  // A copy, so the row and the command read from it do not depend on actions_list_, which every
  // render replaces.
  const Value row = actions_list_[size_t(index)];
  // Handled before the enabled test and without a dispatch, so the way home works whatever the
  // row's state.
  if (R::text(row, "id") == "return_home") return go_back();
  if (!R::flag(row, "enabled", true)) {
    BlockedFeedbackHelper::show_blocked_feedback(this, hub_, row);
    return;
  }
  const Value& command = R::section(row, "command");
  if (command.empty() || hub_ == nullptr) return;
  // The view waits for the card to be dismissed, so the banner this causes plays after it.
  show_action_result(hub_->dispatch(command));
}

void DefenseScreen::on_slot_selected(const Value& slot) {
  selection_->setup(slot);
  // Brings the popup behind no other child of the page, in case something was added after it.
  move_child(selection_, int64_t(get_child_count()) - 1);
}

void DefenseScreen::on_selection_command(const Value& command) {
  if (hub_ == nullptr || !command.is_object() || command.empty()) return;
  // The result is held by value because refresh_view() runs before it is shown. Unlike an action
  // press, a slot choice refreshes first, so the slot and the outlook are already new behind the
  // card.
  const Value result = hub_->dispatch(command);
  refresh_view();
  show_action_result(result);
}

void DefenseScreen::show_action_result(const Value& result) {
  result_card_->setup(result);
  // Outside a viewport the design page size stands in, so the bounds can still be worked out.
  const Vec2 vp = viewport() != nullptr ? viewport()->viewport_size()
                                        : Vec2{float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
  UIStyle::apply_centered_popup_bounds(result_margin_, vp, UIStyle::POPUP_MAX_WIDTH,
                                       UIStyle::POPUP_RESULT_HEIGHT);
  // Made fully transparent before it is shown; otherwise the card would flash at full strength for
  // a frame before the fade begins.
  result_popup_->set_modulate({1, 1, 1, 0});
  result_popup_->show();
  // Put away first: the guide's pointer moves onto the card while it shows.
  GuideTargetRegistry::widgets().register_target(guide_ids::RESULT_CARD, result_card_);
  result_popup_->create_tween()->tween_property(result_popup_, gfx::ControlProperty::Alpha, 1.f,
                                                UIStyle::MOTION_CARD_IN);
}

// Withdraws the card from the guide before refreshing, as the refresh registers the next mainline
// button. For an action press this is also the first time the page shows what the command changed.
void DefenseScreen::hide_action_result() {
  result_popup_->hide();
  GuideTargetRegistry::widgets().unregister_target(guide_ids::RESULT_CARD, result_card_);
  refresh_view();
}

// Puts a blocked reason on the same card as a result, so it closes the same way and ends in a
// refresh too.
void DefenseScreen::_show_blocked_fallback(const std::string& text) {
  show_action_result(Value{{"title", "暂不能行动"}, {"body", text}, {"blocked", true}});
}

void DefenseScreen::go_back() {
  // Without a router above the page there is nowhere to go, and the press does nothing. BACK_ROUTE
  // is the destination when there is no earlier page to return to.
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(BACK_ROUTE);
}

}  // namespace tv::ui
