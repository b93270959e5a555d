/*
 * Fills a titled list with the day's changes. The constructor builds the fixed frame of title,
 * total and empty list; apply_view() then sets the two texts and rebuilds the list through
 * add_row(). A row with a command keeps its own copy of it and sends that copy out when tapped, so
 * a tap does not depend on the view data still being there.
 */
#include "ui/components/world_hub/DailyChangePanel.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

}  // namespace

// Zero takes the plus branch and reads "+0"; a negative number brings its own minus sign, so -3
// gives "-3".
std::string DailyChangePanel::signed_text(int64_t value) {
  return value >= 0 ? fmt("+%d", value) : fmt("%d", value);
}

DailyChangePanel::DailyChangePanel() : KitWidget("DailyChangePanel") {
  set_style(gfx::StyleBoxEmpty{});
  auto* column = make_child<gfx::VBoxContainer>("VBox");
  column->set_separation(10);
  title_ = KitText::add(column, TextRole::Title, "今日名望变化", "TitleLabel")->sized(36);
  total_ = KitText::add(column, TextRole::Tag, "", "TotalLabel")->sized(26)->tinted(UIStyle::COLOR_MUD_WALL);
  list_ = column->make_child<gfx::VBoxContainer>("ItemList");
  list_->set_separation(10);
}

void DailyChangePanel::apply_view(const Value& data) {
  title_->set_text(R::text(data, "title", "今日名望变化"));
  // A total_text from the data wins over the computed one. Without it a total of 5 reads "总计 +5",
  // and a missing total reads "总计 +0".
  total_->set_text(R::text(data, "total_text", "总计 " + signed_text(R::whole(data, "total", 0))));
  for (Node* child : list_->get_children()) {
    // A tap handler may lead to a new setup while the tapped row is still emitting. The deferred
    // call holds the removed row until it has run, so the row and the command captured in its
    // handler are not destroyed in the middle of that emission.
    std::shared_ptr<Node> held = list_->remove_child(child);
    call_deferred([held] {});
  }
  // Entries that are not objects are skipped without leaving an empty row.
  for (const Value& item : R::list(data, "items"))
    if (item.is_object()) add_row(item);
}

void DailyChangePanel::add_row(const Value& item) {
  auto* row = list_->make_child<gfx::PanelContainer>("ChangeRow");
  row->set_style(PaperPanel::board({.fill = UIStyle::COLOR_DAILY_CHANGE_ROW,
                                    .border = UIStyle::COLOR_DAILY_CHANGE_ROW_LINE,
                                    .border_width = 2,
                                    .radius = 8,
                                    .margin_x = 16,
                                    .margin_y = 10}));
  row->set_custom_minimum_size({0, 96});
  row->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* h = row->make_child<gfx::HBoxContainer>("RowHBox");
  h->set_separation(12);
  h->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* icon = h->make_child<gfx::TextureRect>(nullptr, "Icon");
  // The size is fixed even when no picture is set, so the texts of rows with and without an icon
  // start at the same place.
  icon->set_custom_minimum_size({72, 72});
  icon->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon->set_mouse_filter(gfx::MouseFilter::Ignore);
  const std::string icon_path = R::text(item, "icon");
  if (!icon_path.empty()) icon->set_texture(UIStyle::load_texture(icon_path));
  auto* middle = h->make_child<gfx::VBoxContainer>("Texts");
  middle->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  middle->set_mouse_filter(gfx::MouseFilter::Ignore);
  KitText::add(middle, TextRole::Subtitle, R::text(item, "title"), "ItemTitle")
      ->tinted(UIStyle::COLOR_INK)
      ->set_autowrap(true);
  KitText::add(middle, TextRole::Body, R::text(item, "desc"), "ItemDesc")
      ->sized(22)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->set_autowrap(true);
  auto* right = h->make_child<gfx::VBoxContainer>("Value");
  right->set_custom_minimum_size({96, 0});
  right->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The number sets the colour even when value_text replaces the wording: a value of -3 is red
  // whatever its text says, while zero and gains are in ink.
  const int64_t value = R::whole(item, "value", 0);
  KitText::add(right, TextRole::Tag, R::text(item, "value_text", signed_text(value)), "ValueLabel")
      ->sized(32)
      ->tinted(value < 0 ? UIStyle::COLOR_FAMINE_RED : UIStyle::COLOR_INK)
      ->set_h_align(gfx::HAlign::Right);
  KitText::add(right, TextRole::Body, R::text(item, "value_caption", "名望"), "ValueCaption")
      ->sized(18)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->set_h_align(gfx::HAlign::Right);
  // A missing command and an empty one are treated alike: the row ignores the pointer and no
  // handler is connected.
  const Value command = R::copy_dict(item, "command");
  if (command.empty()) {
    row->set_mouse_filter(gfx::MouseFilter::Ignore);
    return;
  }
  row->set_mouse_filter(gfx::MouseFilter::Pass);
  // One release over the row is one tap.
  row->gui_input.connect(this, [this, command](const gfx::InputEvent& e) {
    // Presses and moves also arrive here; reacting to them as well would emit more than once for a
    // single tap.
    if (!e.is_pointer_release()) return;
    if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("click");
    item_clicked.emit(command);
  });
}

}  // namespace tv::ui
