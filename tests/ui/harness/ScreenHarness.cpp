#include "ui/harness/ScreenHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/core/WorkerPool.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/AudioOutput.h"
#include "ui/platform/PlatformService.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui::test {
namespace {

using gfx::Control;
using gfx::Rect2;
using gfx::Vec2;

// An output that plays nothing, for screens that only need the manager to exist.
class SilentOutput : public AudioOutput {
 public:
  bool has_bus(std::string_view) const override { return false; }
  AudioStreamRef load(const std::string&) override { return nullptr; }
  int open_channel() override { return next_++; }
  void start(int, const AudioStreamRef&, float, float, bool, const std::string&) override {}
  void set_volume_db(int, float, const std::string&) override {}
  void stop(int) override {}
  bool is_playing(int) const override { return false; }

 private:
  int next_ = 0;
};

std::string text_of(const Control* c) { return c->visible_text(); }

void walk(const tv::Node* n, const std::function<void(const Control*)>& visit) {
  for (tv::Node* child : n->get_children()) {
    if (auto* c = dynamic_cast<const Control*>(child)) {
      if (!c->is_visible()) continue;
      visit(c);
    }
    walk(child, visit);
  }
}

// The box the text's ink takes inside its label (its laid-out size, aligned).
Rect2 ink_rect(const Control* c) {
  Rect2 box = c->global_transform().apply_rect({{}, c->size()});
  auto* label = dynamic_cast<const gfx::Label*>(c);
  if (label == nullptr) return box;
  Vec2 text = label->text_layout().size();
  text.x = std::min(text.x, box.size.x);
  text.y = std::min(text.y, box.size.y);
  return {box.pos + (box.size - text) * 0.5f, text};
}

}  // namespace

// One app for the whole test binary: its window, context and the driver
// behind them live until the process ends (a driver unloaded mid-run leaves
// allocations no leak check can name). Each harness gets it with an empty UI.
gfx::App* shared_app(gfx::Size2i size, gfx::Size2i page, bool& ok, std::string& why) {
  static gfx::App* app = nullptr;
  static bool app_ok = false;
  static std::string app_why;
  if (app == nullptr) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    app = new gfx::App();
    gfx::AppConfig cfg;
    cfg.offscreen = true;
    cfg.window_size = size;
    cfg.audio = false;
    cfg.vsync = false;
    app_ok = app->init(cfg);
    if (!app_ok) app_why = app->error();
  }
  if (app_ok) {
    // The phone's own page: screens lay out at the window's size, one pixel a unit (or at the page
    // size asked for, scaled into the window).
    app->window().set_design(page.w > 0 && page.h > 0 ? page : size, gfx::Stretch::Keep);
    app->window().set_pixel_size(size);
  }
  ok = app_ok;
  why = app_why;
  return app;
}

ScreenHarness::ScreenHarness(gfx::Size2i size, gfx::Size2i page) {
  app_ = shared_app(size, page, ok_, why_);
  // Nothing a test asserts is read off the window: a picture renders itself.
  app_->set_presenting(false);
  // The first-session guide and the screen intros would cover the screen
  // under test; the guide tests and the sweep switch them on again.
  set_guides(false);
  // The same draws in every test, whichever tests ran before it in the process
  // (a new game's seed comes from here).
  UiRandom::seed(SEED);
}

void ScreenHarness::set_guides(bool on) {
  project_settings::set(GUIDE_SETTING, on);
  project_settings::set(INTROS_SETTING, on);
}

PlatformService* ScreenHarness::install_platform(bool consented) {
  if (PlatformService* mounted = PlatformService::find_under(tree().root())) return mounted;
  auto* service = tree().root()->add_child(std::make_unique<PlatformService>());
  if (consented) service->accept_privacy();
  return service;
}

namespace {

// The writes a test set going (a save in the background) end with the test:
// left running they land in the next test's user folder, or run on into the
// process's exit while the libraries they use are torn down.
void finish_background_work(SceneTree& tree) {
  WorkerPool& pool = tree.worker_pool();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pool.pending_count() > 0 && std::chrono::steady_clock::now() < give_up) {
    if (pool.poll() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

ScreenHarness::~ScreenHarness() {
  finish_background_work(tree());
  gfx::Tween::kill_all();
  app_->set_presenting(true);
  // Back to an empty UI for the next harness: screens, services and the theme they set.
  gfx::Viewport& vp = app_->viewport();
  for (tv::Node* child : vp.get_children()) vp.remove_child(child);
  for (tv::Node* child : tree().root()->get_children())
    if (child != &vp) tree().root()->remove_child(child);
  vp.set_theme(nullptr);
  tree().deferred_queue().clear();
  finish_background_work(tree());
}

void ScreenHarness::install_services(std::shared_ptr<AudioOutput> output) {
  if (!output) output = std::make_shared<SilentOutput>();
  font_scale_ = tree().root()->add_child(std::make_unique<FontScaleServiceNode>());
  audio_ = tree().root()->add_child(std::make_unique<AudioManagerClass>(std::move(output)));
  // The services go before the UI, as the app mounts them before the first screen.
  tree().root()->move_child(font_scale_, 0);
  tree().root()->move_child(audio_, 1);
}

void ScreenHarness::frame(double dt) {
  clock_.advance(dt);
  // A frame's picture is built only for whoever waits for a drawn frame (a
  // film's first frame uncovering a transition); hit tests and visible texts
  // read the layout, which every frame brings up to date as the game's does.
  if (tree().frame_post_draw.connection_count() > 0) {
    app_->update(dt);
  } else {
    app_->tick(dt);
    app_->viewport().layout();
  }
}

void ScreenHarness::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

void ScreenHarness::advance(double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += FRAME) frame(FRAME);
}

ScreenHarness::IdleRun ScreenHarness::idle(double seconds) {
  gfx::App& app = *app_;
  // The loop's waits move the stepped clock instead of sleeping.
  app.set_waiter([this](double wait, bool) {
    if (wait > 0 && wait < 1e9) clock_.advance(wait);
  });
  const uint64_t run_before = app.frames_run();
  app.reset_frame_tally();
  app.run_for(seconds);
  app.set_waiter(nullptr);
  const gfx::App::FrameTally& tally = app.frame_tally();
  return {app.frames_run() - run_before, tally.changed, tally.whole, tally.largest_share};
}

Control* ScreenHarness::find(std::string_view path) const {
  return dynamic_cast<Control*>(app_->viewport().get_node(path));
}

bool ScreenHarness::is_seen(const Control* c) const { return c != nullptr && gfx::TextFinder::is_seen(c); }

Control* ScreenHarness::find_text(std::string_view text, bool contains) const {
  return gfx::TextFinder::find(&app_->viewport(), trim(text),
                               contains ? gfx::TextMatch::Contains : gfx::TextMatch::Exact);
}

std::vector<std::string> ScreenHarness::visible_texts() const {
  return gfx::TextFinder::visible_texts(&app_->viewport());
}

void ScreenHarness::tap_at(Vec2 at) {
  app_->viewport().push_input(gfx::InputEvent::touch(at, true, 0, clock_.ticks_usec() / 1000));
  app_->viewport().push_input(gfx::InputEvent::touch(at, false, 0, clock_.ticks_usec() / 1000));
  frame();
}

bool ScreenHarness::tap(const Control* c) {
  if (!is_seen(c)) return false;
  tap_at(gfx::TextFinder::tap_point(c));
  return true;
}

bool ScreenHarness::reveal_text(std::string_view text, bool contains) {
  if (Control* c = find_text(text, contains)) return scroll_into_view(c);
  const std::string wanted = trim(text);
  if (wanted.empty()) return false;
  const Control* found = nullptr;
  walk(&app_->viewport(), [&](const Control* c) {
    if (found != nullptr || !c->is_visible_in_tree()) return;
    const std::string shown = text_of(c);
    if (contains ? shown.find(wanted) != std::string::npos : trim(shown) == wanted) found = c;
  });
  return found != nullptr && scroll_into_view(found);
}

bool ScreenHarness::scroll_into_view(const Control* c) {
  if (c == nullptr || !c->is_visible_in_tree()) return false;
  gfx::Viewport& vp = app_->viewport();
  auto whole = [&] { return c->global_transform().apply_rect({{}, c->size()}); };
  auto centre = [](const Rect2& r) { return r.pos + r.size * 0.5f; };
  auto inside = [](const Rect2& a, const Rect2& b) {
    return a.pos.x >= b.pos.x - 0.5f && a.pos.y >= b.pos.y - 0.5f && a.end().x <= b.end().x + 0.5f &&
           a.end().y <= b.end().y + 0.5f;
  };
  for (int attempt = 0; attempt < 12; ++attempt) {
    bool moved = false;
    // The nearest box that cuts it first: a card row inside a page that scrolls down.
    for (const Control* a = c->parent_control(); a != nullptr && !moved; a = a->parent_control()) {
      if (!(a->clip_contents() || a->draws_subtree_as_picture())) continue;
      const Rect2 view = gfx::TextFinder::visible_rect(a);
      const Rect2 before = whole();
      if (view.empty() || inside(before, view)) continue;
      // The finger moves the content: from one side of the box's middle towards the other, no
      // farther than stays inside what is seen of the box.
      Vec2 want = centre(view) - centre(before);
      want.x = std::clamp(want.x, -(view.size.x * 0.5f - 8.f), view.size.x * 0.5f - 8.f);
      want.y = std::clamp(want.y, -(view.size.y * 0.5f - 8.f), view.size.y * 0.5f - 8.f);
      if (std::abs(want.x) < 1.f && std::abs(want.y) < 1.f) continue;
      const Vec2 from = centre(view) - want * 0.5f, to = from + want;
      vp.push_input(gfx::InputEvent::touch(from, true, 0, clock_.ticks_usec() / 1000));
      frame();
      constexpr int kSteps = 10;
      Vec2 last = from;
      for (int i = 1; i <= kSteps; ++i) {
        const Vec2 p = from + want * (float(i) / float(kSteps));
        vp.push_input(gfx::InputEvent::touch_move(p, p - last, 0, clock_.ticks_usec() / 1000));
        last = p;
        frame();
      }
      for (int i = 0; i < 6; ++i) {
        vp.push_input(gfx::InputEvent::touch_move(to, {}, 0, clock_.ticks_usec() / 1000));
        frame();
      }
      vp.push_input(gfx::InputEvent::touch(to, false, 0, clock_.ticks_usec() / 1000));
      frames(3);
      const Rect2 after = whole();
      moved = std::abs(after.pos.x - before.pos.x) >= 1.f || std::abs(after.pos.y - before.pos.y) >= 1.f;
    }
    if (!moved) break;
  }
  return is_seen(c);
}

void ScreenHarness::drag(Vec2 from, Vec2 to, int steps) {
  gfx::Viewport& vp = app_->viewport();
  vp.push_input(gfx::InputEvent::touch(from, true, 0, clock_.ticks_usec() / 1000));
  Vec2 last = from;
  for (int i = 1; i <= steps; ++i) {
    Vec2 p = from + (to - from) * (float(i) / float(steps));
    vp.push_input(gfx::InputEvent::touch_move(p, p - last, 0, clock_.ticks_usec() / 1000));
    last = p;
    frame();
  }
  vp.push_input(gfx::InputEvent::touch(to, false, 0, clock_.ticks_usec() / 1000));
  frame();
}

std::vector<std::string> ScreenHarness::texts_outside_screen() const {
  std::vector<std::string> out;
  const Vec2 screen = app_->viewport().viewport_size();
  walk(&app_->viewport(), [&](const Control* c) {
    if (!is_seen(c) || trim(text_of(c)).empty()) return;
    Rect2 r = ink_rect(c);
    bool across = r.pos.x < -0.5f || r.end().x > screen.x + 0.5f;
    bool along = r.pos.y < -0.5f || r.end().y > screen.y + 0.5f;
    // A scroll view lying on the screen brings what runs past it along an axis it scrolls into view.
    for (const Control* a = c->parent_control(); a != nullptr && (across || along); a = a->parent_control()) {
      const auto* scroll = dynamic_cast<const gfx::ScrollContainer*>(a);
      if (scroll == nullptr) continue;
      const Rect2 box = a->global_rect();
      if (box.pos.x < -0.5f || box.pos.y < -0.5f || box.end().x > screen.x + 0.5f ||
          box.end().y > screen.y + 0.5f)
        continue;
      if (scroll->horizontal_enabled()) across = false;
      if (scroll->vertical_enabled()) along = false;
    }
    if (across || along)
      out.push_back(text_of(c) + " @ " + std::to_string(int(r.pos.x)) + "," + std::to_string(int(r.pos.y)) +
                    " " + std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y)));
  });
  return out;
}

std::vector<std::string> ScreenHarness::overlapping_texts() const {
  std::vector<std::pair<const Control*, Rect2>> seen;
  // What a scroll view or a clip hides of a text overlaps nothing a player sees.
  walk(&app_->viewport(), [&](const Control* c) {
    if (is_seen(c) && !trim(text_of(c)).empty())
      seen.emplace_back(c, ink_rect(c).intersection(gfx::TextFinder::visible_rect(c)));
  });
  std::vector<std::string> out;
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) {
      const Rect2 cut = seen[i].second.intersection(seen[j].second);
      if (cut.size.x > 1 && cut.size.y > 1)
        out.push_back(text_of(seen[i].first) + " / " + text_of(seen[j].first));
    }
  return out;
}

std::string ScreenHarness::screenshot(const std::string& name) {
  const std::string dir = std::string(TOLVASH_BINARY_DIR) + "/screens";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + name + ".png";
  return app_->save_screenshot(path, app_->window().pixel_size()) ? path : "";
}

}  // namespace tv::ui::test
