// tolvash: the game binary. Opens the portrait window at the main menu;
// --route opens any route (or a widget gallery), --offscreen
// renders headless, --viewport lays the game out as a phone of that size,
// --texts lists what a player can read on the last frame.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/TextFinder.h"
#include "services/session/GameSession.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/routing/RouteTable.h"
#include "ui/screens/gallery/KitGalleryScreen.h"

namespace {

// Printed on standard output for --help, and on standard error after an unknown option or a
// missing value. The defaults and option names are written out by hand, so a change in parse()
// needs the same change here.
const char* kUsage =
    "Usage: tolvash [--offscreen] [--viewport WxH] [--screenshot FILE] [--texts FILE] [--frames N]\n"
    "               [--route NAME] [--user-data DIR] [--res DIR]\n"
    "  --offscreen        run without a display (SDL offscreen driver)\n"
    "  --viewport WxH     lay every page out as a phone of W by H pixels (720x1280, 1080x2400, ...);\n"
    "                     a window shows it scaled to fit, offscreen the picture is that size\n"
    "                     (default: the 1080-wide page, grown on a long window)\n"
    "  --screenshot FILE  write a PNG of the last frame and exit\n"
    "  --texts FILE       write every text a player can see on the last frame, one JSON object a\n"
    "                     line: {\"text\": ..., \"rect\": [x, y, w, h], \"clipped\": true|false}\n"
    "                     (design pixels; clipped: an ellipsis, a clip or the screen's edge cuts it)\n"
    "  --frames N         frames to run (default 3 with --screenshot or --texts)\n"
    "  --route NAME       the screen to open after the main menu (see the list below)\n"
    "  --user-data DIR    folder for saves and settings\n"
    "  --res DIR          folder of the packaged files\n";

// An empty string, a zero size or zero frames means the option was not given. None of the numeric
// zeros can come from the command line, since parse() refuses them.
struct Options {
  bool offscreen = false;
  tv::gfx::Size2i viewport{0, 0};
  std::string screenshot, texts, route, user_data, res;
  int frames = 0;
};

// "720x1280" -> {720, 1280}; each side a whole number from 240 to 4096.
bool parse_size(const std::string& text, tv::gfx::Size2i& out) {
  // The split is at the first x. "720x1280x2" leaves "1280x2" as the second side, which the digit
  // test then refuses.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto side = [](const std::string& part, int& v) {
    // Digits only and at most four of them: std::stoi can then neither throw nor overflow. Signs
    // and spaces are refused, while "0720" passes as 720.
    if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
      return false;
    v = std::stoi(part);
    return v >= 240 && v <= 4096;
  };
  int w = 0, h = 0;
  if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) return false;
  // Written only once both sides have passed, so a refused text leaves the caller's size as it
  // was.
  out = {w, h};
  return true;
}

// Returns 0 to run, 1 for a usage error, 2 after --help.
int parse(int argc, char** argv, Options& o) {
  // Arguments are handled left to right and the first error ends the parse: "--frames 0 --help"
  // reports the frames and never reaches the help. When an option is repeated, the last value
  // stays.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument by moving the loop's own i forward, whatever that argument looks
    // like. "--route --offscreen" makes "--offscreen" the route name, which the route check at the
    // end refuses.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "tolvash: " << a << " needs a value\n" << kUsage;
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage << "\nRoutes:\n";
      for (const std::string& route : tv::ui::RouteTable::route_names()) std::cout << "  " << route << "\n";
      // These names are handled outside the route table, so they are listed by hand here and
      // accepted by name in the check at the end of parse().
      std::cout << "  village_home (the world hub's home layer)\n"
                   "  gallery      (the UI kit's widget gallery, outside the game)\n"
                   "  engine_gallery (the engine's own widget gallery)\n";
      return 2;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--viewport") {
      std::string size;
      if (!value(size)) return 1;
      if (!parse_size(size, o.viewport)) {
        std::cerr << "tolvash: --viewport needs WxH, each side from 240 to 4096 (720x1280), got '" << size
                  << "'\n";
        return 1;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return 1;
    } else if (a == "--texts") {
      if (!value(o.texts)) return 1;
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
      // The end pointer shows whether the whole text was a number: "12x" stops at the x and is
      // refused. A number too big for long is clamped by strtol and fails the upper limit, which
      // also keeps the cast to int below in range.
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
  // Done after the loop so that the order of options does not matter: "--texts out --frames 10"
  // and the reverse both run 10 frames.
  if ((!o.screenshot.empty() || !o.texts.empty()) && o.frames == 0) o.frames = 3;
  if (!o.route.empty() && o.route != "gallery" && o.route != "engine_gallery" && o.route != "village_home" &&
      !tv::ui::RouteTable::has_route(o.route)) {
    std::cerr << "tolvash: unknown route '" << o.route << "' (tolvash --help lists them)\n";
    return 1;
  }
  return 0;
}

// The texts of the frame just drawn, for --texts.
bool write_texts(tv::gfx::App& app, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << tv::gfx::TextFinder::json_lines(tv::gfx::TextFinder::seen_texts(&app.viewport()));
  // Closing flushes what is still buffered, so the test below catches a late write error, such as
  // a full disk, as well as a file that never opened.
  out.close();
  if (!out) {
    tv::log::error("[APP] cannot write the texts " + path);
    return false;
  }
  tv::log::info("[APP] texts written: " + path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // The parser's codes are not the exit codes: help (2) exits with 0 and a usage error (1) exits
  // with 2, which leaves 1 for failures after parsing.
  if (int rc = parse(argc, argv, opt); rc != 0) return rc == 2 ? 0 : 2;
  if (!opt.res.empty()) tv::files::set_res_root(opt.res);
  if (!opt.user_data.empty()) tv::files::set_user_root(opt.user_data);
  if (opt.offscreen) {
    // Must be set before App::init, as SDL reads it when video starts. The last argument replaces
    // a driver already set in the environment, whereas the audio line below keeps the user's
    // choice.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless: no sound card either
  }

  tv::gfx::AppConfig cfg;
  cfg.offscreen = opt.offscreen;
  cfg.viewport = opt.viewport;
  cfg.frames = opt.frames;
  cfg.screenshot = opt.screenshot;
  tv::gfx::App app;
  if (!app.init(cfg)) {
    tv::log::error("[APP] " + app.error());
    return 1;
  }
  // The kit's gallery (and the engine's, for its own widgets) stay outside the app shell.
  if (opt.route == tv::ui::KitGalleryScreen::ROUTE) {
    tv::ui::KitGalleryScreen::mount(app);
    const int status = app.run();
    // Reads as (all three conditions) ? 1 : status. The texts are written only after a run that
    // ended with 0, and a failed write turns that 0 into 1.
    return status == 0 && !opt.texts.empty() && !write_texts(app, opt.texts) ? 1 : status;
  }
  if (opt.route == "engine_gallery") {
    // The viewport's tree owns the gallery; the pointer returned is only borrowed.
    auto* gallery = app.viewport().add_child(std::make_unique<tv::gfx::Gallery>());
    gallery->start_animations();
    const int status = app.run();
    return status == 0 && !opt.texts.empty() && !write_texts(app, opt.texts) ? 1 : status;
  }
  tv::ui::RouteScreens::register_all();
  tv::ui::AppServices::mount(app.tree());
  auto router = std::make_unique<tv::ui::AppRouter>();
  // The router is set up before it is handed over, because std::move below leaves this pointer
  // null. An empty route is passed on when --route was not given.
  router->set_initial_route(opt.route);
  router->set_quit_handler([&app] { app.request_quit(); });
  app.viewport().add_child(std::move(router));
  int status = app.run();
  // Unlike the gallery branches, a failed write is kept in status and does not return here, so the
  // unsaved session below is still stored.
  if (!opt.texts.empty() && status == 0 && !write_texts(app, opt.texts)) status = 1;
  // Closing the window keeps what was played but not saved yet.
  if (auto* session = tv::GameSession::find_under(app.tree().root());
      session != nullptr && session->is_dirty())
    session->persist_current();
  return status;
}
