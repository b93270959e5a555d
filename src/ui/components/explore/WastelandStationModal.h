#pragma once
// WastelandStationModal: the map page's station modal over a dimmed page. In
// assign mode the player picks an idle member and a term of 1, 3 or 5 days; in
// recall mode confirms an early recall; in result mode takes note of a station
// that ended. Cancel sends nothing; confirm closes the modal and reports one
// action through `action_chosen`, which the page sends on as its own request.
//
// Invariants:
//  - The modal is open exactly while it is shown; it closes only through its
//    two buttons.
//  - Confirm in assign mode is enabled only with a member selected whose
//    contract covers the chosen term.
//  - Everything shown is rebuilt from the page's view at each opening.
// Parts by name: StationModalPanel/Margin/VBox/{StationModalTitle,
// StationModalSummary, StationCandidateScroll/StationCandidateList,
// StationDurationTitle, StationDurationRow/{Duration_1, Duration_3, Duration_5},
// StationRewardPreview, StationButtons/{StationCancelButton, StationConfirmButton}}.

#include <map>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/ColorRect.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class WastelandStationModal : public PopupShell {
 public:
  enum class Mode { Assign, Recall, Result };

  WastelandStationModal();
  ~WastelandStationModal() override;

  /// Opens from the station slot's action card ("explore.station" or "explore.recall_station").
  void open_for_action(const Value& action, const Value& station);
  /// Opens in result mode when the station's last result is unread and the modal is closed.
  bool check_result(const Value& station);
  void close();
  void confirm();

  bool is_open() const { return is_visible(); }
  Mode mode() const { return mode_; }
  const std::string& selected_member_id() const { return member_; }
  int selected_duration() const { return duration_; }
  bool confirm_enabled() const;
  std::string preview_text() const;
  /// The panel's top and bottom as fractions of the page height in the present mode.
  std::pair<float, float> panel_span() const { return span_; }

  Signal<const Value&> action_chosen;

 protected:
  void _resized() override;

 private:
  void show_common(Mode mode);
  void build_candidates(const Value& candidates);
  void build_durations();
  void apply_selection();
  void place_panel();

  Mode mode_ = Mode::Assign;
  Value pending_ = Value::object();
  Value candidates_ = Value::array();
  std::string member_;
  int duration_ = 3;
  std::pair<float, float> span_{0.24f, 0.76f};
  std::map<std::string, gfx::Button*> member_buttons_;
  std::map<int, gfx::Button*> duration_buttons_;

  gfx::PanelContainer* panel_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Label* duration_title_ = nullptr;
  gfx::HBoxContainer* duration_row_ = nullptr;
  gfx::Label* preview_ = nullptr;
  gfx::Button* cancel_ = nullptr;
  gfx::Button* confirm_ = nullptr;
};

}  // namespace tv::ui
