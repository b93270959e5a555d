#pragma once
// What the game session asks of the cloud-save coordinator. The coordinator
// implements it; the session calls it only while cloud save is on, and never
// after it has gone (its lifetime tells).

#include <cstdint>
#include <memory>

namespace tv {

class ISessionCloudSync {
 public:
  virtual ~ISessionCloudSync() = default;
  /// Expires when this coordinator is destroyed.
  std::weak_ptr<void> cloud_lifetime() const { return alive_; }
  /// Uploads the local save (not forced) on the days the coordinator picks.
  virtual void check_auto_upload(int64_t day) = 0;
  /// Uploads the local save; refuses to overwrite a conflicting archive unless forced.
  virtual void upload_local_to_cloud(bool force = false) = 0;
  /// Forgets the last conflict and error (on an account change).
  virtual void clear_account_cache() = 0;

 private:
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tv
