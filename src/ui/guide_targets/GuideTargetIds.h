#pragma once
// The guide's shared target ids for cards that open over a page. Whichever
// widget shows such a card registers its button under one of them; while it
// shows, the guide's cut-out moves to it, so the card is put away first.

namespace tv::ui::guide_ids {

/// The button of a result card (the hub's "知道了", the farm's "记下了").
inline constexpr const char* RESULT_CARD = "result_popup_card";
/// The confirming button of a dialog the highlighted tap opened (the rest's
/// "确认歇息", the first offered seed).
inline constexpr const char* CONFIRM_CARD = "confirm_popup_card";
/// Whatever answers the current mainline objective on the page in front of
/// the player: the hub's crisis card button, a page's "当前主线行动".
inline constexpr const char* MAINLINE_ACTION = "mainline_action";
/// The way back toward home: the router's floating "‹ 返回" over the pages
/// that have no header of their own, or a page's own back button.
inline constexpr const char* PAGE_BACK = "page_back";

}  // namespace tv::ui::guide_ids
