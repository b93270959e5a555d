/*
 * Steps through the beats of one scene, with index_ marking the beat on show. show_scene loads the
 * beats and show_beat redraws the whole panel from the current one. From there control moves by
 * go_on, from the continue button, or by apply_choice_result, once the host has settled an answer;
 * both try jump_to for a named beat before falling back. finish is the one path that reports the
 * end, while clear_scene and an empty scene just hide the panel without a signal.
 */
#include "ui/components/story/SideStoryDialoguePanel.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

// Lives for the whole program, so beat() can return a reference to it when there is no usable
// beat.
const Value& empty_dict() {
  static const Value empty = Value::object();
  return empty;
}

}  // namespace

SideStoryDialoguePanel::SideStoryDialoguePanel() : gfx::PanelContainer("SideStoryDialoguePanel") {
  set_style(PaperPanel::parchment(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER_DARK, 16));
  auto* column = make_child<gfx::VBoxContainer>("Column");
  column->set_separation(12);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  head->set_separation(16);
  portrait_ = head->make_child<gfx::TextureRect>(nullptr, "Portrait");
  portrait_->set_custom_minimum_size({76, 96});
  portrait_->set_expand(true);
  portrait_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  // Has the same 76 by 96 size as the portrait beside it; show_beat shows at most one of the two,
  // so the names keep their place when the picture gives way to the drawn bust.
  portrait_stand_in_ = head->make_child<StandInIcon>("", "PortraitStandIn");
  portrait_stand_in_->set_custom_minimum_size({76, 96});
  auto* names = head->make_child<gfx::VBoxContainer>("Names");
  names->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  speaker_ = names->make_child<gfx::Label>("旁白", "SpeakerLabel");
  speaker_->set_font(UIStyle::brush_subtitle_font(), 34);
  speaker_->set_color(UIStyle::COLOR_STAMP_RED);
  caption_ = names->make_child<gfx::Label>("", "SceneCaption");
  caption_->set_font(UIStyle::sans_bold_font(), 28);
  caption_->set_color(UIStyle::COLOR_OLD_WOOD);
  line_ = column->make_child<gfx::Label>("", "LineLabel");
  line_->set_font(UIStyle::serif_regular_font(), 30);
  line_->set_color(UIStyle::COLOR_INK);
  line_->set_autowrap(true);
  line_->set_custom_minimum_size({0, 92});
  chosen_ = column->make_child<gfx::Label>("", "ChosenLabel");
  chosen_->set_font(UIStyle::serif_regular_font(), 28);
  chosen_->set_color(UIStyle::COLOR_MUD_WALL);
  chosen_->set_autowrap(true);
  choices_ = column->make_child<gfx::VBoxContainer>("Choices");
  choices_->set_separation(10);
  continue_ = column->make_child<gfx::Button>("继续听下去", "ContinueButton");
  continue_->set_font(UIStyle::sans_bold_font(), 30);
  continue_->set_custom_minimum_size({0, 72});
  ButtonLook::kind("primary").text({1, 1, 1, 1}).apply(continue_);
  continue_->pressed.connect(this, [this] { go_on(); });
  hide();
}

SideStoryDialoguePanel::~SideStoryDialoguePanel() { end_lifetime(); }

// Matches whole names exactly. A name outside the table, the narrator's included, gives an empty
// path, which show_beat takes to mean no portrait at all.
std::string SideStoryDialoguePanel::portrait_for_speaker(const std::string& speaker) {
  const std::string dir = PORTRAIT_DIR;
  if (speaker == "vuz") return dir + "GuQingYi_Half.png";
  if (speaker == "田芸娘" || speaker == "苏婉") return dir + "SuWan_Half.png";
  if (speaker == "铁牛") return dir + "TieNiu_Half.png";
  if (speaker == "李婶") return dir + "LiShen_Half.png";
  if (speaker == "薪火" || speaker == "薪火系统" || speaker == "系统")
    return "assets/images/transparent/27_system/xinhuo_049.png";
  if (speaker == "王老汉") return dir + "WangLaoHan_Half.png";
  if (speaker == "老驿卒" || speaker == "村民") return dir + "OldMan2_Half.png";
  if (speaker == "药铺掌柜") return dir + "NPC_LangZhong.png";
  if (speaker == "厨户") return dir + "NPC_FatMan.png";
  if (speaker == "zu") return dir + "ShenLin_Half.png";
  return {};
}

void SideStoryDialoguePanel::show_scene(const Value& scene) {
  // Anything but an object counts as an empty scene, which has no beats and so hides the panel.
  scene_ = scene.is_object() ? scene : Value::object();
  beats_ = get_array(scene_, "beats");
  index_ = 0;
  if (beats_.empty()) {
    hide();
    return;
  }
  show();
  show_beat();
}

void SideStoryDialoguePanel::clear_scene() {
  scene_ = Value::object();
  beats_ = Value::array();
  index_ = 0;
  hide();
}

// An index out of range or an entry that is not an object yields the empty map, so callers read
// defaults instead of failing: such an entry shows as a narrator with a blank line, and the
// continue button moves past it.
const Value& SideStoryDialoguePanel::beat() const {
  if (index_ < 0 || size_t(index_) >= beats_.size() || !beats_[size_t(index_)].is_object())
    return empty_dict();
  return beats_[size_t(index_)];
}

void SideStoryDialoguePanel::show_beat() {
  if (index_ < 0 || size_t(index_) >= beats_.size()) {
    finish();
    return;
  }
  const Value& b = beat();
  const std::string speaker = ViewReads::text(b, "speaker", "旁白");
  speaker_->set_text(speaker.empty() ? "旁白" : speaker);
  line_->set_text(ViewReads::text(b, "text", ""));
  const std::string title = trim(ViewReads::text(scene_, "title", ""));
  caption_->set_text(title);
  caption_->set_visible(!title.empty());
  std::string portrait = ViewReads::text(b, "portrait_path", "");
  if (portrait.empty()) portrait = portrait_for_speaker(speaker);
  const bool has_picture = !portrait.empty() && StoryAssetCatalog::packaged_file_exists(portrait);
  portrait_->set_texture(has_picture ? UIStyle::load_texture(portrait) : nullptr);
  portrait_->set_visible(has_picture);
  // A speaker the table knows but whose picture is not packaged shows their drawn bust.
  std::string bust = StandInIcons::key_for_picture(portrait);
  if (bust.empty()) bust = StandInIcons::key("portrait", speaker);
  portrait_stand_in_->set_key(portrait.empty() ? std::string() : bust);
  portrait_stand_in_->set_visible(!has_picture && !portrait.empty());

  // The signed index lets the loop end cleanly: with no children it starts at -1 and never runs.
  for (int64_t i = int64_t(choices_->get_child_count()) - 1; i >= 0; --i)
    choices_->get_child(i)->queue_free();
  const std::string selected = ViewReads::text(b, "selected_choice_id", "");
  Value answer = Value::object();
  // Searches the full list, not just the first MAX_CHOICES entries. An id that matches no choice
  // leaves the answer empty, and the beat then offers its choices as if none had been given.
  if (!selected.empty())
    for (const Value& c : ViewReads::list(b, "choices"))
      if (c.is_object() && get_string(c, "choice_id") == selected) answer = c;
  bool offered = false;
  if (!answer.empty()) {
    const std::string next = ViewReads::text(answer, "next_beat_id", ViewReads::text(b, "next_beat_id", ""));
    // go_on reads only the beat, so the answer's target is written into it. With a beat leading to
    // "b2" and a chosen answer leading to "b5", the continue button goes to "b5"; an answer
    // without a target keeps "b2".
    beats_[size_t(index_)]["next_beat_id"] = next;
    chosen_->set_text("已选：" + ViewReads::text(answer, "title", "回应") + "\r\n" +
                      ViewReads::text(answer, "description", ""));
    chosen_->show();
  } else {
    chosen_->hide();
    size_t n = 0;
    for (const Value& c : ViewReads::list(b, "choices")) {
      if (n >= MAX_CHOICES) break;
      // The cap counts list entries, including ones that are not objects and get no button.
      ++n;
      if (!c.is_object()) continue;
      // One real choice is enough to hide the continue button, so the beat can then be left only
      // through an answer or by the host. A list without any usable choice keeps the button.
      offered = true;
      const std::string desc = ViewReads::text(c, "description", "");
      auto* button = choices_->make_child<gfx::Button>(
          ViewReads::text(c, "title", "回应") + (desc.empty() ? "" : "\n" + desc), "Choice");
      button->set_font(UIStyle::serif_regular_font(), 28);
      button->set_custom_minimum_size({0, 72});
      ButtonLook::kind("secondary")
          .pressed(UIStyle::button_style("primary"))
          .text(UIStyle::COLOR_INK)
          .apply(button);
      // Each button holds its own finished payload, because the beat it came from may be replaced
      // before the press. Pressing only emits; the panel stays on this beat until
      // apply_choice_result is called.
      const Value payload{{"arc_id", ViewReads::text(scene_, "arc_id", "")},
                          {"scene_id", ViewReads::text(scene_, "scene_id", "")},
                          {"beat_id", ViewReads::text(b, "beat_id", "")},
                          {"choice_id", ViewReads::text(c, "choice_id", "")},
                          {"next_beat_id", ViewReads::text(c, "next_beat_id", "")}};
      button->pressed.connect(this, [this, payload] { choice_requested.emit(payload); });
    }
  }
  continue_->set_visible(!offered);
  const bool last = ViewReads::flag(b, "finish_scene") || size_t(index_) + 1 >= beats_.size();
  continue_->set_text(last ? "记下这段旁事" : "继续听下去");
}

// A failed result, or one that arrives after the scene was cleared, changes nothing. On success
// the result's own target comes first; if it is empty or names no beat, go_on follows the beat's
// usual course.
void SideStoryDialoguePanel::apply_choice_result(const Value& result) {
  if (!get_bool(result, "success") || beats_.empty()) return;
  if (jump_to(ViewReads::text(result, "next_beat_id", ""))) return;
  go_on();
}

// Takes the first beat with this id, which may lie before the current one. When none matches,
// index_ is untouched and false tells the caller to use its fallback.
bool SideStoryDialoguePanel::jump_to(const std::string& beat_id) {
  if (beat_id.empty()) return false;
  for (size_t i = 0; i < beats_.size(); ++i) {
    if (beats_[i].is_object() && get_string(beats_[i], "beat_id") == beat_id) {
      index_ = int(i);
      show_beat();
      return true;
    }
  }
  return false;
}

// The order sets the priority: finish_scene beats a named next beat, and a named beat beats the
// next in the list. In a list of three, at index 1 with a target that does not exist, the panel
// moves to index 2; from there, with no target, the scene finishes.
void SideStoryDialoguePanel::go_on() {
  const Value& b = beat();
  if (ViewReads::flag(b, "finish_scene")) {
    finish();
    return;
  }
  if (jump_to(ViewReads::text(b, "next_beat_id", ""))) return;
  if (size_t(index_) + 1 >= beats_.size()) {
    finish();
    return;
  }
  ++index_;
  show_beat();
}

void SideStoryDialoguePanel::finish() {
  // The ids are read before clear_scene wipes them, and the signal goes out after it, so a
  // listener may show the next scene at once without having it cleared again.
  const Value payload{{"arc_id", ViewReads::text(scene_, "arc_id", "")},
                      {"scene_id", ViewReads::text(scene_, "scene_id", "")}};
  clear_scene();
  scene_finished.emit(payload);
}

}  // namespace tv::ui
