/*
 * Keeps asking for a tab apart from showing one. A press on a button or a swipe over the bar only
 * emits tab_selected; the look changes when the owner calls select_tab(), which stores the index,
 * plays the switch sound and lets mark() repaint the row. The constructor fills buttons_ in tab
 * order, and mark() reaches each icon and label by the node names given there, so "Box", "Icon"
 * and "Label" must stay the same in both places.
 */
#include "ui/routing/BottomNavBar.h"

#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

const std::array<const char*, BottomNavBar::TAB_COUNT> BottomNavBar::TABS{"村庄", "角色", "集市", "仓库",
                                                                          "地图"};
// Both icon tables are read with the same index as TABS, so a change of tab order has to be made
// in all three.
const std::array<const char*, BottomNavBar::TAB_COUNT> BottomNavBar::TAB_ICONS_NORMAL{
    "assets/images/transparent/11_common/common3_036.png",
    "assets/images/transparent/11_common/common3_035.png",
    "assets/images/transparent/11_common/common3_037.png",
    "assets/images/transparent/11_common/common3_038.png",
    "assets/images/transparent/11_common/common3_039.png"};
const std::array<const char*, BottomNavBar::TAB_COUNT> BottomNavBar::TAB_ICONS_ACTIVE{
    "assets/images/transparent/11_common/common3_011.png",
    "assets/images/transparent/11_common/common3_012.png",
    "assets/images/transparent/11_common/common3_013.png",
    "assets/images/transparent/11_common/common3_014.png",
    "assets/images/transparent/11_common/common3_015.png"};

BottomNavBar::BottomNavBar() : gfx::PanelContainer(NODE_NAME) {
  set_custom_minimum_size({0, 180});
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_z_index(50);
  set_style(UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_OLD_WOOD));
  tab_row_ = make_child<gfx::HBoxContainer>("TabRow");
  tab_row_->set_unique_name_in_scene(true);
  for (int i = 0; i < TAB_COUNT; ++i) {
    auto* button = tab_row_->make_child<gfx::Button>("", std::string("Tab") + std::to_string(i));
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    button->set_v_size_flags(gfx::SIZE_FILL);
    ButtonLook::of(gfx::StyleBoxEmpty{}).apply(button);
    auto* box = button->make_child<gfx::VBoxContainer>("Box");
    box->set_full_rect();
    box->set_alignment(gfx::BoxAlignment::Center);
    // The box covers the whole button; if it took the pointer, presses would land on it and not on
    // the button.
    box->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* icon = box->make_child<gfx::TextureRect>(nullptr, "Icon");
    icon->set_custom_minimum_size({80, 80});
    icon->set_expand(true);
    icon->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    icon->set_mouse_filter(gfx::MouseFilter::Ignore);
    icon->set_modulate({0.9f, 0.9f, 0.9f, 1});
    if (gfx::TextureRef t = UIStyle::load_texture(TAB_ICONS_NORMAL[size_t(i)])) icon->set_texture(t);
    KitText::add(box, TextRole::Subtitle, TABS[size_t(i)], "Label")
        ->tinted(UIStyle::COLOR_GRAIN_GOLD)
        ->aligned(gfx::HAlign::Center);
    // The index is captured by value, since the loop variable is gone when the press comes.
    button->pressed.connect(this, [this, i] { tab_selected.emit(i); });
    buttons_.push_back(button);
  }
}

void BottomNavBar::select_tab(int index) {
  // Returning early for the active tab keeps repeated route syncs from replaying the sound and the
  // pulse.
  if (index == active_ || index < 0 || index >= TAB_COUNT) return;
  active_ = index;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_switch();
  mark(index);
}

// Repaints every tab rather than the two that change, so the old tab needs no record of its own.
void BottomNavBar::mark(int index) {
  for (int i = 0; i < TAB_COUNT; ++i) {
    gfx::Button* button = buttons_[size_t(i)];
    const bool on = i == index;
    auto* icon = button->get_node_as<gfx::TextureRect>("Box/Icon");
    auto* label = button->get_node_as<gfx::Label>("Box/Label");
    if (on) {
      ButtonLook::kind("primary").pressed(gfx::StyleBoxEmpty{}).apply(button);
      // The pivot is taken from the current size each time, so the pulse grows from the centre
      // whatever width the row has given the button.
      button->set_pivot_offset(button->size() * 0.5f);
      auto pulse = button->create_tween();
      pulse->tween_property(button, gfx::ControlProperty::Scale, gfx::Vec2{1.05f, 1.05f}, 0.06);
      pulse->tween_property(button, gfx::ControlProperty::Scale, gfx::Vec2{1, 1}, 0.06);
    } else {
      ButtonLook::of(gfx::StyleBoxEmpty{}).apply(button);
    }
    // If the image fails to load, the icon keeps the texture it had.
    if (gfx::TextureRef t =
            UIStyle::load_texture(on ? TAB_ICONS_ACTIVE[size_t(i)] : TAB_ICONS_NORMAL[size_t(i)]))
      icon->set_texture(t);
    icon->set_modulate(on ? gfx::Color{1, 1, 1, 1} : gfx::Color{0.9f, 0.9f, 0.9f, 1});
    icon->set_custom_minimum_size(on ? gfx::Vec2{88, 88} : gfx::Vec2{80, 80});
    label->set_color(on ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_GRAIN_GOLD);
  }
}

// Measures a swipe from press to release. A release with no press before it on the bar is ignored.
void BottomNavBar::_gui_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    drag_start_ = e.position;
    dragging_ = true;
    return;
  }
  if (!e.is_pointer_release() || !dragging_) return;
  dragging_ = false;
  const gfx::Vec2 d = e.position - drag_start_;
  // The drag must be at least 60 long sideways and more horizontal than vertical: (-80, 30)
  // counts, while (-59, 0) and (-80, 80) do not.
  if (std::fabs(d.x) < SWIPE_MIN_DISTANCE || std::fabs(d.x) <= std::fabs(d.y)) return;
  // Dragging left asks for the next tab, dragging right for the one before, with no wrap at the
  // ends. Before any selection active_ is -1, so a left drag asks for tab 0.
  if (d.x < 0 && active_ < TAB_COUNT - 1) tab_selected.emit(active_ + 1);
  if (d.x > 0 && active_ > 0) tab_selected.emit(active_ - 1);
}

}  // namespace tv::ui
