#pragma once
// SaveBindingDialog: what becomes of a guest save when the player signs in
// to an account that has no save in its slot 1 yet: bind it (copy it into
// the account's slot 1 and play that), take the account's cloud save of the
// active slot instead (with cloud save on), or decide later. The router adds
// it as its child "SaveBindingDialog" right after a sign-in; the sign-in goes
// on without waiting. Unlike the other dialogs it acts on the game session
// itself and frees itself when the player is done.
//
// Invariants:
//  - One operation at a time: a press while one runs is ignored, and the
//    buttons are disabled until it ends.
//  - An answer that arrives after the dialog is gone (the back key closed it
//    while the archive list or a download was on its way) touches nothing of
//    it; the account override of the mock cloud is cleared all the same.
//  - After a bind the game played is the account's slot 1, the one the copy
//    went to and the one the dialog names.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/platform/SaveBindingHashHolder.h"

namespace tv {
class CloudSaveCoordinator;
class GameSession;
class PlatformService;
}  // namespace tv
namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;

class SaveBindingDialog : public PopupShell, public SaveBindingHashHolder {
 public:
  static constexpr const char* NODE_NAME = "SaveBindingDialog";
  static constexpr const char* DEFAULT_SLOT_ID = "slot_01";
  /// Under this width of the page the choices stack their cost under their words.
  static constexpr float NARROW_WIDTH = 900.f;
  static constexpr const char* TITLE_TEXT = "继承游客账本";
  static constexpr const char* MSG_RUNNING = "正在整理账本，请稍候。";
  static constexpr const char* MSG_BOUND = "游客账本已绑定到当前账号的槽位一，可以继续游戏。";
  static constexpr const char* MSG_CLOUD_APPLIED = "云端账本已应用到当前账号的槽位一。";

  SaveBindingDialog();
  ~SaveBindingDialog() override;

  void setup(const std::string& openid_hash);
  std::string openid_hash() const override { return openid_hash_; }

  /// "route_a" and "chapter1_flow" read "开局流派", "" reads "未踏出村", anything else itself.
  static std::string route_label(const std::string& route);

  const Value& local_metadata() const { return local_metadata_; }
  const Value& cloud_metadata() const { return cloud_metadata_; }
  const Value& last_operation_result() const { return last_operation_result_; }
  const std::string& status_message() const { return status_message_; }
  bool operation_in_progress() const { return operation_in_progress_; }
  gfx::Label* desc_label() const { return desc_; }
  const std::vector<ActionChoiceButton*>& buttons() const { return buttons_; }

 private:
  GameSession* session() const;
  PlatformService* platform() const;
  CloudSaveCoordinator* coordinator() const;
  bool cloud_enabled() const;
  std::string active_slot_id() const;
  void take_archives(const Value& result);
  void build_buttons();
  void update_texts();
  void begin_operation();
  void finish_operation(bool success, const std::string& message);
  void hand_hub_to_router();
  void on_inherit_pressed();
  void on_cloud_pressed();
  void on_postpone_pressed();
  void on_complete_pressed();

  gfx::Label* desc_ = nullptr;
  gfx::VBoxContainer* buttons_box_ = nullptr;
  std::vector<ActionChoiceButton*> buttons_;
  std::string openid_hash_;
  Value local_metadata_ = Value::object();
  Value cloud_metadata_ = Value::object();
  Value slot_summaries_ = Value::array();
  Value last_operation_result_ = Value::object();
  std::string status_message_;
  bool operation_in_progress_ = false;
  bool operation_completed_ = false;
  bool filling_ = false;
};

}  // namespace tv::ui
