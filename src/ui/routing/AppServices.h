#pragma once
// AppServices: mounts the process-wide nodes before the first screen, each
// under the scene root by its name: ReleaseFeatureService, PlatformService,
// AdService, FontScaleService, AudioManager, the cloud-save coordinator when
// cloud save is on, and last GameSession, which starts the game as it enters
// the tree and so must find the others there. It wires the session to the
// platform, the cloud and the ad service's transaction record (without which
// every rewarded command would be refused), and registers the reward
// coordinator of every family for the router. A node already mounted (a
// test's) is kept and used.

namespace tv {
class SceneTree;
}

namespace tv::ui {

class AppServices {
 public:
  AppServices() = delete;
  static void mount(SceneTree& tree);
};

}  // namespace tv::ui
