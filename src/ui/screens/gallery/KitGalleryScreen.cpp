/*
 * Ten tabbed pages of sample widgets are built here, one page per entry of the page table, with
 * sample data filled in by hand. Mounting puts the font and audio services on the tree root and
 * then adds the screen; its ready step builds the frame, fills the pages in one pass and shows one
 * of them. Afterwards a tab only changes which page is visible. Popups and result feedback open on
 * an overlay layer outside the pages. The ledgers, the weather and the feedback samples share one
 * game data hub, and the weather page keeps its weather, hour and place between presses.
 */
#include "ui/screens/gallery/KitGalleryScreen.h"

// Sections: helpers · the page frame · status · cards · tasks · popups ·
// weather · particles · system · feedback · pictures.

#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/MenuParticleField.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/MixerAudioOutput.h"
#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/cards/EmptyStateCard.h"
#include "ui/components/cards/GrowthLogCard.h"
#include "ui/components/cards/ManagementTaskCard.h"
#include "ui/components/cards/SceneIllustrationCard.h"
#include "ui/components/cards/StandardErrorCard.h"
#include "ui/components/cards/UrgentTaskItem.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupScrollDragHelper.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/SpotlightDim.h"
#include "ui/components/kit/VerticalBand.h"
#include "ui/components/navigation/LocalBackHeader.h"
#include "ui/components/navigation/ParchmentTabButton.h"
#include "ui/components/popups/ResourceLedgerPopup.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/components/system_popup/SystemScanPopup.h"
#include "ui/components/transitions/DayCrossPresenter.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/world_hub/ResourceLedgerViewModel.h"

#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInScenes.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

// ============================================================================
// Helpers
// ============================================================================

void caption(gfx::Control* parent, const std::string& text) {
  // The fixed node name is shared by the captions on a page, so a lookup by name can't tell one
  // caption from another.
  KitText::add(parent, TextRole::Subtitle, text, "SectionCaption");
}

// The parent owns the new button and the caller gets a plain pointer for further changes. The
// handler is connected with the button itself as receiver. Family chooses the look: "primary" and
// "danger" get pale paper text, while other families, the default included, get ink.
gfx::Button* stamp_button(gfx::Control* parent, const std::string& text, std::function<void()> on_press,
                          std::string_view family = "normal") {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, "GalleryButton"));
  // The look is a chain that touches the button only at apply, so the text colour has to be set
  // before that call.
  ButtonLook::stamp(family)
      .text(family == "primary" || family == "danger" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
      .apply(b);
  b->set_font(UIStyle::sans_bold_font(), 26);
  b->set_custom_minimum_size({0, 72});
  b->pressed.connect(b, std::move(on_press));
  return b;
}

// Gives sample rows the same 12 pixel gap across and down. The caller fills the returned
// container, which belongs to the parent.
gfx::FlowContainer* flow(gfx::Control* parent, const char* name) {
  auto* f = parent->add_child(std::make_unique<gfx::FlowContainer>(name));
  f->set_h_separation(12);
  f->set_v_separation(12);
  return f;
}

// A courtyard drawn in the palette, the stage the weather plays over.
class CourtyardScene : public gfx::Control {
 public:
  CourtyardScene() : Control("CourtyardScene") { set_mouse_filter(gfx::MouseFilter::Ignore); }
  // Paints from back to front: sky, hills, ground, field rows, house, then the foreground strip.
  // Positions are mostly fractions of the current size, so the scene follows its stage. On a stage
  // 980 high the horizon lies at 450.8.
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    // A control that has no size yet draws nothing, which avoids polygons squeezed into a point or
    // a line.
    if (s.x <= 1 || s.y <= 1) return;
    const float horizon = s.y * 0.46f;
    draw_vertical_band(cv, s.x, 0, horizon, UIStyle::COLOR_GALLERY_SKY_TOP, UIStyle::COLOR_GALLERY_SKY_LOW);
    // The outline starts and ends on the horizon, so the hills close along a straight base that
    // meets the sky and ground bands.
    std::vector<Vec2> hills{{0, horizon}};
    // Eleven ridge points repeat a four-step pattern, because (i * 5) % 4 runs 0, 1, 2, 3, 0 and
    // so on. The ridge therefore climbs from 4% to 9% of the height above the horizon and drops
    // again: on a 980 stage, from 39.2 to 88.2 pixels.
    for (int i = 0; i <= 10; ++i)
      hills.push_back({s.x * float(i) / 10, horizon - s.y * (0.04f + 0.05f * float((i * 5) % 4) / 3)});
    hills.push_back({s.x, horizon});
    // The polygon takes one colour per vertex, so this list is sized only after the last hill
    // point has been pushed.
    std::vector<Color> hill_c(hills.size(), UIStyle::COLOR_CRACKED_EARTH);
    cv.draw_polygon(hills, hill_c);
    draw_vertical_band(cv, s.x, horizon, s.y, UIStyle::COLOR_GALLERY_GROUND, UIStyle::COLOR_MUD_WALL);
    // Field rows.
    for (int i = 0; i < 7; ++i) {
      // The seven rows start between 45% and 90% of the way down the ground. With a height of 980
      // the ground is 529.2 deep, so the first row begins near 689 and the last near 927. The
      // right end of a row sits 10 pixels lower than its left end.
      const float y = horizon + (s.y - horizon) * (0.45f + 0.075f * float(i));
      cv.draw_line({s.x * 0.05f, y}, {s.x * 0.6f, y + 10}, UIStyle::COLOR_OLD_WOOD.with_alpha(0.35f), 3);
    }
    // A walled house: wall, roof, door.
    const float hx = s.x * 0.58f, hy = horizon + s.y * 0.02f, hw = s.x * 0.34f, hh = s.y * 0.2f;
    cv.draw_rect({hx, hy + hh * 0.35f, hw, hh * 0.65f}, UIStyle::COLOR_GALLERY_WALL);
    // The eaves overhang the wall by 20 pixels on both sides, and the roof's base at 0.38 lies
    // below the wall's top at 0.35, so no gap shows between them. The peak rises 0.1 of the house
    // height, which is 2% of the stage height, and so lands exactly on the horizon.
    const Vec2 roof[3] = {
        {hx - 20, hy + hh * 0.38f}, {hx + hw / 2, hy - hh * 0.1f}, {hx + hw + 20, hy + hh * 0.38f}};
    const Color roof_c[3] = {UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_OLD_WOOD};
    cv.draw_polygon(roof, roof_c);
    // The door is centred, with 0.42 of the width on either side of its 0.16, and ends at the
    // wall's foot since 0.62 and 0.38 add up to 1.
    cv.draw_rect({hx + hw * 0.42f, hy + hh * 0.62f, hw * 0.16f, hh * 0.38f}, UIStyle::COLOR_FRAME_DARK);
    cv.draw_rect({0, s.y * 0.84f, s.x, 10}, UIStyle::COLOR_CRACKED_EARTH);
  }
};

// A guide's spotlight on a small stage: one stamp button left bright, the rest dimmed.
class SpotlightSample : public gfx::Control {
 public:
  // Child order matters: the stage comes first, then the button, and the dimming is built last,
  // once the things it has to cover already exist. Nothing is positioned here, because the size is
  // not known until the first resize.
  SpotlightSample() : Control("SpotlightSample") {
    set_custom_minimum_size({0, 260});
    set_clip_contents(true);
    auto* stage = make_child<gfx::ColorRect>(UIStyle::COLOR_CARD_PAPER, "SpotlightStage");
    stage->set_full_rect();
    target_ = stamp_button(
        this, "点这里", [] {}, "primary");
    // The helper gives its buttons a common name, so this one is renamed to stay findable on its
    // own.
    target_->set_name("SpotlightTarget");
    dim_.build(*this, UIStyle::COLOR_SCRIM_SOFT);
  }

 protected:
  // Centres the button and cuts the bright opening around it again on each resize. At 1000 by 260
  // the 220 by 96 button goes to (390, 82), and the opening starts at (378, 70) and measures 244
  // by 120, which leaves a margin of 12 on all sides. The button must be placed before the cover
  // call, which reads its position.
  void _resized() override {
    const Vec2 s = size();
    const Vec2 t{220, 96};
    target_->set_position((s - t) * 0.5f);
    target_->set_size(t);
    dim_.cover(s, {target_->position() - Vec2{12, 12}, t + Vec2{24, 24}});
  }

 private:
  // Owned by the child list; this pointer is only kept so that a resize can move the button.
  gfx::Button* target_ = nullptr;
  SpotlightDim dim_;
};

// The menu's dusk behind the particle field, as its pictures would be.
class DuskStage : public gfx::Control {
 public:
  DuskStage() : Control("ParticleStage") {}
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    // The corners run clockwise from the top left and pair up with the colours by index. The two
    // top corners share one colour and the two bottom corners another, so the blend runs straight
    // down.
    const Vec2 p[4] = {{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}};
    const Color c[4] = {UIStyle::COLOR_GALLERY_DUSK_TOP, UIStyle::COLOR_GALLERY_DUSK_TOP,
                        UIStyle::COLOR_GALLERY_DUSK_LOW, UIStyle::COLOR_GALLERY_DUSK_LOW};
    cv.draw_polygon(p, c);
  }
};

// A list in a panel that scrolls by a drag anywhere over it, buttons included.
class DragListDemo : public gfx::PanelContainer {
 public:
  // Builds panel, scroll area and column from the outside in, then fills the column with eight
  // choice buttons. The list asks for a height of 300, and the rest of the rows are reached by
  // scrolling.
  DragListDemo() : PanelContainer("DragListDemo") {
    set_style(HomePopupStyle::parchment_panel(18));
    scroll_ = add_child(std::make_unique<gfx::ScrollContainer>("SeedList"));
    scroll_->set_custom_minimum_size({0, 300});
    auto* column = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("SeedColumn"));
    // The column takes the list's full width, so the buttons stretch with the panel instead of
    // shrinking to their text.
    column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    column->set_separation(10);
    const char* seeds[] = {"粟米", "红薯", "豆子", "荞麦", "高粱", "芜菁", "萝卜", "葵花"};
    for (const char* seed : seeds) {
      auto* b = column->add_child(ActionChoiceButton::instantiate());
      b->setup(Value{{"id", seed},
                     {"icon_text", "种"},
                     {"title", std::string("播种") + seed},
                     {"description", "拖动清单也不会误点"},
                     {"compact_layout", true}});
    }
  }

 protected:
  // Input is handed to the drag helper at the panel, ahead of any choice made per button, which is
  // how a drag that starts on a seed button can still move the list.
  void _input(const gfx::InputEvent& e) override {
    // The helper accepts several scroll areas, so the single list is wrapped in an array of one.
    gfx::ScrollContainer* lists[] = {scroll_};
    PopupScrollDragHelper::handle_input(this, e, lists);
  }

 private:
  gfx::ScrollContainer* scroll_ = nullptr;
};

// A card given its view before it joins the page: the kit's widget base keeps the view until the card is
// ready, then shows it once.
class EarlyViewCard : public KitWidget<gfx::PanelContainer> {
 public:
  EarlyViewCard() : KitWidget("EarlyViewCard") { set_style(PaperPanel::style_of(PaperKind::Inner)); }

 protected:
  // The text line is created here and not in the constructor, so until this has run there is
  // nothing for a view to be written into.
  void _on_ready() override { line_ = KitText::add(this, TextRole::Body, "", "EarlyViewLine")->wrapping(); }
  // Uses the line without a null check and so depends on the base class holding back an early view
  // until the ready step has created it.
  void apply_view(const Value& view) override { line_->set_text(get_string(view, "text")); }

 private:
  KitText* line_ = nullptr;
};

// Turns a weather key into its button and label text. A key outside the six listed reads as 未知, so
// a new weather needs a branch here as well as a button on the weather page.
const char* weather_name(std::string_view key) {
  if (key == "drought_heat") return "酷旱";
  if (key == "drought_dry") return "干旱";
  if (key == "cloudy_wind") return "阴风";
  if (key == "storm_coming") return "雷雨将至";
  if (key == "relief_rain") return "甘霖";
  if (key == "clear_after_rain") return "雨霁";
  return "未知";
}

// Night has no branch of its own: "night" and any unlisted phase both fall through to 入夜.
const char* phase_name(std::string_view phase) {
  if (phase == "dawn") return "拂晓";
  if (phase == "morning") return "上午";
  if (phase == "afternoon") return "午后";
  if (phase == "dusk") return "黄昏";
  return "入夜";
}

// As with the phases, the last name is the fallback, so "inventory" and any unlisted place read as
// 库房.
const char* context_name(std::string_view context) {
  if (context == "farm_field") return "田野";
  if (context == "tea_house") return "茶馆";
  return "库房";
}

}  // namespace

// ============================================================================
// The page frame
// ============================================================================

const std::vector<KitGalleryScreen::Page>& KitGalleryScreen::pages() {
  // Built once, on the first call, and shared from then on. The order here is the order of the
  // tabs, and the first entry is the page shown when none is asked for or the id is unknown. The
  // ids are also the keys of the page map, so a new entry needs a matching build call in the ready
  // step or its page stays empty.
  static const std::vector<Page> list = {{"status", "状态"}, {"cards", "卡片"},    {"tasks", "任务"},
                                         {"popups", "弹窗"}, {"weather", "天气"},  {"particles", "粒子"},
                                         {"system", "系统"}, {"feedback", "反馈"}, {"pictures", "画面"},
                                         {"icons", "图标"}};
  return list;
}

// Adds the screen to the viewport, which owns it, and returns a plain pointer. The two services go
// in first, and only when the root has no node of that name, so mounting again reuses the existing
// ones.
KitGalleryScreen* KitGalleryScreen::mount(gfx::App& app) {
  tv::Node* root = app.tree().root();
  if (root->get_node(FontScaleServiceNode::NODE_NAME) == nullptr) {
    auto* fonts = root->add_child(std::make_unique<FontScaleServiceNode>());
    // Moved to the front of the root's children, ahead of whatever the root already held.
    root->move_child(fonts, 0);
  }
  if (root->get_node(AudioManagerClass::NODE_NAME) == nullptr) {
    auto* audio = root->add_child(std::make_unique<AudioManagerClass>(std::make_shared<MixerAudioOutput>()));
    // Takes the second place, right behind the font service when both were added by this call.
    root->move_child(audio, 1);
  }
  return app.viewport().add_child(std::make_unique<KitGalleryScreen>());
}

KitGalleryScreen::KitGalleryScreen() : Control("KitGalleryScreen") {
  set_full_rect();
  // The hub is made in the constructor because the ready step hands it to the feedback presenters
  // and reads the weather context from it.
  hub_ = GameDataCenter::new_chapter1();
}

KitGalleryScreen::~KitGalleryScreen() = default;

// The order is fixed: frame and tabs, then an empty page per table entry, then the overlay layer,
// then the page contents, then the first show. The builders look up their page in the map, and one
// of them adds nodes to the overlay layer, so both must exist before the builders run.
void KitGalleryScreen::_ready() {
  auto* paper = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Paper"));
  paper->set_full_rect();
  paper->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("SafeArea"));
  margin->set_full_rect();
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Without a viewport the margins are worked out for a 1080 by 1920 screen.
  UIStyle::apply_safe_area_margins(margin, viewport() ? viewport()->viewport_size() : Vec2{1080, 1920});
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("GalleryColumn"));
  column->set_separation(14);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* title = column->add_child(std::make_unique<gfx::Label>("器物图谱", "GalleryTitle"));
  title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title->set_color(UIStyle::COLOR_INK);
  title->set_h_align(gfx::HAlign::Center);
  // Two rows of tabs, so every page's tab keeps its width on a narrow phone.
  auto* tab_row = column->add_child(std::make_unique<gfx::GridContainer>("GalleryTabs"));
  // Half the page count, rounded up. The ten pages give 11 / 2 = 5 columns, so two rows of five;
  // nine pages would also give five columns, with four tabs in the second row.
  tab_row->set_columns(int(pages().size() + 1) / 2);
  tab_row->set_h_separation(8);
  tab_row->set_v_separation(8);
  for (const Page& p : pages()) {
    auto* tab = tab_row->add_child(std::make_unique<ParchmentTabButton>());
    tab->set_custom_minimum_size({0, 66});
    tab->setup(Value{{"id", p.id}, {"title", p.title}});
    // The tab sends its own id, the same string the page map is keyed by, so the handler needs no
    // lookup table.
    tab->tab_selected.connect(this, [this](const std::string& id) { show_page(id); });
    tabs_.push_back(tab);
  }
  auto* area = column->add_child(std::make_unique<gfx::Control>("PageArea"));
  area->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  area->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The pages all fill the same area on top of one another and start hidden. Only the visibility
  // set later keeps them from overlapping.
  for (const Page& p : pages()) {
    auto* scroll = area->add_child(std::make_unique<gfx::ScrollContainer>(std::string(p.id) + "Page"));
    scroll->set_full_rect();
    scroll->set_show_bars(false);
    auto* content = scroll->add_child(std::make_unique<gfx::VBoxContainer>("PageColumn"));
    content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    content->set_separation(UIStyle::CARD_GAP);
    pages_[p.id] = scroll;
    scroll->hide();
  }
  // Added after the margin container, so popups come later than the pages among this screen's
  // children. It ignores the mouse itself, so the empty layer doesn't block the buttons beneath.
  overlay_layer_ = add_child(std::make_unique<gfx::Control>("GalleryOverlays"));
  overlay_layer_->set_full_rect();
  overlay_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);

  // The id must be one from the page table: indexing the map with an unknown one would insert a
  // null page, and the lookup on it would then fail.
  auto content_of = [this](const char* id) { return pages_[id]->get_node_as<gfx::Control>("PageColumn"); };
  build_status(content_of("status"));
  build_cards(content_of("cards"));
  build_tasks(content_of("tasks"));
  build_popups(content_of("popups"));
  build_weather(content_of("weather"));
  build_particles(content_of("particles"));
  build_system(content_of("system"));
  build_feedback(content_of("feedback"));
  build_pictures(content_of("pictures"));
  build_icons(content_of("icons"));
  // The page is already set if setup ran before the node was ready; otherwise the first one is
  // used.
  if (page_.empty()) page_ = pages().front().id;
  // Comes after the builders because showing the weather page applies the atmosphere, which needs
  // the overlay node to exist.
  show_page(page_);
}

// Can be called before or after the node is ready. Early on, the wanted id is only stored and the
// ready step shows it, since there are no pages to switch yet. With {"page": "weather"} the screen
// then opens on the weather page; without the key it opens on the first.
void KitGalleryScreen::setup(const Value& params) {
  const std::string wanted = get_string(params, "page", pages().front().id);
  if (!is_node_ready()) {
    page_ = wanted;
    return;
  }
  show_page(wanted);
}

// Shows exactly one page and marks its tab. An unknown id falls back to the first page, so a bad
// parameter can't leave the screen blank.
void KitGalleryScreen::show_page(std::string_view id) {
  if (pages_.find(id) == pages_.end()) id = pages().front().id;
  // The id may be a view of page_ itself, as in the call from the ready step. Building a separate
  // string first means the assignment doesn't read from the text it is overwriting.
  page_ = std::string(id);
  for (auto& [name, page] : pages_) page->set_visible(name == page_);
  for (ParchmentTabButton* tab : tabs_) tab->set_active(tab->tab_id == page_);
  // Going to the weather page restarts the thunder count and applies the kept weather, hour and
  // place again, which also writes the label for the first time.
  if (page_ == "weather") {
    thunder_ = 0;
    set_atmosphere(weather_, phase_, context_);
  }
}

// ============================================================================
// Status
// ============================================================================

void KitGalleryScreen::build_status(gfx::Control* page) {
  caption(page, "页眉 · 返回");
  auto* header = page->add_child(std::make_unique<LocalBackHeader>());
  header->setup(
      Value{{"day_text", "第12日 · 大旱"}, {"weather_detail", "晴 / 酷热"}, {"temperature_text", "41℃"}});
  auto* titled = page->add_child(std::make_unique<LocalBackHeader>());
  titled->setup(Value{{"title_text", "庄园守备"},
                      {"back_label", "← 庄园"},
                      {"weather_detail", "雷雨将至"},
                      {"temperature_text", "33℃"}});

  caption(page, "顶栏 · 资源");
  auto* bar = page->add_child(std::make_unique<TopStatusBar>());
  // The six chips in this bar are nested objects inside a single view, unlike the cards below,
  // which are set up one at a time.
  bar->setup(Value{{"day_text", "第12日 · 未时"},
                   {"weather_text", "多云转雷雨"},
                   {"chips", Value::array({{{"icon_text", "粮"}, {"title", "余粮"}, {"value", "36升"}},
                                           {{"icon_text", "水"}, {"title", "饮水"}, {"value", "12瓢"}},
                                           {{"icon_text", "钱"}, {"title", "银钱"}, {"value", "1两银子50文"}},
                                           {{"icon_text", "人"}, {"title", "人口"}, {"value", "5口"}},
                                           {{"icon_text", "险"}, {"title", "腐坏"}, {"value", "偏高"}},
                                           {{"icon_text", "望"}, {"title", "声望"}, {"value", "18"}}})}});

  caption(page, "资源卡");
  auto* grid = page->add_child(std::make_unique<gfx::GridContainer>("ChipCards"));
  grid->set_columns(3);
  grid->set_h_separation(12);
  grid->set_v_separation(12);
  // The cards differ in which keys they carry: wood, reputation and new wheat have no status. The
  // last one has an overlong value and a line break in its sub text, which itself says that a
  // break still takes up only one line.
  const Value cards[] = {
      {{"icon_text", "粮食"},
       {"title", "粮食可撑"},
       {"value", "6.5日"},
       {"sub", "每日耗粮 5升"},
       {"status", "warning"}},
      {{"icon_text", "水"}, {"title", "饮水"}, {"value", "12瓢"}, {"sub", "井水浑浊"}, {"status", "danger"}},
      {{"icon_text", "银子"},
       {"title", "现银"},
       {"value", "3两银子"},
       {"sub", "月末付工钱"},
       {"status", "positive"}},
      {{"icon_text", "木材"}, {"title", "木材"}, {"value", "24捆"}, {"sub", "够修一段墙"}},
      {{"icon_text", "声望"}, {"title", "声望"}, {"value", "18"}, {"sub", "乡邻渐信"}},
      {{"icon_text", "麦"},
       {"title", "新麦"},
       {"value", "尚未入仓的头茬新麦约有一百二十升"},
       {"sub", "换行\n也只占一行"}},
  };
  // Adding the child returns a plain pointer to the chip now owned by the grid, so the view is set
  // after the chip has joined.
  for (const Value& card : cards) grid->add_child(ResourceChip::instantiate())->setup(card);

  caption(page, "分类页签");
  auto* tabs = page->add_child(std::make_unique<gfx::HBoxContainer>("StorageTabs"));
  tabs->set_separation(8);
  const char* titles[] = {"全部", "粮食", "材料", "工具"};
  for (int i = 0; i < 4; ++i) {
    auto* tab = tabs->add_child(std::make_unique<ParchmentTabButton>());
    // The title doubles as the id, and only the tab at index 1, 粮食, starts active.
    tab->setup(Value{{"id", titles[i]}, {"title", titles[i]}, {"active", i == 1}});
    // Tabs don't know about each other, so the handler visits the row's children and leaves active
    // only the one whose id was pressed. Children that aren't tabs are skipped by the cast. The
    // row is both the receiver and the captured pointer.
    tab->tab_selected.connect(tabs, [tabs](const std::string& id) {
      for (tv::Node* n : tabs->get_children())
        if (auto* t = dynamic_cast<ParchmentTabButton*>(n)) t->set_active(t->tab_id == id);
    });
  }
}

// ============================================================================
// Cards
// ============================================================================

void KitGalleryScreen::build_cards(gfx::Control* page) {
  caption(page, "场景插画");
  auto* scene = page->add_child(SceneIllustrationCard::instantiate());
  scene->setup(Value{{"vertical_tag", "终章"},
                     {"title", "烬原初雨"},
                     {"overlay_text", "旱了三年的地，终于等来一场雨"},
                     {"player_portrait", "assets/images/portraits/player.png"},
                     {"player_title", "沃兹"},
                     {"player_subtitle", "守住了祖宅与家人"},
                     {"passerby_avatars", Value::array({{{"position", {0.6, 0.3}}},
                                                        {{"position", {0.67, 0.26}}},
                                                        {{"position", {0.74, 0.31}}}})},
                     {"passerby_label", "乡邻三人"}});

  caption(page, "空白 · 生长 · 出错");
  auto* empty = page->add_child(std::make_unique<EmptyStateCard>());
  // The action is a nested object with its own id, icon and title. No handler for it is connected
  // on this page.
  empty->setup(Value{{"icon_text", "契"},
                     {"title", "还没有契约"},
                     {"body", "粮市开张后，这里会记下你签下的每一份粮契。"},
                     {"action", {{"id", "market"}, {"icon_text", "价"}, {"title", "去粮市看看"}}}});
  auto* log = page->add_child(std::make_unique<GrowthLogCard>());
  log->setup(Value{{"records", Value::array({"第3日 播下红薯，浇了一次井水", "第6日 施肥一次，苗长得齐整"})},
                   {"crop_name", "红薯"},
                   {"crop_icon", "assets/images/transparent/03_farm/crop_sweet_potato.png"},
                   {"crop_stats", Value::array({"生长 4/9 日", "墒情 偏干"})}});
  auto* error = page->add_child(std::make_unique<StandardErrorCard>());
  error->setup(Value{{"title", "页面未能打开"},
                     {"message", "这一页还在修缮，请先回到庄园。"},
                     {"detail", "科技一页尚未落成"}});

  caption(page, "文字角色");
  const std::pair<TextRole, const char*> roles[] = {
      {TextRole::Title, "页题：烬原纪事"},
      {TextRole::Heading, "节题：今日收成"},
      {TextRole::Subtitle, "题签：粮仓"},
      {TextRole::Body, "正文：井边的水又浅了一指。"},
      {TextRole::Caption, "注文：每日耗粮五升。"},
      {TextRole::Number, "三十六升"},
      {TextRole::Tag, "标签：告急"},
  };
  for (const auto& [role, text] : roles) KitText::add(page, role, text, "RoleSample")->wrapping();

  caption(page, "纸板");
  auto* boards = flow(page, "PaperKinds");
  const std::pair<PaperKind, const char*> kinds[] = {
      {PaperKind::Parchment, "羊皮纸"}, {PaperKind::Paper, "纸页"}, {PaperKind::Dialog, "框板"},
      {PaperKind::Inner, "内卡"},       {PaperKind::Story, "夜幕"}, {PaperKind::DarkGold, "金框"},
      {PaperKind::Ledger, "账卡"},      {PaperKind::Wood, "木板"},
  };
  for (const auto& [kind, name] : kinds) {
    // Story, DarkGold and Wood are treated as dark boards and get the light story text; the other
    // five use ink. A new dark kind has to be added to this test, or its name is written in ink.
    const bool dark = kind == PaperKind::Story || kind == PaperKind::DarkGold || kind == PaperKind::Wood;
    KitText::add(PaperPanel::add(boards, kind, "PaperSample"), TextRole::Tag, name, "PaperName")
        ->tinted(dark ? UIStyle::COLOR_STORY_TEXT : UIStyle::COLOR_INK);
  }

  caption(page, "先设后挂");
  // Here the usual order is turned round: the view is given while the card is still held by this
  // function, before its text line exists.
  auto early = std::make_unique<EarlyViewCard>();
  early->setup(Value{{"text", "这张卡片在挂上页面之前就拿到了内容，就绪后才显示一次。"}});
  // Ownership passes to the page, and the local pointer is empty after this.
  page->add_child(std::move(early));
}

// ============================================================================
// Tasks
// ============================================================================

void KitGalleryScreen::build_tasks(gfx::Control* page) {
  caption(page, "农事安排");
  // The samples cover five states: in_progress, recommended, pending, done and paused. Some leave
  // out keys on purpose of variety in the cards: the fence has no remaining time and the harvest
  // no description.
  const Value tasks[] = {
      {{"task_name", "挑水浇地"},
       {"description", "东头三块地墒情偏干"},
       {"remaining_time", "还剩2时辰"},
       {"state", "in_progress"},
       {"task_icon", "水"}},
      {{"task_name", "翻晒种子"},
       {"description", "趁日头好把种子摊开"},
       {"remaining_time", "今日"},
       {"state", "recommended"},
       {"task_icon", "种"}},
      {{"task_name", "修补篱笆"},
       {"description", "野狗夜里钻过两回"},
       {"state", "pending"},
       {"task_icon", "工"}},
      {{"task_name", "收割头茬"}, {"remaining_time", "已收"}, {"state", "done"}, {"task_icon", "收"}},
      {{"task_name", "查看虫害"}, {"description", "叶背有些斑点"}, {"state", "paused"}, {"task_icon", "虫"}},
  };
  for (const Value& t : tasks) page->add_child(std::make_unique<ManagementTaskCard>())->setup(t);

  caption(page, "急务");
  // One entry has both a status and a route, the next has only a route and the last only a status,
  // so the item is shown with either one missing.
  const Value urgent[] = {
      {{"text", "粮食只够两日，快去换粮"}, {"status", "danger"}, {"target_route", "grain_market"}},
      {{"text", "今夜有流民来投，先备好住处"}, {"target_route", "village_home"}},
      {{"text", "月底记得结清工钱"}, {"status", "info"}},
  };
  for (const Value& u : urgent) page->add_child(std::make_unique<UrgentTaskItem>())->setup(u);
}

// ============================================================================
// Popups
// ============================================================================

void KitGalleryScreen::build_popups(gfx::Control* page) {
  caption(page, "弹窗样式");
  auto* dialog = page->add_child(std::make_unique<gfx::PanelContainer>("DialogSample"));
  dialog->set_style(HomePopupStyle::parchment_panel(22));
  auto* column = dialog->add_child(std::make_unique<gfx::VBoxContainer>("DialogColumn"));
  column->set_separation(12);
  // Wraps a text in a panel of the given style and adds it to the dialog's column. Only the column
  // pointer is captured, and the helper is used only while the page is being built.
  auto card = [column](const gfx::StyleBox& box, const std::string& text) {
    auto* c = column->add_child(std::make_unique<gfx::PanelContainer>("SampleCard"));
    c->set_style(box);
    auto* l = c->add_child(std::make_unique<gfx::Label>(text, "SampleText"));
    l->set_font(UIStyle::serif_regular_font(), 26);
    l->set_color(UIStyle::COLOR_INK);
    return c;
  };
  card(HomePopupStyle::inner_card(false), "内页卡：今日家中余粮三十六升");
  card(HomePopupStyle::inner_card(true), "高亮卡：推荐先去井边打水");
  card(PaperPanel::margined(HomePopupStyle::soft_row(), 18, 10), "浅行：饮水 每日 -3 瓢");
  card(HomePopupStyle::warning_card(), "警示卡：井水浑浊，喝多了要闹肚子");

  auto* badges = column->add_child(std::make_unique<gfx::HBoxContainer>("Badges"));
  badges->set_separation(12);
  // Only the first element spells out std::pair. The loop takes its element type from that one,
  // and the remaining braces convert to it, so the first must keep its type name.
  for (auto [status, text] : {std::pair{"warning", "偏紧"}, {"positive", "充足"}, {"danger", "告急"}}) {
    auto* b = badges->add_child(std::make_unique<gfx::PanelContainer>("Badge"));
    b->set_style(HomePopupStyle::badge_style(status));
    b->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* l = b->add_child(std::make_unique<gfx::Label>(text, "BadgeText"));
    l->set_font(UIStyle::sans_bold_font(), 24);
    l->set_color(UIStyle::COLOR_CARD_PAPER);
  }
  auto* progress = badges->add_child(std::make_unique<gfx::ProgressBar>("LaborProgress"));
  progress->set_background_style(HomePopupStyle::progress_track());
  progress->set_fill_style(HomePopupStyle::progress_fill());
  progress->set_value(60);
  progress->set_custom_minimum_size({220, 14});
  progress->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  progress->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* close = badges->add_child(std::make_unique<gfx::Button>("✕", "CloseSample"));
  HomePopupStyle::apply_close_button(close);

  auto* buttons = column->add_child(std::make_unique<gfx::HBoxContainer>("StampButtons"));
  buttons->set_separation(12);
  // The style is any callable that takes the button. It runs last, after the size has been set, so
  // it can adjust whatever the helper did before it.
  auto add = [buttons](const char* text, auto style) {
    auto* b = buttons->add_child(std::make_unique<gfx::Button>(text, "StampSample"));
    b->set_custom_minimum_size({0, 76});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    style(b);
    return b;
  };
  add("确认", [](gfx::Button* b) { HomePopupStyle::apply_stamp_button(b, true, 32); });
  add("再想想", [](gfx::Button* b) { HomePopupStyle::apply_stamp_button(b, false, 32); });
  // The font is set after the labour look, so this size is the one that stays.
  add("派工", [](gfx::Button* b) {
    HomePopupStyle::apply_labor_action_button(b, true);
    b->set_font(UIStyle::sans_bold_font(), 28);
  });
  // The false flag chooses the look and the disabled state is set separately; the sample needs
  // both calls.
  add("人手不足", [](gfx::Button* b) {
    HomePopupStyle::apply_labor_action_button(b, false);
    b->set_font(UIStyle::sans_bold_font(), 28);
    b->set_disabled(true);
  });

  caption(page, "拖动清单");
  page->add_child(std::make_unique<DragListDemo>());

  caption(page, "资源明细");
  auto* open = flow(page, "LedgerButtons");
  // Both buttons open the same popup class; the flag chooses between the food and the water view.
  stamp_button(
      open, "打开粮食明细", [this] { open_ledger(true); }, "primary");
  stamp_button(open, "打开饮水明细", [this] { open_ledger(false); });

  caption(page, "按钮外观");
  auto* looks = flow(page, "ButtonLooks");
  const std::pair<const char*, const char*> families[] = {{"normal", "寻常"},
                                                          {"primary", "要务"},
                                                          {"danger", "险事"},
                                                          {"recommended", "推荐"},
                                                          {"attempted", "试过"}};
  // The presses do nothing, as these buttons only show their looks. The text colour still follows
  // the family, so 要务 and 险事 are pale and the other three ink.
  for (const auto& [family, text] : families)
    stamp_button(
        looks, text, [] {}, family);
  // The helper has already applied the normal look. A second one with a disabled text colour goes
  // on top of it, and disabling the button then brings that colour into use.
  auto* off = stamp_button(looks, "办不成", [] {});
  ButtonLook::stamp().disabled_text(UIStyle::COLOR_DISABLED).apply(off);
  off->set_disabled(true);

  caption(page, "聚光引导");
  page->add_child(std::make_unique<SpotlightSample>());

  caption(page, "弹窗外框");
  auto* shells = flow(page, "ShellButtons");
  stamp_button(
      shells, "打开弹窗", [this] { open_shell_demo(); }, "primary");
}

// Each press builds a fresh shell on the overlay layer, and closing or confirming frees it. No
// pointer is kept on the screen, so nothing has to be cleared afterwards.
void KitGalleryScreen::open_shell_demo() {
  auto* shell = overlay_layer_->add_child(std::make_unique<PopupShell>("ShellDemo"));
  shell->set_dim_dismisses(true);
  // The shell is the one sending this signal, so it is queued for freeing and not deleted on the
  // spot, while its own call is still running. The confirm handler below does the same.
  shell->dismissed.connect(shell, [shell] { shell->queue_free(); });
  shell->confirmed.connect(shell, [shell] { shell->queue_free(); });
  auto* center = shell->make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  // The centring container covers the whole shell, so it has to let presses through for a tap on
  // the dimmed area to reach the shell.
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  PaperPanel* card = PaperPanel::add(center, PaperKind::Dialog, "ShellCard")->padded(28);
  // At most 820 wide, and otherwise 32 pixels short of the screen on both sides. A 1080 screen
  // gives min(820, 1016) = 820 and a 720 screen gives 656. The width is read once, when the popup
  // opens.
  card->set_custom_minimum_size({std::min(820.f, size().x - 64), 0});
  gfx::VBoxContainer* column = card->column(14);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  KitText::add(head, TextRole::Title, "弹窗外框", "ShellTitle")->expanding();
  // Added after the title, which expands, so the button is pushed to the right end of the row.
  shell->add_close_button(head);
  KitText::add(column, TextRole::Caption, "点暗处、右上角或返回键都能合上；清单可以按住拖动。", "ShellHint")
      ->wrapping();
  auto* list = column->make_child<gfx::ScrollContainer>("ShellList");
  list->set_custom_minimum_size({0, 360});
  list->set_horizontal_enabled(false);
  auto* rows = list->make_child<gfx::VBoxContainer>("ShellRows");
  rows->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  rows->set_separation(10);
  const char* items[] = {"井水", "粟米", "红薯", "柴火", "草药", "麻布", "铁钉", "盐巴"};
  for (const char* item : items)
    KitText::add(PaperPanel::add(rows, PaperKind::Inner, "ShellRow"), TextRole::Body, item, "ShellItem");
  // The shell is given the list only once it has been built, so that presses on the rows can also
  // drag it.
  shell->set_drag_scrolls({list});
  auto* ok = column->make_child<gfx::Button>("好", "ShellConfirm");
  ok->set_custom_minimum_size({0, 84});
  HomePopupStyle::apply_stamp_button(ok, true, UIStyle::FONT_BUTTON);
  // No press handler is connected to this button directly. It is handed to the shell, whose
  // confirmed signal was connected above to free the popup.
  shell->bind_confirm(ok);
}

// Opens a new ledger popup from the hub's current home snapshot. Without a hub or a snapshot the
// view is built from an empty object, so the builders get a valid value in every case.
void KitGalleryScreen::open_ledger(bool food) {
  std::shared_ptr<const Value> home = hub_ ? hub_->snapshot_home() : nullptr;
  // The data is held in a local value, while the shared pointer above keeps its source alive for
  // the length of the call.
  const Value snapshot = home ? *home : Value::object();
  auto* popup = overlay_layer_->add_child(std::make_unique<ResourceLedgerPopup>());
  popup->setup(food ? ResourceLedgerViewModel::build_food_ledger_view(snapshot)
                    : ResourceLedgerViewModel::build_water_ledger_view(snapshot));
}

// ============================================================================
// Weather
// ============================================================================

void KitGalleryScreen::build_weather(gfx::Control* page) {
  // The stage holds the courtyard first and the atmosphere second, so the weather lies over the
  // picture. Clipping keeps both inside the stage.
  weather_stage_ = page->add_child(std::make_unique<gfx::Control>("WeatherStage"));
  weather_stage_->set_custom_minimum_size({0, 980});
  weather_stage_->set_mouse_filter(gfx::MouseFilter::Ignore);
  weather_stage_->set_clip_contents(true);
  weather_stage_->add_child(std::make_unique<CourtyardScene>())->set_full_rect();
  atmosphere_ = weather_stage_->add_child(std::make_unique<AtmosphereOverlay>());
  atmosphere_->set_full_rect();
  // The clip rectangle is in the stage's own coordinates, starting at zero, and has to follow each
  // resize. A stage of 1000 by 980 gives (0, 0, 1000, 980).
  weather_stage_->resized.connect(this, [this] {
    atmosphere_->set_weather_art_clip_rect({{}, weather_stage_->size()});
  });
  // Counts each strike even when no audio manager is found; only the sound is left out then. The
  // strength of the flash is passed on to the thunder.
  atmosphere_->lightning_struck.connect(this, [this](float strength) {
    ++thunder_;
    if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_weather_thunder(strength);
    refresh_weather_label();
  });
  weather_label_ = page->add_child(std::make_unique<gfx::Label>("", "WeatherState"));
  weather_label_->set_font(UIStyle::sans_bold_font(), 26);
  weather_label_->set_color(UIStyle::COLOR_INK);
  weather_label_->set_h_align(gfx::HAlign::Center);

  auto* weathers = flow(page, "WeatherButtons");
  // The three button rows each change one of weather, hour and place and read the other two from
  // the members at the moment of the press, so choices add up. The keys are captured as pointers
  // to string literals, which last for the whole program, so they stay valid in the handlers.
  for (const char* key :
       {"drought_heat", "drought_dry", "cloudy_wind", "storm_coming", "relief_rain", "clear_after_rain"})
    stamp_button(weathers, weather_name(key), [this, key] { set_atmosphere(key, phase_, context_); });
  auto* phases = flow(page, "PhaseButtons");
  // This row and the next use other families than the weather buttons, which sets the three groups
  // apart by their look.
  for (const char* phase : {"dawn", "morning", "afternoon", "dusk", "night"})
    stamp_button(
        phases, phase_name(phase), [this, phase] { set_atmosphere(weather_, phase, context_); },
        "recommended");
  auto* contexts = flow(page, "ContextButtons");
  for (const char* context : {"farm_field", "tea_house", "inventory"})
    stamp_button(
        contexts, context_name(context), [this, context] { set_atmosphere(weather_, phase_, context); },
        "attempted");
}

// Single path for changing the weather page: it stores the three choices, builds a context for the
// atmosphere and refreshes the label. Both the buttons and the page switch go through it.
void KitGalleryScreen::set_atmosphere(std::string_view weather, std::string_view phase,
                                      std::string_view context) {
  // The arguments are often views of these same members. Each is copied into a new string before
  // its member is assigned, and no argument refers to a member assigned earlier, so keeping a
  // value is harmless.
  weather_ = std::string(weather);
  phase_ = std::string(phase);
  context_ = std::string(context);
  // The choices are stored before this test, so a call made ahead of the page's building is
  // remembered and not lost.
  if (atmosphere_ == nullptr) return;
  // The game's own context, with the weather and the hour the buttons chose.
  Value snapshot = hub_ ? hub_->atmosphere_context() : Value::object();
  // Weather is written in two places, the plain key and the overview. Both overviews are replaced
  // as a whole, so other fields the hub had in them are gone from this context. For a storm at
  // dusk it holds weather "storm_coming", current "storm_coming" and day_phase "dusk".
  snapshot["weather"] = weather_;
  snapshot["weather_overview"] = Value{{"current", weather_}};
  snapshot["calendar_overview"] = Value{{"day_phase", phase_}};
  atmosphere_->apply_context(snapshot, context_);
  refresh_weather_label();
}

// Writes the whole line from the members each time, so the order of changes doesn't matter. A
// storm at dusk in the tea house with three strikes reads 雷雨将至 · 黄昏 · 茶馆 · 雷声 3 次.
void KitGalleryScreen::refresh_weather_label() {
  if (weather_label_ == nullptr) return;
  // The first part has to be a std::string: the name helpers return character pointers, which
  // can't be joined with a literal by plus.
  weather_label_->set_text(std::string(weather_name(weather_)) + " · " + phase_name(phase_) + " · " +
                           context_name(context_) + " · 雷声 " + std::to_string(thunder_) + " 次");
}

// ============================================================================
// Particles
// ============================================================================

void KitGalleryScreen::build_particles(gfx::Control* page) {
  auto* stage = page->add_child(std::make_unique<DuskStage>());
  stage->set_custom_minimum_size({0, 900});
  stage->set_clip_contents(true);
  stage->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Three layers are added in order: the particle field, the effects, then the hint text. The
  // effect layer ignores the mouse and exists so that bursts have a parent apart from the steady
  // field.
  field_ = stage->add_child(std::make_unique<MenuParticleField>());
  field_->set_full_rect();
  // The same value as the calm button below, so pressing that button returns the field to its
  // opening state.
  field_->set_transition_power(0.18f);
  effects_ = stage->add_child(std::make_unique<gfx::Control>("EffectLayer"));
  effects_->set_full_rect();
  effects_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hint = stage->add_child(std::make_unique<gfx::Label>("菜单尘光 · 点下方按钮放出特效", "StageHint"));
  hint->set_font(UIStyle::serif_regular_font(), 26);
  hint->set_color(UIStyle::COLOR_STORY_TEXT);
  hint->set_position({24, 20});

  auto* power = flow(page, "PowerButtons");
  stamp_button(
      power, "平静", [this] { field_->set_transition_power(0.18f); }, "recommended");
  stamp_button(
      power, "转场", [this] { field_->set_transition_power(1.f); }, "recommended");
  auto* effects = flow(page, "EffectButtons");
  // Measured when an effect is fired, not now, because the layer has not been laid out while the
  // page is being built. At 1000 by 900 it gives (500, 450).
  auto centre = [this] { return effects_->size() * 0.5f; };
  struct Effect {
    const char* name;
    std::function<void()> fire;
  };
  // Pairs a button's text with the call it makes. Most effects start at the centre; the
  // achievement banner takes only its text.
  const Effect list[] = {
      {"铜钱", [this, centre] { UIParticleLib::create_coin_splash(effects_, centre()); }},
      {"收获", [this, centre] { UIParticleLib::create_harvest_effect(effects_, centre()); }},
      {"闪光", [this, centre] { UIParticleLib::create_success_sparkle(effects_, centre()); }},
      {"警示", [this, centre] { UIParticleLib::create_warning_pulse(effects_, centre()); }},
      {"尘土", [this, centre] { UIParticleLib::create_dust_cloud(effects_, centre()); }},
      {"水花", [this, centre] { UIParticleLib::create_water_splash(effects_, centre()); }},
      {"火花", [this, centre] { UIParticleLib::create_spark_burst(effects_, centre()); }},
      {"烟雾", [this, centre] { UIParticleLib::create_smoke_puff(effects_, centre()); }},
      {"击中", [this, centre] { UIParticleLib::create_hit_effect(effects_, centre()); }},
      {"余烬",
       [this, centre] {
         // One call makes a single particle, so six are released together. They start 200 below
         // the centre, at (500, 650) on a 1000 by 900 layer.
         for (int i = 0; i < 6; ++i) UIParticleLib::create_ember_particle(effects_, centre() + Vec2{0, 200});
       }},
      {"微光",
       [this, centre] {
         // Four particles from the same low starting point as the embers.
         for (int i = 0; i < 4; ++i) UIParticleLib::create_holo_particle(effects_, centre() + Vec2{0, 200});
       }},
      {"星芒", [this, centre] { UIParticleLib::create_completion_sparkles(effects_, centre()); }},
      {"成就", [this] { UIParticleLib::create_achievement_banner(effects_, "仓廪初实"); }},
      {"不足", [this, centre] { UIParticleLib::create_insufficient_warning(effects_, centre(), "柴火"); }},
  };
  // The function is copied into the button, so it outlives this local table.
  for (const Effect& e : list) stamp_button(effects, e.name, e.fire);
}

// ============================================================================
// System
// ============================================================================

void KitGalleryScreen::build_system(gfx::Control* page) {
  caption(page, "系统引导");
  auto* intro = page->add_child(std::make_unique<gfx::Label>(
      "每块新界面第一次打开时，系统扫描卡会先讲明这里能做什么；薪火降临则在初次点亮薪火时播放。",
      "SystemIntro"));
  intro->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  intro->set_color(UIStyle::COLOR_OLD_WOOD);
  intro->set_autowrap(true);
  auto* buttons = flow(page, "SystemButtons");
  stamp_button(
      buttons, "系统扫描",
      [this] {
        // The texts are plain fields and are filled in while the popup is still held here, so they
        // are in place before it joins the tree. Each press makes a new popup.
        auto popup = std::make_unique<SystemScanPopup>();
        popup->title_text = "田地";
        popup->body_text = "在这里翻地、播种、浇水与收成。\n先点一块空地，看看能种些什么。";
        popup->confirm_text = "开始引导";
        overlay_layer_->add_child(std::move(popup));
      },
      "primary");
  stamp_button(buttons, "薪火降临", [this] {
    // Made on the first press and then kept, so later presses replay the same node. Fast mode is
    // set once, before the first play.
    if (cinematic_ == nullptr) {
      cinematic_ = overlay_layer_->add_child(std::make_unique<XinhuoCinematicOverlay>());
      cinematic_->fast_mode = true;
    }
    cinematic_->play();
  });
}

// ============================================================================
// Feedback
// ============================================================================

void KitGalleryScreen::build_feedback(gfx::Control* page) {
  caption(page, "行动按钮");
  // The first action has no state, the second is a recommended objective and the third is locked
  // with a reason in place of a cost.
  const Value actions[] = {
      {{"id", "water"},
       {"icon_text", "水"},
       {"title", "打水"},
       {"description", "去村口老井打两桶水"},
       {"cost", "1时辰"}},
      {{"id", "till"},
       {"icon_text", "田"},
       {"title", "翻地"},
       {"description", "趁墒情翻好东头那块地"},
       {"cost", "体力 -2"},
       {"state", "recommended"},
       {"is_objective", true}},
      {{"id", "cook"},
       {"icon_text", "粥"},
       {"title", "熬粥"},
       {"description", "锅里还剩半碗糙米"},
       {"state", "locked"},
       {"disabled_reason", "柴火不够"}},
  };
  for (const Value& a : actions) page->add_child(ActionChoiceButton::instantiate())->setup(a);

  caption(page, "结果反馈");
  // Both presenters sit on the overlay layer and not on this page, so what they show isn't hidden
  // when the page is. They receive a plain pointer and don't own the hub through it.
  auto* feedback = overlay_layer_->add_child(std::make_unique<FeedbackPresenter>());
  feedback->setup(hub_.get());
  auto* day_cross = overlay_layer_->add_child(std::make_unique<DayCrossPresenter>());
  day_cross->setup(hub_.get());
  auto* buttons = flow(page, "FeedbackButtons");
  stamp_button(buttons, "提示", [this] {
    // The three buttons emit the hub's signal themselves with a made-up command and result, and no
    // command is run by the handler. The changes listed, two less grain and three more water, are
    // only part of the message.
    hub_->command_dispatched.emit(
        Value{{"type", "storage.distribute_ration"}},
        Value{{"success", true},
              {"outcome", "success"},
              {"severity", "reward"},
              {"changes", {{"resources", {{"grain_sheng", {{"delta", -2}}}, {"water", {{"delta", 3}}}}}}}});
  });
  // The silent mode stands next to one triggered milestone, so this result asks for no ordinary
  // feedback but still has something to announce.
  stamp_button(buttons, "里程碑", [this] {
    hub_->command_dispatched.emit(
        Value{{"type", "storage.store"}},
        Value{{"success", true},
              {"feedback_mode", "silent"},
              {"triggered_milestones", Value::array({{{"category", "warehouse"},
                                                      {"title", "仓廪初实"},
                                                      {"body", "粮仓里第一次存下了够吃十日的余粮。"},
                                                      {"points", 2}}})}});
  });
  // Reports a rest that crossed into day 13 at dawn; the day and phase are fixed text, not read
  // from the hub.
  stamp_button(buttons, "过夜", [this] {
    hub_->command_dispatched.emit(
        Value{{"type", "survival.rest"}},
        Value{{"success", true}, {"day_crossed", {{"day", 13}, {"phase_text", "拂晓"}}}});
  });
}

// ============================================================================
// Pictures
// ============================================================================

void KitGalleryScreen::build_pictures(gfx::Control* page) {
  // Every stand-in the game paints where no art ships, two to a row.
  struct Shown {
    // The title names the cell and its caption; scene and params together choose the picture.
    const char* title;
    const char* scene;
    Value params;
  };
  // One scene key can appear several times with different params: shop_front four times,
  // story_scene three and hub_room four. Titles must stay distinct, because the cell names are
  // made from them. The seventeen entries fill nine rows, the last with a single picture.
  const std::vector<Shown> shown = {
      {"集市街口", "market_square", Value::object()},
      {"粮栈铺面", "shop_front", {{"shop", "grain"}, {"sign", "米行粮栈"}}},
      {"百货铺面", "shop_front", {{"shop", "general_store"}, {"sign", "百货铺"}}},
      {"牙行铺面", "shop_front", {{"shop", "broker"}, {"sign", "牙行订单"}}},
      {"当铺铺面", "shop_front", {{"shop", "pawn"}, {"sign", "恒通当铺"}}},
      {"灶台", "kitchen", {{"pot", StandInScenes::dish_colors("红薯粥")}}},
      {"后山猎场", "hunting_ground", {{"animal", "rabbit"}}},
      {"残宅拂晓", "story_scene", {{"place", "ruined_house"}, {"time", "dawn"}}},
      {"河床", "story_scene", {{"place", "riverbed"}, {"time", "day"}}},
      {"庄园夜色", "story_scene", {{"place", "manor"}, {"time", "night"}}},
      {"茶馆大堂", "tea_house_hall", {{"sign", "烬原茶馆"}}},
      {"荒原地形", "wasteland_terrain", Value::object()},
      {"败局", "bad_ending", {{"ending", "starved_house"}}},
      {"屋内", "hub_room", {{"room", "home_inner"}}},
      {"院中", "hub_room", {{"room", "home_outer"}}},
      {"庄园", "hub_room", {{"room", "manor"}}},
      {"天下", "hub_room", {{"room", "world"}}},
  };
  caption(page, "画面 · 无图时的替身");
  auto* grid = page->add_child(std::make_unique<gfx::GridContainer>("StandInPictures"));
  grid->set_columns(2);
  grid->set_h_separation(UIStyle::CARD_GAP);
  grid->set_v_separation(UIStyle::CARD_GAP);
  for (const Shown& s : shown) {
    auto* cell = grid->add_child(std::make_unique<gfx::VBoxContainer>(std::string("Picture_") + s.title));
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* picture = cell->add_child(std::make_unique<StandInPicture>(s.scene, s.params));
    // Only the height is fixed; the width comes from sharing the two columns, so the pictures
    // widen with the screen.
    picture->set_custom_minimum_size({0, 420});
    picture->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    caption(cell, s.title);
  }
}

}  // namespace tv::ui

namespace tv::ui {

// ============================================================================
// Icons
// ============================================================================

void KitGalleryScreen::build_icons(gfx::Control* page) {
  // Every drawn icon, family by family: the store's items, the hub's things, the store's actions, the
  // research nodes, the people's busts and whatever other kit files register (the village's buildings).
  for (const IconFamily* family : StandInIcons::families()) {
    caption(page, family->title);
    auto* grid = page->add_child(std::make_unique<gfx::GridContainer>("Icons_" + family->id));
    // Square families go five to a row and the others four, matching the taller cells given to the
    // latter below.
    grid->set_columns(family->square ? 5 : 4);
    grid->set_h_separation(10);
    grid->set_v_separation(10);
    // The list function is optional: a family without one gets its caption and an empty grid. The
    // choice yields a temporary vector that the loop keeps alive until it ends.
    for (const std::string& id : family->ids ? family->ids() : std::vector<std::string>{}) {
      auto* cell = grid->add_child(std::make_unique<gfx::VBoxContainer>("Icon_" + id));
      cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      cell->set_separation(2);
      // The drawing is found by a key made from both family and icon id, so two families may use
      // the same icon id.
      auto* icon = cell->add_child(std::make_unique<StandInIcon>(StandInIcons::key(family->id, id)));
      // Square icons get 150 pixels of height and the taller ones, in their narrower set of
      // columns, 210.
      icon->set_custom_minimum_size({0, family->square ? 150.f : 210.f});
      icon->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      // The name function is optional too. Without it, or when it returns an empty name, the icon
      // stands alone and no blank caption takes up space.
      const std::string name = family->name ? family->name(id) : std::string();
      if (!name.empty())
        KitText::add(cell, TextRole::Caption, name, "IconName")->aligned(gfx::HAlign::Center);
    }
  }
}

}  // namespace tv::ui
