#pragma once
// What the save-binding dialog offers the mock platform: the account hash it
// was opened for, so that a cloud download during binding reads that
// account's archive. The dialog is the node named "SaveBindingDialog".

#include <string>

namespace tv {

class SaveBindingHashHolder {
 public:
  static constexpr const char* NODE_NAME = "SaveBindingDialog";
  virtual ~SaveBindingHashHolder() = default;
  /// MD5 hex of the open id being bound; fixed while the dialog is open.
  virtual std::string openid_hash() const = 0;
};

}  // namespace tv
