#pragma once
// StorageViewModel: the storage page's view from the storage snapshot, and the
// texts the page lays out around it: the summary lines, the spoilage warning,
// the cards of a tab, the bottom buttons, the two drying confirm dialogs and
// the popup for finished drying batches. Pure and static; every text comes
// from the store's read model or is quoted here.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class StorageViewModel {
 public:
  static constexpr const char* ALL = "全部";
  static constexpr const char* TOAST_TITLE = "仓储提示";
  static constexpr const char* DEFAULT_RESULT_BODY = "仓簿已经重记一笔。";
  static constexpr const char* RACK_REFUSED = "晒棚暂时搭不起来。";
  static constexpr const char* PROCESS_REFUSED = "加工暂时启动不了。";
  static constexpr const char* NO_ROUTER = "粮市路牌已经记下，稍后从底部粮市入口过去。";
  static constexpr const char* CANCEL_CONFIRM = "ui.cancel_confirm";
  static constexpr const char* DISMISS_HARVEST = "ui.dismiss_harvest";
  static constexpr const char* OPEN_LIBRARY = "ui.open_xinhuo_library";
  static constexpr size_t MAX_BOTTOM_ACTIONS = 4;

  /// The seven tabs: "全部" and the six categories, in order.
  static const std::vector<std::string>& tab_names();

  /// A deep copy of `storage_overview` with `xinhuo_overview` added, or the empty view; either with
  /// `first_unlock_pending` (the fireseed's first-unlock cinematic is owed).
  static Value build_view(const Value& snapshot);
  /// What the page shows when the snapshot has no storage overview: every action locked.
  static Value empty_view();

  /// {capacity, capacity_pct, consumption, main_grain, status, status_type, spoilage}.
  static Value summary_lines(const Value& view);
  /// "鲜货放不久｜…" from at most two named forecast entries; "" when none.
  static std::string spoilage_warning(const Value& forecast);
  /// A card whose amount says nothing is stored yet.
  static bool is_placeholder(const Value& card);
  /// The cards a tab shows ("全部": every real card, else the food list).
  static Value cards_for(const Value& view, const std::string& category);

  /// The shown bottom actions: {card, tooltip}, the card ready for a compact button.
  static Value bottom_buttons(const Value& view);
  /// The storage button picture kind of an action type: "primary", "danger" or "secondary".
  static std::string button_kind(const std::string& type);

  /// "2时15分", "2时", "59分" (negative reads 0分).
  static std::string time_text(int64_t minutes);
  /// The rack dialog {title, body, emphasis, seal_type, max_visible_lines, actions} from an available
  /// preview.
  static Value rack_confirm(const Value& preview, int64_t rack_level, const Value& command);
  /// The drying dialog from an available start preview.
  static Value processing_confirm(const Value& preview, const Value& command);
  /// The popup for finished batches named by their own names; null for none.
  static Value harvest_popup(const std::vector<std::string>& names);

  /// The raw queue of the snapshot's storage section as [{id, name}].
  static Value queue_entries(const Value& snapshot);
  /// Names of the entries of `last_seen` that left `current` ("仓储加工" for a nameless one).
  static std::vector<std::string> finished_names(const Value& last_seen, const Value& current);
};

}  // namespace tv
