/*
 * Puts the app's long-lived service nodes under the scene root and builds the game session on top
 * of them. Each service is looked up by name first and created only when that lookup fails, so a
 * repeated mount reuses what is there. The pointers this yields feed the session, which is wired
 * completely before it joins the tree.
 */
#include "ui/routing/AppServices.h"

#include "engine/core/Env.h"
#include "engine/core/SceneTree.h"
#include "services/cloud/CloudSaveCoordinator.h"
#include "services/session/GameSession.h"
#include "ui/ads/AdService.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/liveops/ReleaseFeatureService.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/RewardCoordinatorFactories.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui {
namespace {

template <class T, class... A>
T* ensure(Node* root, const char* name, A&&... args) {
  // A node with this name but another type fails the cast and counts as absent, so a new T is
  // added.
  if (auto* found = dynamic_cast<T*>(root->get_node(name))) return found;
  return root->add_child(std::make_unique<T>(std::forward<A>(args)...));
}

}  // namespace

void AppServices::mount(SceneTree& tree) {
  Node* root = tree.root();
  RewardCoordinatorFactories::register_all();
  ensure<ReleaseFeatureService>(root, ReleaseFeatureService::NODE_NAME);
  PlatformService* platform = ensure<PlatformService>(root, PlatformService::NODE_NAME);
  AdService* ads = ensure<AdService>(root, AdService::NODE_NAME);
  ensure<FontScaleServiceNode>(root, FontScaleServiceNode::NODE_NAME);
  ensure<AudioManagerClass>(root, AudioManagerClass::NODE_NAME);
  CloudSaveCoordinator* cloud = nullptr;
  if (platform->is_cloud_save_enabled() && !env::is_set(CloudSaveCoordinator::CLOUD_SYNC_DISABLE_ENV))
    cloud = ensure<CloudSaveCoordinator>(root, CloudSaveCoordinator::NODE_NAME);
  // A session already present keeps its own wiring; none of the setters below run for it.
  if (GameSession::find_under(root) != nullptr) return;
  auto session = std::make_unique<GameSession>();
  session->set_platform(platform->session_platform());
  session->set_rewards(ads);
  if (cloud != nullptr) session->set_cloud_sync(cloud);
  root->add_child(std::move(session));
}

}  // namespace tv::ui
