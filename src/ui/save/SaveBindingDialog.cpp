/*
 * Looks up the services it needs from the tree's root at each use, reads the guest save and, with
 * cloud save on, the account's archive list, then offers its choices. A press runs through
 * begin_operation, which locks the buttons, and finish_operation, which stores the result and
 * rebuilds the buttons for a retry or for going on. The two requests to the platform and the cloud
 * service answer through callbacks, which check a lifetime token before they touch the dialog.
 * setup has to run first, as it stores the account hash both operations use and makes the first
 * buttons.
 */
#include "ui/save/SaveBindingDialog.h"

#include "engine/core/Env.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "services/cloud/CloudSaveCoordinator.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/platform/PlatformService.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/save/SaveDialogFrame.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

const Node* root_of(const Node* node) {
  // Before the dialog is in a tree there is no tree root, so the climb to the topmost parent
  // stands in for it. A dialog with no parent is its own root, and the service look-ups then
  // search only below it.
  if (node->get_tree() != nullptr) return node->get_tree()->root();
  while (node->get_parent() != nullptr) node = node->get_parent();
  return node;
}

// Only the mock cloud reads the account of the dialog; the plugin's knows its own.
void set_cloud_override(PlatformService* platform, const std::string& hash) {
  // The cast gives null for an adapter of another kind, and a null platform is passed over too, so
  // callers need not ask which adapter is running.
  if (auto* mock = platform != nullptr ? dynamic_cast<MockPlatformAdapter*>(platform->adapter()) : nullptr)
    mock->set_cloud_account_hash_override(hash);
}

void clear_cloud_override(PlatformService* platform) {
  if (auto* mock = platform != nullptr ? dynamic_cast<MockPlatformAdapter*>(platform->adapter()) : nullptr)
    mock->clear_cloud_account_hash_override();
}

}  // namespace

SaveBindingDialog::SaveBindingDialog() : PopupShell(NODE_NAME, PopupShell::DIM_COLOR, "Backdrop") {
  SaveDialogFrame f = SaveDialogFrame::build(*this, TITLE_TEXT, 860);
  desc_ = f.desc;
  buttons_box_ = f.column->make_child<gfx::VBoxContainer>("ButtonsVBox");
  buttons_box_->set_separation(16);
  buttons_box_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

// Expires the tokens that pending callbacks hold. It happens in this class's own destructor, while
// its members still exist, so a late answer finds the token expired and returns.
SaveBindingDialog::~SaveBindingDialog() { end_lifetime(); }

GameSession* SaveBindingDialog::session() const { return GameSession::find_under(root_of(this)); }
PlatformService* SaveBindingDialog::platform() const { return PlatformService::find_under(root_of(this)); }
CloudSaveCoordinator* SaveBindingDialog::coordinator() const {
  return CloudSaveCoordinator::find_under(root_of(this));
}

bool SaveBindingDialog::cloud_enabled() const {
  // The environment switch wins over the platform's setting. With no platform found the answer is
  // also false, which leaves the cloud line and the cloud button out.
  if (env::is_set(CloudSaveCoordinator::CLOUD_SYNC_DISABLE_ENV)) return false;
  const PlatformService* p = platform();
  return p != nullptr && p->is_cloud_save_enabled();
}

std::string SaveBindingDialog::active_slot_id() const {
  const GameSession* s = session();
  // The id is normalised so that it can be matched with the archives' slots; without a session
  // slot_01 is assumed.
  return s != nullptr ? SaveRepository::normalize_slot_id(s->active_slot_id()) : std::string(DEFAULT_SLOT_ID);
}

std::string SaveBindingDialog::route_label(const std::string& route) {
  if (route == "route_a" || route == "chapter1_flow") return "开局流派";
  if (route.empty()) return "未踏出村";
  return route;
}

// ============================================================================
// Set-up
// ============================================================================

void SaveBindingDialog::setup(const std::string& openid_hash) {
  openid_hash_ = openid_hash;
  // What was read for an earlier account goes first: if there is no session or no readable guest
  // save, the summaries stay empty instead of showing old values.
  local_metadata_ = Value::object();
  cloud_metadata_ = Value::object();
  slot_summaries_ = Value::array();
  status_message_.clear();
  operation_completed_ = false;
  if (GameSession* s = session()) {
    // The empty account hash selects the guest's save file, so this reads the guest's slot 1 and
    // not the save of the account that has just signed in.
    const std::string guest = SaveRepository::slot_save_path_for_account_hash("", DEFAULT_SLOT_ID);
    const Value read = SaveRepository::read_save_file(guest);
    if (get_bool(read, "ok")) local_metadata_ = SaveRepository::summary_from_save(get_dict(read, "save"));
    slot_summaries_ = s->slot_summaries();
  }
  PlatformService* p = platform();
  // With cloud save on the choices wait for the archive list, because the cloud button's state
  // depends on it. Until the answer comes the dialog shows its text without buttons.
  if (cloud_enabled() && p != nullptr) {
    filling_ = true;
    for (ActionChoiceButton* b : buttons_) b->queue_free();
    buttons_.clear();
    update_texts();
    // The request is the last step: flag, buttons and text are settled before it, so even an
    // answer given within the call would not be overwritten.
    p->list_archives([this, life = lifetime()](const Value& result) {
      if (life.expired()) return;  // closed while the list was on its way
      take_archives(result);
    });
    return;
  }
  build_buttons();
  update_texts();
}

void SaveBindingDialog::take_archives(const Value& result) {
  filling_ = false;
  // A failed list does not block the dialog. Its message goes under the summaries, and the buttons
  // are built as usual, so binding and postponing stay possible.
  if (get_bool(result, "ok")) {
    const Value archive = CloudSaveCoordinator::archive_for_slot(
        array_ref(dict_ref(result, "data"), "archives"), active_slot_id());
    // A list without an archive for the active slot gives an empty summary, which update_texts
    // shows as "无存盘" and build_buttons turns into a disabled cloud button.
    cloud_metadata_ = archive.is_object() ? dict_ref(archive, "summary") : Value::object();
  } else {
    const std::string message = get_string(result, "message");
    status_message_ = "云端账本暂不可读取：" + (message.empty() ? std::string("请稍后重试") : message);
  }
  build_buttons();
  update_texts();
}

// ============================================================================
// Texts and buttons
// ============================================================================

void SaveBindingDialog::update_texts() {
  // Missing fields take defaults: with no readable guest save the summary is empty, and the line
  // reads day 1 with the route "未踏出村".
  const std::string local = fmt("本地游客进度 - 求生天数: %d天, 流派: %s", get_int(local_metadata_, "day", 1),
                                route_label(get_string(local_metadata_, "route")));
  std::string details = local;
  if (cloud_enabled()) {
    details += "\n";
    details += cloud_metadata_.empty()
                   ? std::string("云端云存档 - 无存盘")
                   : fmt("云端云存档 - 求生天数: %d天, 流派: %s", get_int(cloud_metadata_, "day", 1),
                         route_label(get_string(cloud_metadata_, "route")));
  }
  std::string body = "检测到设备上有尚未绑定的游客存档，是否需要继承至当前账号？\n\n" + details;
  if (!status_message_.empty()) body += "\n\n" + status_message_;
  desc_->set_text(body);
}

void SaveBindingDialog::build_buttons() {
  // queue_free does not remove a button at once, so the old ones are hidden first; otherwise they
  // could show beside the new set.
  for (ActionChoiceButton* b : buttons_) {
    b->hide();
    b->queue_free();
  }
  buttons_.clear();
  struct Choice {
    const char* name;
    const char* icon;
    const char* title;
    const char* desc;
    const char* cost;
    std::string type;
    void (SaveBindingDialog::*press)();
  };
  std::vector<Choice> choices;
  // After a success the only choice left is to go on; after a failure the same choices come back,
  // which is how the player tries again.
  if (operation_completed_) {
    choices.push_back({"ContinueButton", "入", "继续游戏", "当前账号的槽位一已经准备就绪", "继续", "primary",
                       &SaveBindingDialog::on_complete_pressed});
  } else {
    choices.push_back({"BindButton", "继", "绑定当前本地档", "把游客账本复制到当前 TapTap 账号目录", "绑定",
                       "primary", &SaveBindingDialog::on_inherit_pressed});
    if (cloud_enabled())
      choices.push_back({"CloudButton", "云", "从云端下载", "先备份本地账本，再使用云端账本", "下载",
                         cloud_metadata_.empty() ? "disabled" : "secondary",
                         &SaveBindingDialog::on_cloud_pressed});
    choices.push_back({"PostponeButton", "缓", "暂不绑定", "保留游客账本，不覆盖当前账号存档", "稍后",
                       "secondary", &SaveBindingDialog::on_postpone_pressed});
  }
  // On a narrow phone the cost goes under the words: beside them its column left the title and
  // its line a few characters a row.
  const bool narrow = viewport() != nullptr && viewport()->viewport_size().x < NARROW_WIDTH;
  for (const Choice& c : choices) {
    auto* button = buttons_box_->add_child(ActionChoiceButton::instantiate());
    button->set_name(c.name);
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // Exactly one of the two layout keys is passed, chosen by the page's width. Without a viewport
    // yet the page counts as wide. The "disabled" type comes from the choice itself.
    button->setup(Value{{"icon_text", c.icon},
                        {"title", c.title},
                        {"description", c.desc},
                        {"cost", c.cost},
                        {"type", c.type},
                        {narrow ? "narrow_stack_layout" : "readable_font", true}});
    // The handler is copied out because c refers to an entry of the local list, which is gone by
    // the time a button is pressed.
    auto press = c.press;
    button->action_selected.connect(this, [this, press](const Value&) { (this->*press)(); });
    buttons_.push_back(button);
  }
}

// ============================================================================
// Operations
// ============================================================================

void SaveBindingDialog::begin_operation() {
  // Set before the work starts, since each press handler that starts or puts off an operation
  // tests this flag. finish_operation has to follow on every path, or the dialog would stay
  // locked.
  operation_in_progress_ = true;
  status_message_ = MSG_RUNNING;
  for (ActionChoiceButton* b : buttons_) b->set_disabled(true);
  update_texts();
}

void SaveBindingDialog::finish_operation(bool success, const std::string& message) {
  operation_in_progress_ = false;
  // Both flags are set before build_buttons, which reads operation_completed_ to choose the set of
  // buttons. The rebuild also replaces the buttons that begin_operation disabled.
  operation_completed_ = success;
  status_message_ = message;
  last_operation_result_ = Value{{"ok", success}, {"message", message}};
  build_buttons();
  update_texts();
}

void SaveBindingDialog::on_inherit_pressed() {
  if (operation_in_progress_ || operation_completed_) return;
  GameSession* s = session();
  if (s == nullptr) {
    finish_operation(false, "绑定失败：本地账本服务未就绪");
    return;
  }
  begin_operation();
  // Binding and reloading are separate steps with their own failure texts, and success is reported
  // only after both. The whole operation runs within this call, so it needs no lifetime token.
  const Value bound = s->bind_unbound_to_account(openid_hash_);
  if (!get_bool(bound, "success")) {
    const std::string message = get_string(bound, "message");
    finish_operation(false, "绑定失败：" + (message.empty() ? std::string("游客账本无法继承") : message));
    return;
  }
  // The copy went to slot 1, so slot 1 is what is played from now on.
  const Value reloaded = s->reload_slot(DEFAULT_SLOT_ID);
  if (!get_bool(reloaded, "success")) {
    const std::string message = get_string(reloaded, "message");
    finish_operation(false, "绑定失败：" + (message.empty() ? std::string("账号账本无法重新载入") : message));
    return;
  }
  slot_summaries_ = s->slot_summaries();
  finish_operation(true, MSG_BOUND);
}

void SaveBindingDialog::on_cloud_pressed() {
  if (operation_in_progress_ || operation_completed_) return;
  // Asked again at the press, because the switch or the platform may have changed since the
  // buttons were built.
  if (!cloud_enabled()) {
    finish_operation(false, "云端账本当前未启用");
    return;
  }
  PlatformService* p = platform();
  CloudSaveCoordinator* cloud = coordinator();
  if (p == nullptr || cloud == nullptr) {
    finish_operation(false, "云端账本服务未就绪，请稍后重试");
    return;
  }
  begin_operation();
  // Set right before the download and cleared in its callback on success and failure alike, so the
  // dialog's account is in force only for this request.
  set_cloud_override(p, openid_hash_);
  // The callback holds two tokens because the dialog and the platform can go away independently:
  // the platform's guards the clearing of the override, the dialog's guards everything after it.
  cloud->download_archive(
      "", "", [this, life = lifetime(), p, platform_life = p->lifetime()](const Value& result) {
        // The override goes whether or not the dialog is still there.
        if (!platform_life.expired()) clear_cloud_override(p);
        if (life.expired()) return;
        if (!get_bool(result, "ok")) {
          const std::string message = get_string(result, "message");
          finish_operation(false,
                           "云端下载失败：" + (message.empty() ? std::string("请检查网络后重试") : message));
          return;
        }
        if (GameSession* s = session()) slot_summaries_ = s->slot_summaries();
        finish_operation(true, MSG_CLOUD_APPLIED);
      });
}

void SaveBindingDialog::on_postpone_pressed() {
  // Ignored while an operation runs, so this button cannot close the dialog in the middle of a
  // bind or a download.
  if (operation_in_progress_) return;
  log::info("[SaveBinding] Deferred local save binding for this account");
  hide();
  queue_free();
}

void SaveBindingDialog::on_complete_pressed() {
  hide();
  queue_free();
}

}  // namespace tv::ui
