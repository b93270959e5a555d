/*
 * Shows a local and a cloud save side by side and lets the player keep one or put the choice off.
 * The constructor builds the whole node tree once; later views only replace label texts, found
 * again by node path. setup stores the cloud archive and passes both summaries to KitWidget, whose
 * view reaches apply_view and then fill_column for each side.
 */
#include "ui/save/ConflictDialog.h"

#include <ctime>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/save/SaveDialogFrame.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The order here is the order on screen. Both columns use the same names and are told apart by
// their parent box; fill_column repeats the names as literals, so a rename must be made in both
// places.
constexpr const char* LINE_NAMES[] = {"DayLbl", "RouteLbl", "TimeLbl", "PlayLbl"};

}  // namespace

// apply_view at the end writes to desc_ and the column labels, so it has to come after they are
// made.
ConflictDialog::ConflictDialog() : KitWidget(NODE_NAME, PopupShell::DIM_COLOR, "Backdrop") {
  SaveDialogFrame f = SaveDialogFrame::build(*this, TITLE_TEXT, 900);
  desc_ = f.desc;
  auto* meta = f.column->make_child<gfx::HBoxContainer>("MetaHBox");
  meta->set_separation(24);
  meta->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (const char* column : {"LocalVBox", "CloudVBox"}) {
    auto* box = meta->make_child<gfx::VBoxContainer>(column);
    box->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    box->set_separation(8);
    box->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const char* line : LINE_NAMES) {
      auto* label = box->make_child<gfx::Label>("", line);
      label->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
      label->set_color(UIStyle::COLOR_INK);
      label->set_autowrap(true);
      label->set_mouse_filter(gfx::MouseFilter::Ignore);
    }
  }
  auto* local = SaveDialogFrame::popup_button(f.column, "KeepLocalButton", "使用本地并上传", "yellow");
  auto* cloud = SaveDialogFrame::popup_button(f.column, "KeepCloudButton", "使用云端并覆盖本地", "red");
  auto* later = SaveDialogFrame::popup_button(f.column, "DismissButton", "暂不处理", "yellow");
  local->pressed.connect(this, [this] { select_local(); });
  cloud->pressed.connect(this, [this] { select_cloud(); });
  later->pressed.connect(this, [this] { select_dismiss(); });
  apply_view(Value::object());  // the columns read "无记录" until the summaries come
}

// The known names come first, because the general replacement would turn "route_a" into "流派_a". A
// name without "route" is shown unchanged.
std::string ConflictDialog::route_label(const std::string& route) {
  if (route == "route_a" || route == "chapter1_flow") return "开局流派";
  if (route == "route_b") return "资源流派";
  if (route.empty()) return "未踏出村";
  if (route.find("route") == std::string::npos) return route;
  std::string out = route;
  // "流派" takes six bytes in UTF-8, so at + 6 resumes right behind the inserted text. In
  // "route_x_route" the first hit is at 0, and the second is then found at 9, giving "流派_x_流派".
  for (size_t at = out.find("route"); at != std::string::npos; at = out.find("route", at + 6))
    out.replace(at, 5, "流派");
  return out;
}

// Zero stands for no timestamp. Other values are written in UTC without a zone mark: 86400 gives
// "1970-01-02T00:00:00".
std::string ConflictDialog::time_label(int64_t unix_seconds) {
  if (unix_seconds == 0) return "无记录";
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

void ConflictDialog::setup(const Value& local_summary, const Value& cloud_summary,
                           const Value& cloud_archive) {
  // The archive is the host's at once; the two summaries show once the dialog is ready.
  archive_ = cloud_archive.is_object() ? cloud_archive : Value::object();
  KitWidget::setup(Value{{"local", local_summary}, {"cloud", cloud_summary}});
}

// The keys "local" and "cloud" must match those that setup puts into the view.
void ConflictDialog::apply_view(const Value& view) {
  desc_->set_text(BODY_TEXT);
  fill_column("LocalVBox", "本地", dict_ref(view, "local"));
  fill_column("CloudVBox", "云端", dict_ref(view, "cloud"));
}

// Missing fields fall back to day 1, zero playtime and no time record. Playtime is cut to whole
// minutes and never negative: 125 seconds show as 2, and -30 as 0.
void ConflictDialog::fill_column(const char* column, const char* side, const Value& summary) {
  const std::string base =
      std::string("CenterContainer/PanelContainer/MarginContainer/VBoxContainer/MetaHBox/") + column + "/";
  auto set = [&](const char* line, const std::string& text) {
    // A path that finds no label is skipped silently, so a renamed container in the frame would
    // leave the old text standing.
    if (auto* label = get_node_as<gfx::Label>(base + line)) label->set_text(text);
  };
  set("DayLbl", fmt("%s天数: %d天", side, get_int(summary, "day", 1)));
  set("RouteLbl", fmt("%s流派: %s", side, route_label(get_string(summary, "route"))));
  set("PlayLbl",
      fmt("%s时长: %d分钟", side, std::max<int64_t>(0, get_int(summary, "playtime_seconds", 0)) / 60));
  set("TimeLbl", fmt("%s时间: %s", side, time_label(get_int(summary, "updated_at", 0))));
}

}  // namespace tv::ui
