#pragma once
// ConflictDialog: the local and the cloud summary of the active slot side by
// side when they disagree (both moved, or a newer cloud save), with three
// choices: keep the local save (and upload it), take the cloud one (after a
// backup), or decide later. It only reports the choice; whoever mounted it
// acts, frees it and tells the player the outcome (the texts below).
//
// Invariants: setup may come before the dialog is in the tree; deep copies
// are kept and shown once it is ready, so later changes of the caller's
// dictionaries never reach it. The archive is carried, never shown.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ConflictDialog : public KitWidget<PopupShell> {
 public:
  static constexpr const char* NODE_NAME = "ConflictDialog";
  static constexpr const char* TITLE_TEXT = "账本不一致";
  static constexpr const char* BODY_TEXT =
      "本地账本与 TapTap "
      "云端账本不一致。请手动选择，系统不会按进度自动替你覆盖。选择云端前会先备份当前本地账本。";

  // What the player is told once a choice has been carried out.
  static constexpr const char* OUTCOME_LOCAL_UPLOADED = "已使用本地账本，并上传到云端。";
  static constexpr const char* OUTCOME_UPLOAD_FAILED = "上传云端失败：%s";
  static constexpr const char* OUTCOME_CLOUD_LOADED = "已使用云端账本，本地原档已先备份。";
  static constexpr const char* OUTCOME_DOWNLOAD_FAILED = "云端下载失败：%s，本地账本未改动。";
  static constexpr const char* OUTCOME_DISMISSED = "已保留本地账本，云端账本未改动。";
  static constexpr const char* OUTCOME_REASON_FALLBACK = "请检查网络后重试";

  ConflictDialog();

  void setup(const Value& local_summary, const Value& cloud_summary,
             const Value& cloud_archive = Value::object());
  void select_local() { keep_local_selected.emit(); }
  void select_cloud() { keep_cloud_selected.emit(); }
  void select_dismiss() { dismiss_selected.emit(); }

  /// "route_a"/"chapter1_flow" "开局流派", "route_b" "资源流派", "" "未踏出村",
  /// any other text with "route" in it has each "route" read as "流派".
  static std::string route_label(const std::string& route);
  /// "无记录" for 0, else the UTC time as "YYYY-MM-DDTHH:MM:SS".
  static std::string time_label(int64_t unix_seconds);

  const Value& cloud_archive() const { return archive_; }

  Signal<> keep_local_selected;
  Signal<> keep_cloud_selected;
  Signal<> dismiss_selected;

 protected:
  void apply_view(const Value& view) override;

 private:
  void fill_column(const char* column, const char* side, const Value& summary);

  Value archive_ = Value::object();
  gfx::Label* desc_ = nullptr;
};

}  // namespace tv::ui
