/*
 * Turns an array of tool entries into a row of picture buttons and reports a press as the entry's
 * id. buttons_ and ids_ run in parallel by index: add_button grows both by one, setup rewrites
 * what each position shows and means, and the press handler looks the id up only when it fires.
 * Nothing is drawn from data before _ready, which loads the built-in tools. The guide hooks are
 * shared by all bars, while targets_ records the names this bar registered so that it can take
 * them back.
 */
#include "ui/components/farm/FarmToolBar.h"

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/farm/FarmViewModel.h"

namespace tv::ui {
namespace {

// A function-local static is built on first use, so the hooks can be set or read from another
// file's start-up code without depending on initialisation order.
FarmToolBar::GuideHooks& hooks() {
  static FarmToolBar::GuideHooks h;
  return h;
}

const gfx::Color LOCKED_TINT = UIStyle::COLOR_FARM_TOOL_LOCKED;

// These entries carry no "state", and a missing state reads as "available", so the built-in tools
// come up unlocked.
Value default_tools() {
  return Value::array(
      {Value{{"id", "ash"}, {"title", "施草木灰"}, {"icon", FarmViewModel::ASH_TOOL_ART}},
       Value{{"id", "water"}, {"title", "手动浇水"}, {"icon", FarmViewModel::WATER_TOOL_ART}},
       Value{{"id", "till"}, {"title", "开垦荒地"}, {"icon", FarmViewModel::TILL_TOOL_ART}},
       Value{{"id", "inspect"}, {"title", "查看详情"}, {"icon", FarmViewModel::DETAIL_TOOL_ART}}});
}

}  // namespace

void FarmToolBar::set_guide_hooks(GuideHooks h) { hooks() = std::move(h); }

const FarmToolBar::GuideHooks& FarmToolBar::guide_hooks() { return hooks(); }

// Collects the parts that exist and joins them, so an absent field leaves no stray separator. With
// title "开垦荒地" and energy_cost 5 the result is "开垦荒地｜体力 5".
std::string FarmToolBar::hint_text(const Value& entry) {
  std::vector<std::string> parts;
  if (entry.contains("title")) parts.push_back(get_string(entry, "title"));
  // A ready-made cost text wins; energy_cost is put into words only when "cost" is absent.
  if (entry.contains("cost")) {
    parts.push_back(get_string(entry, "cost"));
  } else if (entry.contains("energy_cost")) {
    parts.push_back(fmt("体力 %d", get_int(entry, "energy_cost")));
  }
  // A locked entry without a disabled_reason falls through to its description, so the hint still
  // says something about the tool.
  const bool locked = get_string(entry, "state", "available") == "locked";
  if (locked && entry.contains("disabled_reason")) {
    parts.push_back("已锁：" + get_string(entry, "disabled_reason"));
  } else if (entry.contains("description")) {
    parts.push_back(get_string(entry, "description"));
  }
  return join(parts, "｜");
}

// Tries the exact id first, then the "plant_" prefix shared by the per-crop tools, and last the
// start of the title, so a tool with an unknown id still gets a character.
std::string FarmToolBar::glyph_for(const Value& entry) {
  static const std::pair<const char*, const char*> glyphs[] = {
      {"ash", "灰"},    {"water", "水"}, {"till", "锄"},    {"inspect", "察"},
      {"manure", "肥"}, {"sow", "种"},   {"harvest", "收"}, {"compound_fertilizer", "肥"}};
  const std::string id = get_string(entry, "id");
  for (const auto& [tool, glyph] : glyphs)
    if (id == tool) return glyph;
  if (starts_with(id, "plant_")) return "种";
  return text_left(get_string(entry, "title", "农事"), 1);
}

std::string FarmToolBar::stand_in_for(const Value& entry) {
  // The drawing matched to the entry's own picture wins; the id table is consulted only when that
  // lookup gives an empty key.
  if (std::string k = StandInIcons::key_for_picture(get_string(entry, "icon")); !k.empty()) return k;
  static const std::pair<const char*, const char*> things[] = {
      {"ash", "item/wood_ash"},           {"water", "item/water_bucket"},
      {"till", "item/field_kit"},         {"inspect", "item/magnifying_glass"},
      {"manure", "item/manure"},          {"compound_fertilizer", "item/compound_fertilizer"},
      {"sow", "item/sweet_potato_slips"}, {"harvest", "item/sweet_potato"}};
  const std::string id = get_string(entry, "id");
  for (const auto& [tool, key] : things)
    if (id == tool) return key;
  // Six is the length of "plant_", so "plant_sweet_potato" asks for the item key of
  // "sweet_potato".
  if (starts_with(id, "plant_")) return StandInIcons::item_key(id.substr(6));
  return {};
}

FarmToolBar::FarmToolBar() : HBoxContainer("FarmToolBar") {
  set_separation(12);
  for (int i = 0; i < BUTTON_COUNT; ++i) add_button();
}

FarmToolBar::~FarmToolBar() = default;

void FarmToolBar::add_button() {
  // Taken before the push_back at the end, so it is the position this slot will have in both
  // buttons_ and ids_. The node name counts from one: index 0 becomes ToolBtn1.
  const int index = static_cast<int>(buttons_.size());
  Slot slot;
  slot.button = add_child(std::make_unique<gfx::TextureButton>(nullptr, fmt("ToolBtn%d", index + 1)));
  slot.button->set_unique_name_in_scene(true);
  slot.button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Reads compact_ because setup may add buttons after set_compact has run, and they must match
  // the width of the existing ones.
  slot.button->set_custom_minimum_size({compact_ ? COMPACT_WIDTH : 150.f, 168});
  auto* visual = slot.button->add_child(std::make_unique<gfx::PanelContainer>("ButtonVisual"));
  visual->set_full_rect();
  // The decoration lies over the button, so it ignores the mouse to let the press through to the
  // button beneath.
  visual->set_mouse_filter(gfx::MouseFilter::Ignore);
  visual->set_style(UIStyle::texture_stylebox(FRAME_ART, 24, 10));
  auto* column = visual->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(4);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  slot.icon = column->add_child(std::make_unique<ItemIconBox>(
      gfx::Vec2{72, 72},
      ItemIconLook{.glyph_size = 36, .ink = UIStyle::COLOR_CARD_PAPER, .disc = UIStyle::COLOR_OLD_WOOD},
      "Art"));
  slot.icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  slot.title = column->add_child(std::make_unique<gfx::Label>("", "Title"));
  slot.title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_CAPTION);
  slot.title->set_color(UIStyle::COLOR_INK);
  slot.title->set_h_align(gfx::HAlign::Center);
  slot.title->set_autowrap(true);
  slot.title->set_max_lines(2);
  slot.title->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Captures the position and not the id, because setup gives the same button a new tool without
  // reconnecting. Buttons are never removed from buttons_, so the position stays valid; a blank id
  // means an empty slot and emits nothing.
  slot.button->pressed.connect(this, [this, index] {
    if (index >= static_cast<int>(ids_.size()) || ids_[index].empty()) return;
    tool_clicked.emit(ids_[index]);
  });
  // The slot holds plain pointers to nodes owned by the tree, so copying it here, or moving it
  // when the vector grows, leaves the nodes untouched.
  buttons_.push_back(slot);
  // Must accompany the push_back above: setup indexes ids_ with positions taken from buttons_.
  ids_.emplace_back();
}

void FarmToolBar::set_compact(bool compact) {
  compact_ = compact;
  set_separation(compact ? 6 : 12);
  for (Slot& slot : buttons_) slot.button->set_custom_minimum_size({compact ? COMPACT_WIDTH : 150.f, 168});
}

gfx::TextureButton* FarmToolBar::button(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index].button : nullptr;
}

void FarmToolBar::_ready() {
  // Has to come before the call below, since setup returns at once while ready_ is false.
  ready_ = true;
  setup(default_tools());
}

void FarmToolBar::_exit_tree() { unregister_all(); }

void FarmToolBar::unregister_all() {
  // Without a hook there is nobody to tell, but the remembered names are still cleared, so the
  // next setup starts from an empty list.
  if (hooks().unregister_target)
    for (const std::string& id : targets_) hooks().unregister_target(id);
  targets_.clear();
}

void FarmToolBar::fill(Slot& slot, const Value& entry) {
  const bool locked = get_string(entry, "state", "available") == "locked";
  // Undoes the disabling that an earlier setup applied if this slot was empty then. Locked tools
  // stay enabled too; only their tint differs.
  slot.button->set_disabled(false);
  slot.button->set_modulate(locked ? LOCKED_TINT : UIStyle::COLOR_NO_TINT);
  const std::string icon = get_string(entry, "icon");
  // A picture that fails to load keeps the one the slot already shows.
  if (gfx::TextureRef tex = icon.empty() ? nullptr : UIStyle::load_texture(icon)) slot.icon->set_picture(tex);
  slot.icon->set_glyph(glyph_for(entry));
  slot.icon->set_stand_in(stand_in_for(entry));
  slot.title->set_text(get_string(entry, "title", "农事"));
  slot.button->set_tooltip_text(hint_text(entry));
}

void FarmToolBar::setup(const Value& tools) {
  if (!ready_) return;
  unregister_all();
  // Anything that is not an array counts as an empty list, which blanks every button and does not
  // leave the old tools in place.
  const Value& list = tools.is_array() ? tools : Value::array();
  while (buttons_.size() < list.size()) add_button();
  // Walks all buttons, not just the entries, so leftovers of a longer list are cleared. After six
  // tools, a list of three leaves the fourth button visible but disabled and hides the fifth and
  // sixth.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Slot& slot = buttons_[i];
    // An entry that is not an object blanks its own position; the entries after it keep their
    // places.
    const bool has = i < list.size() && list[i].is_object();
    // Buttons past the first four exist only while there are tools for them.
    slot.button->set_visible(has || static_cast<int>(i) < BUTTON_COUNT);
    if (!has) {
      ids_[i].clear();
      slot.button->set_disabled(true);
      slot.button->set_modulate(UIStyle::COLOR_FARM_TOOL_EMPTY);
      slot.title->set_text("");
      // The box keeps its place in the column; an emptied slot forgets its picture.
      slot.icon->set_stand_in("");
      slot.icon->show_item(nullptr, "");
      slot.button->set_meta("guide_target_id", "");
      continue;
    }
    const Value& entry = list[i];
    ids_[i] = get_string(entry, "id");
    fill(slot, entry);
    const std::string target = "tool_" + ids_[i];
    slot.button->set_meta("guide_target_id", target);
    std::vector<std::string> names = {target};
    // Both ids answer to the sweet potato target. "sow" registers tool_sow and
    // tool_plant_sweet_potato, while "plant_sweet_potato" already has that name, and the inner
    // test keeps it from being registered twice.
    if (ids_[i] == "sow" || ids_[i] == "plant_sweet_potato") {
      if (target != "tool_plant_sweet_potato") names.push_back("tool_plant_sweet_potato");
    }
    for (const std::string& name : names) {
      targets_.push_back(name);
      if (hooks().register_target) hooks().register_target(name, slot.button);
    }
  }
}

}  // namespace tv::ui
