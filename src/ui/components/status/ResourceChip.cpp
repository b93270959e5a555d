/*
 * Shows one quantity as an icon beside a title, a value and a sub line, all taken from a view. The
 * constructor builds the nodes once and applies an empty view, so a chip can be laid out before it
 * gets data. Each apply_view rewrites texts, colours, background and icon, then hands the sizes
 * from metrics() to apply_sizes. configure_for_available_width overrides some of those sizes for
 * narrow compact chips, so it has to be called after apply_view, which resets them.
 */
#include "ui/components/status/ResourceChip.h"

#include <cmath>
#include <variant>

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/DeviceForm.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The list does not own its names; it refers to an array that lives as long as the static table
// the row is written in. A row built in a shorter-lived place must not have its list copied out.
struct IconRow {
  std::initializer_list<std::string_view> names;
  const char* file;
};
// Names match whole and exactly, and the first row that holds one wins, so every spelling in use
// needs its own entry. Files are relative to IMAGE_ROOT.
const IconRow ICONS[] = {
    {{"体", "体力", "饱"}, "23_assetV2/asset2.0_075.png"},
    {{"木", "木材"}, "07_workshop/016_icon_wood.png"},
    {{"石", "石料"}, "07_workshop/025_icon_stone.png"},
    {{"铁", "废铁", "铁料"}, "07_workshop/010_icon_scrap_iron.png"},
    {{"布", "布料"}, "07_workshop/009_icon_cloth.png"},
    {{"药", "草药", "药草"}, "23_assetV2/asset2.0_078.png"},
    {{"燃", "燃料"}, "07_workshop/017_icon_fuel.png"},
    {{"工", "劳力", "人力"}, "23_assetV2/asset2.0_029.png"},
    {{"望", "声望", "名望", "支持者"}, "23_assetV2/seal_family_trust.png"},
    {{"人", "人口"}, "23_assetV2/asset2.0_048.png"},
    {{"粮", "粮食", "粮草", "天", "可撑", "粮食可撑"}, "23_assetV2/resource_grain_sack.png"},
    {{"士气"}, "23_assetV2/morale_banner.png"},
    {{"敌人", "来敌"}, "23_assetV2/raiders_sabre.png"},
    {{"水"}, "23_assetV2/resource_water_bowl.png"},
    {{"丫", "民"}, "23_assetV2/asset2.0_025.png"},
    {{"态度", "家境"}, "23_assetV2/seal_knowledge_mark.png"},
    {{"质疑者"}, "23_assetV2/asset2.0_052.png"},
    {{"铜", "铜钱", "钱", "文"}, "36_currency/copper_coin.png"},
    {{"银", "银两", "银子", "现银"}, "36_currency/silver_ingot.png"},
    {{"金", "金子", "黄金"}, "36_currency/gold_ingot.png"},
    {{"仓", "仓容", "屋", "庄园"}, "23_assetV2/building_worker_house.png"},
    {{"险", "风险", "腐坏风险"}, "23_assetV2/asset2.0_045.png"},
};
constexpr const char* IMAGE_ROOT = "assets/images/transparent/";
constexpr const char* OTHER_ICON = "23_assetV2/seal_knowledge_mark.png";

// The cast cuts the fraction off: on mobile 17 becomes 14 (14.96), 21 becomes 18 (18.48) and 10
// becomes 8.
int scaled(int v, bool mobile) { return mobile ? int(v * 0.88) : v; }

// A glyph disc coloured by what the quantity is: water blue, money gold, risk red, else stamp red.
gfx::Color glyph_color(std::string_view icon_text) {
  if (icon_text == "水") return UIStyle::COLOR_CHIP_WATER;
  // These are the names of the copper, silver and gold rows in ICONS; a new money name has to be
  // added in both places to get both the picture and the gold disc.
  for (std::string_view coin : {"铜", "铜钱", "钱", "文", "银", "银两", "银子", "现银", "金", "金子", "黄金"})
    if (icon_text == coin) return UIStyle::COLOR_GRAIN_GOLD;
  return UIStyle::COLOR_STAMP_RED;
}

}  // namespace

// Compact overrides the sizes Metrics starts with, while a full chip keeps them and sets only its
// minimum size. A compact mobile chip ends up with height 60, icon 36.96, fonts 14, 18 and 16, and
// spacing 8.
ResourceChip::Metrics ResourceChip::metrics(bool compact, bool mobile) {
  Metrics m;
  if (compact) {
    m.min_size = mobile ? gfx::Vec2{0, 60} : gfx::Vec2{0, 66};
    m.icon = 42;
    m.title_font = 17;
    m.value_font = 21;
    m.sub_font = 19;
  } else {
    m.min_size = mobile ? gfx::Vec2{150, 76} : gfx::Vec2{220, 96};
  }
  m.spacing = float(scaled(10, mobile));
  // The icon size is a float and keeps its fraction, unlike the fonts. The minimum size is not
  // scaled at all, as it was already chosen per device above.
  if (mobile) m.icon *= 0.88f;
  m.title_font = scaled(m.title_font, mobile);
  m.value_font = scaled(m.value_font, mobile);
  m.sub_font = scaled(m.sub_font, mobile);
  return m;
}

std::string ResourceChip::icon_image_for(std::string_view icon_text) {
  for (const IconRow& row : ICONS)
    for (std::string_view name : row.names)
      if (name == icon_text) return std::string(IMAGE_ROOT) + row.file;
  // An unknown name gets the general seal, so the path returned is never empty.
  return std::string(IMAGE_ROOT) + OTHER_ICON;
}

// Puts the text on one line and cuts it to max_chars, the ellipsis included: with a limit of 4,
// "ABCDEF" becomes "ABC…". A limit below 1 means no cut.
std::string ResourceChip::fit_line(std::string_view text, int max_chars) {
  // The pair "\r\n" goes first, so that it turns into one space and not two.
  std::string line = replace_all(replace_all(replace_all(text, "\r\n", " "), "\n", " "), "\r", " ");
  if (max_chars < 1 || text_length(line) <= size_t(max_chars)) return line;
  return text_left(line, size_t(max_chars - 1)) + "…";
}

std::unique_ptr<ResourceChip> ResourceChip::instantiate() {
  auto& registry = gfx::LayoutRegistry::shared();
  // Registers the plain constructor only if the path has no entry yet, so a layout registered
  // earlier is kept.
  if (!registry.has(LAYOUT_PATH)) registry.add(LAYOUT_PATH, [] { return std::make_unique<ResourceChip>(); });
  std::unique_ptr<gfx::Control> made = registry.instantiate(LAYOUT_PATH);
  if (auto* chip = dynamic_cast<ResourceChip*>(made.get())) {
    // Ownership moves only once the cast has succeeded. If the registry gave null or another kind
    // of control, made still owns it and frees it, and a plain chip is returned instead.
    made.release();
    return std::unique_ptr<ResourceChip>(chip);
  }
  return std::make_unique<ResourceChip>();
}

ResourceChip::ResourceChip() : KitWidget("ResourceChip") {
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // The chip and its containers ignore the pointer, so a press goes through to whatever holds the
  // chip.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  row_ = add_child(std::make_unique<gfx::HBoxContainer>("HBox"));
  row_->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = row_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "IconTexture"));
  icon_->set_expand(true);
  icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_label_ = row_->add_child(std::make_unique<GlyphDisc>(DEFAULT_ICON_TEXT, "IconLabel"));
  icon_label_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  text_ = row_->add_child(std::make_unique<gfx::VBoxContainer>("TextVBox"));
  text_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  text_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  text_->set_separation(0);
  text_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto line = [this](const char* name) {
    auto* l = text_->add_child(std::make_unique<gfx::Label>("", name));
    l->set_font_role(UIStyle::kaiti_title_font());
    l->set_clip_text(true);
    l->set_ellipsis(true);
    // With clipping on and a minimum width of 1, a long text is shortened with an ellipsis and
    // cannot push the chip wider.
    l->set_custom_minimum_size({1, 0});
    return l;
  };
  title_ = line("TitleLabel");
  value_ = line("ValueLabel");
  sub_ = line("SubLabel");
  sub_->set_font_role(UIStyle::serif_regular_font());
  // Has to stay last, since apply_view uses every node created above.
  apply_view(Value::object());
}

// Missing keys fall back to defaults, so nothing of an earlier view remains. The value and the sub
// line are cut to their character limits; the title is left whole, for its label to clip.
void ResourceChip::apply_view(const Value& data) {
  compact_ = get_bool(data, "compact", false);
  const bool mobile = DeviceForm::is_mobile();
  const std::string icon_text = get_string(data, "icon_text", DEFAULT_ICON_TEXT);
  const std::string title = get_string(data, "title");
  const std::string value = fit_line(get_string(data, "value"), CHIP_VALUE_MAX_CHARS);
  const std::string sub = fit_line(get_string(data, "sub"), CHIP_SUB_MAX_CHARS);
  const std::string status = get_string(data, "status", "normal");

  const Metrics m = metrics(compact_, mobile);
  set_custom_minimum_size(m.min_size);
  if (compact_) {
    // A compact chip draws no background, and its bg_texture is not even read.
    set_style(gfx::StyleBoxEmpty{});
  } else {
    std::string bg = get_string(data, "bg_texture");
    // A named texture that does not load is treated like none, and the blank card takes its place.
    if (bg.empty() || !UIStyle::load_texture(bg)) bg = BLANK_CARD_TEXTURE;
    const float slice = mobile ? 16.f : 24.f;
    const gfx::StyleBox box = PaperPanel::picture_or(bg, slice, slice, 0, UIStyle::parchment_style());
    // Its margins are its own, the left and the right apart.
    set_style(mobile ? PaperPanel::margined(box, 6, 8, 4, 8) : PaperPanel::margined(box, 20, 16, 16, 16));
  }

  std::string icon_path = get_string(data, "icon_path");
  // A path given in the view wins over the picture looked up by name.
  if (icon_path.empty()) icon_path = icon_image_for(icon_text);
  // A missing picture is drawn by the kit (the grain sack, the coin, the knowledge seal, …).
  gfx::TextureRef icon = StandInIcons::picture_or_stand_in(icon_path, "", {m.icon, m.icon});
  icon_->set_texture(icon);
  // The picture and the disc exclude each other: one is shown exactly when the other is hidden.
  icon_->set_visible(icon != nullptr);
  // The stand-in for a picture nobody drew: the quantity's first character on a disc.
  icon_label_->set_text(text_left(icon_text, 1));
  const gfx::Color disc = glyph_color(icon_text);
  icon_label_->set_disc_color(disc);
  // Ink on the gold disc, paper on the blue and red ones, to keep the character readable.
  icon_label_->set_color(disc == UIStyle::COLOR_GRAIN_GOLD ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER);
  icon_label_->set_visible(icon == nullptr);

  title_->set_text(title);
  title_->set_visible(!title.empty());
  value_->set_text(value);
  // The value line stays even when empty, whereas an empty title or sub line is hidden and takes
  // no room.
  value_->show();
  sub_->set_text(sub);
  // Compact chips never show the sub line, whatever the view holds.
  sub_->set_visible(!compact_ && !sub.empty());

  title_->set_color(UIStyle::COLOR_INK);
  // The status colours the value on full chips only; compact ones stay in ink.
  value_->set_color(compact_ ? UIStyle::COLOR_INK : UIStyle::text_color_for_status(status));
  sub_->set_color(UIStyle::COLOR_MUD_WALL);
  apply_sizes(m);
}

void ResourceChip::apply_sizes(const Metrics& m) {
  row_->set_separation(m.spacing);
  icon_->set_custom_minimum_size({m.icon, m.icon});
  icon_label_->set_custom_minimum_size({m.icon, m.icon});
  // The character is half as tall as its disc: 42 gives 21, and the mobile 36.96 gives 18.
  BaseFontSize::set(icon_label_, int(std::round(m.icon * 0.5f)));
  BaseFontSize::set(title_, m.title_font);
  BaseFontSize::set(value_, m.value_font);
  BaseFontSize::set(sub_, m.sub_font);
}

// Tightens a compact chip whose width is above zero and below NARROW_COMPACT_WIDTH; in other cases
// it changes nothing, so sizes tightened earlier stay until the next apply_view.
void ResourceChip::configure_for_available_width(float available_width) {
  if (!compact_ || available_width <= 0 || available_width >= NARROW_COMPACT_WIDTH) return;
  // Starts from fresh metrics, so repeated calls do not shrink the chip further. The numbers below
  // replace the mobile scaling too: on mobile the fonts are already 14 and 18, and only the icon
  // (36.96 to 34) and the spacing (8 to 6) change.
  Metrics m = metrics(true, DeviceForm::is_mobile());
  m.spacing = 6;
  m.icon = 34;
  m.title_font = 14;
  m.value_font = 18;
  apply_sizes(m);
}

}  // namespace tv::ui
