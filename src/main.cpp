// tolvash: the game binary. Opens the portrait window and shows the widget
// gallery until the app shell takes over; --offscreen renders headless.
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Gallery.h"
#include "ui/screens/gallery/KitGalleryScreen.h"

namespace {

const char* kUsage =
    "Usage: tolvash [--offscreen] [--screenshot FILE] [--frames N] [--route NAME]\n"
    "               [--user-data DIR] [--res DIR]\n"
    "  --offscreen        run without a display (SDL offscreen driver)\n"
    "  --screenshot FILE  write a PNG of the last frame and exit\n"
    "  --frames N         frames to run (default 3 with --screenshot)\n"
    "  --route NAME       the screen to open first\n"
    "  --user-data DIR    folder for saves and settings\n"
    "  --res DIR          folder of the packaged files\n";

struct Options {
  bool offscreen = false;
  std::string screenshot, route, user_data, res;
  int frames = 0;
};

// Returns 0 to run, 1 for a usage error, 2 after --help.
int parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "tolvash: " << a << " needs a value\n" << kUsage;
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 2;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return 1;
    } else if (a == "--route") {
      if (!value(o.route)) return 1;
    } else if (a == "--user-data") {
      if (!value(o.user_data)) return 1;
    } else if (a == "--res") {
      if (!value(o.res)) return 1;
    } else if (a == "--frames") {
      std::string n;
      if (!value(n)) return 1;
      char* end = nullptr;
      long v = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || v < 1 || v > 1000000) {
        std::cerr << "tolvash: --frames needs a whole number from 1, got '" << n << "'\n";
        return 1;
      }
      o.frames = int(v);
    } else {
      std::cerr << "tolvash: unknown option " << a << "\n" << kUsage;
      return 1;
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 3;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (int rc = parse(argc, argv, opt); rc != 0) return rc == 2 ? 0 : 2;
  if (!opt.res.empty()) tv::files::set_res_root(opt.res);
  if (!opt.user_data.empty()) tv::files::set_user_root(opt.user_data);
  if (opt.offscreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless: no sound card either
  }

  tv::gfx::AppConfig cfg;
  cfg.offscreen = opt.offscreen;
  cfg.frames = opt.frames;
  cfg.screenshot = opt.screenshot;
  tv::gfx::App app;
  if (!app.init(cfg)) {
    tv::log::error("[APP] " + app.error());
    return 1;
  }
  // The router takes --route once the app shell exists; until then "gallery"
  // opens the UI kit's gallery and anything else the engine's.
  if (opt.route == tv::ui::KitGalleryScreen::ROUTE) {
    tv::ui::KitGalleryScreen::mount(app);
    return app.run();
  }
  if (!opt.route.empty()) tv::log::info("[APP] route requested: " + opt.route + " (gallery shown)");
  auto* gallery = app.viewport().add_child(std::make_unique<tv::gfx::Gallery>());
  gallery->start_animations();
  return app.run();
}
