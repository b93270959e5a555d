// defense_layout_capture: renders the defence screen of a fresh chapter-1
// game, seeded so the deployment has something to show (full strength, two
// defence items, fuel and grain, and a hired hand from the packaged guest
// book beside the household's own), at 1080x2400 and at
// 720x1280, and writes both pictures with one line each:
//   DEFENSE_CAPTURE size=1080x2400 nonblank=(x,y,w,h)
//   DEFENSE_CAPTURE_NARROW size=720x1280 nonblank=(x,y,w,h)
// `nonblank` is the smallest rectangle holding every pixel that is not fully
// transparent. No router, no session, no save file: the screen gets the hub
// directly. The pictures go to reports/e2e/defense_layout/ under the working
// directory, which is created when missing.
//
// Exit status: 0 when both pictures were written, 1 when one could not be
// written or read back, 2 when no window could be opened.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/LayoutRegistry.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/screens/defence/DefenseScreen.h"

namespace {

constexpr const char* OUT_DIR = "reports/e2e/defense_layout";

struct UsedRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle of pixels with any alpha; empty when the picture is all clear.
UsedRect used_rect(const tv::gfx::Image& image) {
  int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y).a != 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Lays the screen out at `size`, runs `frames` frames and writes the picture. False when it failed.
bool capture(tv::gfx::App& app, tv::gfx::Size2i size, int frames, const std::string& path, const char* tag) {
  app.viewport().set_viewport_size({float(size.w), float(size.h)});
  for (int i = 0; i < frames; ++i) app.frame(1.0 / 60.0);
  std::optional<tv::gfx::Image> written;
  if (app.save_screenshot(path, size)) written = tv::gfx::Image::load(path);
  if (!written) {
    std::cerr << tag << ": cannot write " << path << "\n";
    std::cout << tag << " size=" << size.w << "x" << size.h << " nonblank=none" << std::endl;
    return false;
  }
  const UsedRect r = used_rect(*written);
  std::cout << tag << " size=" << written->width() << "x" << written->height() << " nonblank=(" << r.x << ","
            << r.y << "," << r.w << "," << r.h << ")" << std::endl;
  return true;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  tv::gfx::AppConfig cfg;
  cfg.offscreen = true;
  cfg.window_size = {1080, 2400};
  cfg.audio = false;
  tv::gfx::App app;
  if (!app.init(cfg)) {
    std::cerr << "defense_layout_capture: " << app.error() << "\n";
    return 2;
  }

  auto hub = tv::GameDataCenter::new_chapter1(tv::Value{{"build_profile", "standard"}});
  tv::Value seeds{
      {"resource_set", tv::Value{{"energy", 100}, {"satiety", 100}, {"water", 100}}},
      {"inventory_change",
       tv::Value{{"simple_spear", 1}, {"wooden_shield", 1}, {"charcoal", 6}, {"millet_grain", 20}}}};
  // One more hand to offer as a defender: the first the guest book could send,
  // taken from the packaged roster so the seed is always a member that exists.
  for (const tv::Value& member : tv::array_ref(hub->roster_config(), "members")) {
    if (!tv::get_bool(member, "candidate_enabled")) continue;
    tv::Value owned = tv::get_array(tv::dict_ref(hub->state(), "roster"), "owned_member_ids");
    owned.push_back(tv::get_string(member, "id"));
    seeds["roster_change"] = tv::Value{{"owned_member_ids", std::move(owned)}};
    break;
  }
  hub->apply_effects(seeds);

  tv::ui::RouteScreens::register_all();
  std::unique_ptr<tv::gfx::Control> built =
      tv::gfx::LayoutRegistry::shared().instantiate(tv::ui::DefenseScreen::LAYOUT_PATH);
  auto* screen = dynamic_cast<tv::ui::DefenseScreen*>(built.get());
  if (screen == nullptr) {
    std::cerr << "defense_layout_capture: the defence screen is not registered\n";
    return 1;
  }
  // The hub before the tree: entering it builds the whole view.
  screen->set_game_data_center(hub.get());
  app.viewport().add_child(std::move(built));

  if (!tv::files::make_dirs(OUT_DIR))
    std::cerr << "defense_layout_capture: cannot create " << OUT_DIR << "\n";
  const std::string dir = OUT_DIR;
  bool ok = capture(app, {1080, 2400}, 16, dir + "/defense_layout_1080x2400.png", "DEFENSE_CAPTURE");
  ok = capture(app, {720, 1280}, 12, dir + "/defense_layout_720x1280.png", "DEFENSE_CAPTURE_NARROW") && ok;
  // The screen goes before the hub it reads.
  app.viewport().remove_child(screen);
  return ok ? 0 : 1;
}
