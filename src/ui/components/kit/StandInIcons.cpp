/*
 * Turns an icon key of the form "family/id" into a painted texture. A shared registry holds the
 * families; paint() picks one by the part of the key before the slash and hands it the rest, while
 * picture() wraps that in a cache keyed by everything that shapes the result. Other functions work
 * backwards, from an art path, an item, a person or a weather text to a key. The widget at the end
 * draws a packaged image if it has one, otherwise the picture of its key, which it repaints when
 * the key, the parameters or the size change.
 */
#include "ui/components/kit/StandInIcons.h"

#include <algorithm>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/StandInActionIcons.h"
#include "ui/components/kit/StandInItemIcons.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInPortraits.h"
#include "ui/components/kit/StandInTechIcons.h"
#include "ui/components/kit/StandInThingIcons.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Icons are small and looked at closely: painted at full density, where the scenes take half.
constexpr float ICON_DENSITY = 1.f;

// Each family sits in its own heap allocation, so the pointers that family() and families() give
// out stay valid when add_family grows the vector.
struct Registry {
  std::vector<std::unique_ptr<IconFamily>> families;
  // Counted once, before add_family can append, so the families at indexes below it are the
  // built-in ones; replacing one in place keeps that true.
  size_t kit_count = 0;
};

// The painter drops the parameters, so an item looks the same whatever is passed, though picture()
// still caches it separately for each set of parameters.
IconFamily item_family() {
  return {.id = "item",
          .title = "物品",
          .square = true,
          .ids = [] { return StandInItemIcons::ids(); },
          .name = [](const std::string& id) { return PlayerFacingNames::name_of(id, ""); },
          .paint = [](const std::string& id, const Value&,
                      StandInPainter& p) { StandInItemIcons::paint(id, p); }};
}

IconFamily thing_family() {
  return {.id = "thing",
          .title = "屋中器物",
          .square = true,
          .ids = [] { return StandInThingIcons::ids(); },
          .name = [](const std::string& id) { return StandInThingIcons::name(id); },
          .paint = [](const std::string& id, const Value& params,
                      StandInPainter& p) { StandInThingIcons::paint(id, p, params); }};
}

IconFamily action_family() {
  return {.id = "action",
          .title = "行动",
          .square = true,
          .ids = [] { return StandInActionIcons::ids(); },
          .name = [](const std::string& id) { return StandInActionIcons::name(id); },
          .paint = [](const std::string& id, const Value&,
                      StandInPainter& p) { StandInActionIcons::paint(id, p); }};
}

IconFamily tech_family() {
  return {.id = "tech",
          .title = "天工",
          .square = true,
          .ids = [] { return StandInTechIcons::ids(); },
          .name = [](const std::string& id) { return StandInTechIcons::name(id); },
          .paint = [](const std::string& id, const Value&,
                      StandInPainter& p) { StandInTechIcons::paint(id, p); }};
}

// Not square: the widget gives a portrait its whole box instead of a centred square. The "round"
// parameter reaches the painter as a plain flag, and since parameters are part of the cache key,
// the round and plain portraits of one person do not share a texture.
IconFamily portrait_family() {
  return {.id = "portrait",
          .title = "人像",
          .square = false,
          .ids = [] { return StandInPortraits::ids(); },
          .name = [](const std::string& id) { return PlayerFacingNames::person_name(id); },
          .paint = [](const std::string& id, const Value& params,
                      StandInPainter& p) { StandInPortraits::paint(id, p, get_bool(params, "round")); }};
}

// Built on the first call, so add_family may run during another file's static initialisation,
// whatever the order. The object is deliberately not destroyed, which keeps family pointers usable
// while other statics are torn down at exit.
Registry& registry() {
  static auto* const r = [] {
    auto* out = new Registry();
    // The elements of an initializer list are const, so the loop takes a copy by value and moves
    // that copy into the registry.
    for (IconFamily f : {item_family(), thing_family(), action_family(), tech_family(), portrait_family()})
      out->families.push_back(std::make_unique<IconFamily>(std::move(f)));
    out->kit_count = out->families.size();
    return out;
  }();
  return *r;
}

// Cuts at the first slash: "item/grain" gives {"item", "grain"}, and a further slash stays in the
// id. A key without a slash is all family with an empty id. Both halves are views into `key`, so
// they must not outlive its characters.
std::pair<std::string_view, std::string_view> split(std::string_view key) {
  const size_t slash = key.find('/');
  if (slash == std::string_view::npos) return {key, {}};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

// Whatever a key names that nobody draws: a paper parcel tied with string.
void plain_parcel(std::string_view key, StandInPainter& p) { StandInItemIcons::paint(key, p); }

}  // namespace

// ============================================================================
// Families
// ============================================================================

bool StandInIcons::add_family(IconFamily family) {
  // A family whose id is already registered is overwritten in place: it keeps its position in the
  // gallery order, and pointers handed out earlier now show the new contents. A new id goes to the
  // end.
  Registry& r = registry();
  for (auto& f : r.families)
    if (f->id == family.id) {
      *f = std::move(family);
      return true;
    }
  r.families.push_back(std::make_unique<IconFamily>(std::move(family)));
  return true;
}

// The registry keeps ownership of the result. An unknown id gives nullptr, which callers here
// treat as a normal case and not as an error.
const IconFamily* StandInIcons::family(std::string_view id) {
  for (const auto& f : registry().families)
    if (f->id == id) return f.get();
  return nullptr;
}

std::vector<const IconFamily*> StandInIcons::families() {
  std::vector<const IconFamily*> out;
  for (const auto& f : registry().families) out.push_back(f.get());
  return out;
}

// ============================================================================
// Keys and pictures
// ============================================================================

std::string StandInIcons::key(std::string_view family, std::string_view id) {
  return std::string(family) + "/" + std::string(id);
}

// The parcel covers a family that is not registered or has no painter. An unknown id within a
// registered family still goes to that family's painter, which has to cope with it.
void StandInIcons::paint(std::string_view key, const Value& params, StandInPainter& p) {
  const auto [family_id, id] = split(key);
  const IconFamily* f = family(family_id);
  if (f == nullptr || !f->paint) return plain_parcel(key, p);
  f->paint(std::string(id), params, p);
}

// Rounds the size to whole pixels, at least 1 each way: 47.6 x 20.2 is painted at 48 x 20, and
// sizes that round alike share one cache entry.
gfx::TextureRef StandInIcons::picture(std::string_view key, gfx::Vec2 size, const Value& params) {
  const int w = std::max(1, int(size.x + 0.5f)), h = std::max(1, int(size.y + 0.5f));
  // Whatever changes the painting must appear here, or two different pictures would share an
  // entry. Item "grain" at 48 x 48 without parameters gives "icon|item/grain||48x48".
  const std::string cache_key = "icon|" + std::string(key) + '|' +
                                (params.is_null() ? std::string() : params.dump()) + '|' + std::to_string(w) +
                                'x' + std::to_string(h);
  return StandInPicture::cached(cache_key, [&] {
    StandInPainter painter(float(w), float(h), ICON_DENSITY);
    paint(key, params, painter);
    return painter.image();
  });
}

// Tries the most specific source first: a person's portrait by the whole path, then the table by
// file stem, then research nodes, recipes, item ids and shop prefixes. The result is empty when
// nothing matches, so callers can fall back to something else.
std::string StandInIcons::key_for_picture(std::string_view path) {
  if (path.empty()) return {};
  if (const std::string person = StandInPortraits::id_for_picture(path); !person.empty())
    return key("portrait", person);
  // The art the game names, by its file's name: what each picture shows.
  static const std::vector<std::pair<std::string_view, std::string_view>> by_stem = {
      {"warehouse", "thing/warehouse"},
      {"drying_rack", "thing/drying_rack"},
      {"rice_bowl", "thing/rice_bowl"},
      {"cart", "thing/cart"},
      {"grain_bowl", "item/grain_sheng"},
      {"herb", "item/wild_herbs"},
      {"xinhuo_library", "thing/xinhuo_library"},
      {"caltrop_badge", "thing/caltrop"},
      {"blueprint_scroll", "thing/ledger_scroll"},
      {"012_building_part_blueprint_scroll", "thing/ledger_scroll"},
      {"copper_coin", "thing/copper_coin"},
      {"silver_ingot", "thing/silver_ingot"},
      {"gold_ingot", "thing/gold_ingot"},
      {"resource_grain_sack", "item/grain"},
      {"pack7_hud_icon_grain", "item/grain"},
      {"resource_water_bowl", "thing/water_bowl"},
      {"pack7_hud_icon_water", "thing/water_bowl"},
      {"resource_water", "thing/water_bowl"},
      {"037_supply_water", "thing/water_bowl"},
      {"016_icon_wood", "item/wood_bundle"},
      {"036_supply_wood", "item/wood_bundle"},
      {"material_wood", "item/wood_bundle"},
      {"025_icon_stone", "item/stone_chunk"},
      {"material_stone", "item/stone_chunk"},
      {"stone_chunk", "item/stone_chunk"},
      {"010_icon_scrap_iron", "item/scrap_iron"},
      {"material_iron", "item/scrap_iron"},
      {"009_icon_cloth", "item/cloth"},
      {"material_cloth", "item/cloth"},
      {"017_icon_fuel", "item/fuel"},
      {"material_fuel", "item/fuel"},
      {"material_charcoal", "item/charcoal"},
      {"material_ash", "item/wood_ash"},
      {"material_tallow", "item/tallow"},
      {"material_rope", "item/moldy_rope"},
      {"026_icon_rope", "item/moldy_rope"},
      {"material_herb", "item/wild_herbs"},
      {"028_icon_herb", "item/wild_herbs"},
      {"asset2.0_078", "item/wild_herbs"},
      {"asset2.0_073", "item/grain_sheng"},
      {"asset2.0_076", "thing/water_bowl"},
      {"seal_knowledge_mark", "thing/knowledge_seal"},
      {"seal_family_trust", "thing/family_seal"},
      {"045_weather_sun", "thing/sun"},
      {"047_weather_cloudy", "thing/cloudy"},
      {"046_weather_partly_cloudy", "thing/partly_cloudy"},
      {"weather_storm", "thing/storm"},
      {"weather_rain", "thing/rain"},
      {"suihua_bottle", "item/suihua_bottle"},
      {"pheasant_meat", "item/pheasant_meat"},
      {"market_fine_sand", "item/fine_sand"},
      {"market_clay_lump", "item/clay_lump"},
      {"action_icon_family", "action/family"},
      {"action_icon_work", "action/labor"},
      {"action_icon_rest", "action/rest"},
      {"icon_labor_assignment_duo", "action/population_labor"},
      {"icon_village_affairs_scroll", "action/industry_ledger"},
      {"badge_warning_triangle", "action/village_risk"},
      {"pack_compass", "action/nearby"},
      {"building_granary_storehouse", "thing/warehouse"},
      {"asset2.0_075", "thing/rice_bowl"},
      {"asset2.0_029", "action/population_labor"},
      {"asset2.0_048", "action/family"},
      {"asset2.0_025", "portrait/villager"},
      {"asset2.0_045", "action/village_risk"},
      {"asset2.0_052", "portrait/doubter"},
      {"building_worker_house", "thing/warehouse"},
      {"pack7_hud_icon_heart", "thing/heart"},
      {"pack7_hud_chronicle", "thing/ledger_scroll"},
      {"res_wood", "item/wood_bundle"},
      {"res_iron", "item/scrap_iron"},
      {"res_cloth", "item/cloth"},
      {"res_stone", "item/stone_chunk"},
      {"herb_pack", "item/herbal_pack"},
      {"rope", "item/moldy_rope"},
      {"fuel_bundle", "item/fuel"},
      {"water", "thing/water_bowl"},
      {"wood", "item/wood_bundle"},
      {"xinhuo_049", "thing/xinhuo"},
      {"xinhuo_029", "thing/xinhuo"},
      {"hoe", "item/field_kit"},
      {"bucket", "item/water_bucket"},
      {"ash_scoop", "item/wood_ash"},
      {"ash", "item/wood_ash"},
      {"morale_banner", "thing/banner"},
      {"raiders_sabre", "thing/raiders"},
      {"magnifier", "item/magnifying_glass"},
      {"plant_icon", "item/sweet_potato_slips"},
      {"sweet_potato_growing", "item/sweet_potato_slips"},
      {"sweet_potato_harvest", "item/sweet_potato"},
      {"wheat_crop", "item/wheat"},
      {"radish_crop", "item/radish"},
      {"tech_lock_badge", "thing/lock"},
      {"building_farm_plot", "thing/field"},
      {"building_kiln_workshop", "thing/kiln"},
      {"badge_construction_fence_hammer", "item/field_kit"},
      {"v3_001", "item/manure"},
      {"v3_005", "thing/water_jar"},
      {"chanye_016", "item/soap_bar"},
      {"chanye_017", "item/salt_pack"},
      {"chanye_018", "item/wine_jar"},
  };
  const size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cuts at the last dot, because some names in the table contain one: "asset2.0_078.png" gives
  // "asset2.0_078". Such a name passed without its extension would be cut to "asset2" and miss its
  // row.
  const size_t dot = file.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
  // Whole stems are compared and the first match wins. Because this comes before the id lookups
  // below, a row here overrides an item or research node of the same name.
  for (const auto& [name, k] : by_stem)
    if (stem == name) return std::string(k);
  // A research node's picture is named after the node, a recipe's after what it makes.
  if (path.find("/tech/") != std::string_view::npos && StandInTechIcons::knows(stem))
    return key("tech", stem);
  if (starts_with(stem, "recipe_")) {
    static const std::vector<std::pair<std::string_view, std::string_view>> made = {
        {"compost_manure", "manure"},
        {"brine_salt_pack", "salt_pack"},
        {"week2_industry_salt_pack", "salt_pack"},
        {"week2_industry_soap_batch", "soap_bar"}};
    // Drops the 7 characters of "recipe_": "recipe_brine_salt_pack" becomes "brine_salt_pack",
    // which the list above maps to "salt_pack". A recipe not listed is tried as an item id
    // directly.
    const std::string_view what = stem.substr(7);
    for (const auto& [recipe, item] : made)
      if (what == recipe) return key("item", item);
    if (StandInItemIcons::knows(what)) return key("item", what);
  }
  if (StandInItemIcons::knows(stem)) return key("item", stem);
  // The market's own art names its goods after their shop ("market_tallow", "store_iron", "millet"), the
  // farm's its crops ("crop_sweet_potato").
  for (std::string_view prefix : {"market_", "store_", "pawn_", "item_", "crop_"})
    if (starts_with(stem, prefix) && StandInItemIcons::knows(stem.substr(prefix.size())))
      return key("item", stem.substr(prefix.size()));
  // Reached only when neither the stem nor its unprefixed form is a known item: "store_iron" has
  // already been tried as "iron".
  if (stem == "millet") return key("item", "millet_grain");
  if (stem == "store_iron") return key("item", "scrap_iron");
  return {};
}

// A drawn id beats the icon path. "free_grain" loses its 5-character prefix and is looked up as
// "grain". An id that no lookup resolves still gets an item key, leaving the item painter to
// decide what to show; the result is empty only when the id is empty too.
std::string StandInIcons::item_key(std::string_view item_id, std::string_view icon_path) {
  if (StandInItemIcons::knows(item_id)) return key("item", item_id);
  if (starts_with(item_id, "free_") && StandInItemIcons::knows(item_id.substr(5)))
    return key("item", item_id.substr(5));
  if (std::string k = key_for_picture(icon_path); !k.empty()) return k;
  if (!item_id.empty()) return key("item", item_id);
  return {};
}

// Accepts either a portrait id or the name shown to the player. If two ids share a name, the first
// listed wins; an unmatched text is passed on as the id.
std::string StandInIcons::portrait_key(std::string_view person) {
  if (StandInPortraits::knows(person)) return key("portrait", person);
  for (const std::string& id : StandInPortraits::ids())
    if (PlayerFacingNames::person_name(id) == person) return key("portrait", id);
  return key("portrait", person);
}

// The order of the tests decides mixed texts: "雷雨" is a storm although it also contains rain, and
// "小雨转晴" is rain although it clears up. Non-empty text with none of the words counts as sunny.
std::string StandInIcons::weather_key(std::string_view text) {
  if (text.empty()) return {};
  const auto says = [text](std::string_view word) { return text.find(word) != std::string_view::npos; };
  if (says("雷") || says("暴")) return key("thing", "storm");
  if (says("雨")) return key("thing", "rain");
  // Must come before the cloud test, or "阴转晴" would match "阴" and show as plain cloudy.
  if (says("转晴") || says("晴转") || says("间晴")) return key("thing", "partly_cloudy");
  if (says("阴") || says("云") || says("风")) return key("thing", "cloudy");
  return key("thing", "sun");
}

// Packaged art wins and comes back at its own size; `size` applies to the painted picture alone. A
// file that exists but fails to load falls through to the painting. A given key takes precedence
// over the one derived from the path.
gfx::TextureRef StandInIcons::picture_or_stand_in(std::string_view path, std::string_view key,
                                                  gfx::Vec2 size) {
  if (!path.empty()) {
    const std::string packaged = UIStyle::packaged_path(path);
    if (!packaged.empty() && files::exists(packaged))
      if (gfx::TextureRef shipped = UIStyle::load_texture(packaged)) return shipped;
  }
  const std::string drawn = key.empty() ? key_for_picture(path) : std::string(key);
  // Without the size test, picture() would raise an empty box to one pixel and paint it for
  // nothing.
  if (drawn.empty() || size.x < 1 || size.y < 1) return nullptr;
  return picture(drawn, size);
}

// A family's own knows() takes precedence over its id list, so it can accept ids it does not list.
bool StandInIcons::knows(std::string_view key) {
  const auto [family_id, id] = split(key);
  const IconFamily* f = family(family_id);
  if (f != nullptr && f->knows) return f->knows(std::string(id));
  if (f == nullptr || !f->ids) return false;
  // Held in a local so that begin and end come from the same vector.
  const std::vector<std::string> ids = f->ids();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ============================================================================
// The icon widget
// ============================================================================

StandInIcon::StandInIcon(std::string key, std::string name)
    : gfx::Control(std::move(name)), key_(std::move(key)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

// Runs in the destructor's body, while this class's members still exist; a base destructor would
// run after they are gone.
StandInIcon::~StandInIcon() { end_lifetime(); }

void StandInIcon::set_key(std::string key, Value params) {
  if (key == key_ && params == params_) return;
  key_ = std::move(key);
  params_ = std::move(params);
  // draw() compares only sizes, so without this reset the old picture would stay on screen after a
  // key change at the same size.
  painted_ = nullptr;
  queue_redraw();
}

// An empty path or an absent file clears the image, and draw() goes back to the key's picture.
// Finding the same texture again, or none both times, causes no redraw.
void StandInIcon::set_image_path(std::string_view path) {
  gfx::TextureRef found;
  const std::string packaged = path.empty() ? std::string() : UIStyle::packaged_path(path);
  // A missing picture is what a stand-in is for: no warning.
  if (!packaged.empty() && files::exists(packaged)) found = UIStyle::load_texture(packaged);
  if (found == image_) return;
  image_ = std::move(found);
  queue_redraw();
}

// For square families, the largest centred square: a 120 x 80 box gives side 80 at (20, 0). An
// unregistered family is treated as square as well.
gfx::Rect2 StandInIcon::square_rect() const {
  const gfx::Vec2 s = size();
  const IconFamily* f = StandInIcons::family(split(key_).first);
  if (f != nullptr && !f->square) return {{0, 0}, s};
  const float side = std::min(s.x, s.y);
  return {{(s.x - side) / 2, (s.y - side) / 2}, {side, side}};
}

// The packaged image hides the key's picture and is fitted with its proportions kept. With neither
// image nor key, nothing is drawn.
void StandInIcon::draw(gfx::Canvas& canvas) {
  const gfx::Vec2 s = size();
  if (s.x < 1 || s.y < 1) return;
  if (image_ != nullptr) {
    gfx::Rect2 dst, src;
    gfx::TextureRect::place(gfx::StretchMode::KeepAspectCentered, s, image_->size(), dst, src);
    canvas.draw_texture_rect(image_, dst, src);
    return;
  }
  if (key_.empty()) return;
  const gfx::Rect2 r = square_rect();
  // The painting is kept with the widget, so a frame that changes nothing paints and uploads nothing.
  if (painted_ == nullptr || painted_size_.x != r.size.x || painted_size_.y != r.size.y) {
    painted_ = StandInIcons::picture(key_, r.size, params_);
    // Stores the exact, unrounded size. A change from 47.6 to 48.2 therefore asks picture() again,
    // but both round to 48 and yield the same cache key.
    painted_size_ = r.size;
  }
  canvas.draw_texture_rect(painted_, r);
}

}  // namespace tv::ui
