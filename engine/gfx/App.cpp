#include "engine/gfx/App.h"

#include <SDL.h>
#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <typeinfo>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Audio.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/DamageBoxes.h"
#include "engine/gfx/PacedAnimation.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {

App::App() : tree_(std::make_unique<tv::SceneTree>()) {
  auto vp = std::make_unique<Viewport>(Vec2{1080, 1920});
  viewport_ = tree_->root()->add_child(std::move(vp));
  frame_phase_ = tree_->add_frame_phase([](double dt) {
    Tween::process_all(dt);
    Audio::shared().update(dt);
    TextureCache::shared().poll();
  });
}

App::~App() {
  if (size_listener_) window_.remove_size_listener(size_listener_);
  if (hand_cursor_) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(hand_cursor_);
  }
  if (headless_before_) tv::project_settings::set_headless(*headless_before_);
  Tween::kill_all();
  // Our context current, whatever another window made current since: the
  // tree's textures and then the renderer free their GL names in it.
  window_.make_current();
  // Controls hold textures; drop the tree while the GL context still exists.
  tree_.reset();
  Audio::shared().close();
  // Members go in reverse order: the renderer frees its GL objects while the
  // window's context is still current.
}

bool App::init(const AppConfig& config) {
  config_ = config;
  if (config.offscreen && !headless_before_) {
    headless_before_ = tv::project_settings::is_headless();
    tv::project_settings::set_headless(true);
  }
  // One touch must never also arrive as a mouse event, nor a click as a touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  WindowConfig wc;
  wc.offscreen = config.offscreen;
  wc.size = config.window_size;
  if (config.viewport.w > 0 && config.viewport.h > 0) {
    wc.design = config.viewport;
    wc.stretch = Stretch::Keep;
  }
  wc.vsync = config.vsync && !config.offscreen;
  if (!window_.create(wc)) {
    error_ = "cannot open the window: " + window_.error();
    return false;
  }
  if (!renderer_.init()) {
    error_ = "cannot start the renderer: " + renderer_.error();
    return false;
  }
  viewport_->set_viewport_size(window_.viewport_size());
  size_listener_ = window_.add_size_listener([this](Vec2 s) { viewport_->set_viewport_size(s); });
  if (config.audio) Audio::shared().open();
  ready_ = true;
  return true;
}

int App::finger_index(int64_t id, bool down, bool up) {
  auto it = std::find(fingers_.begin(), fingers_.end(), id);
  int index;
  if (it == fingers_.end()) {
    // The lowest free slot, so the first finger down is 0.
    auto free = std::find(fingers_.begin(), fingers_.end(), int64_t(-1));
    if (free == fingers_.end()) {
      fingers_.push_back(id);
      index = int(fingers_.size()) - 1;
    } else {
      *free = id;
      index = int(free - fingers_.begin());
    }
  } else {
    index = int(it - fingers_.begin());
  }
  (void)down;
  if (up) fingers_[index] = -1;
  return index;
}

void App::handle_sdl_event(const SDL_Event& e) {
  InputEvent ev;
  // Stamped on the app's clock (not SDL's), so gestures can be timed
  // against everything else the game measures.
  const uint64_t now = tv::Clock::ticks_msec();
  auto to_design = [this](float px, float py) { return window_.pixel_to_design({px, py}); };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      // What the window showed may be gone: the next frame is drawn again.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        force_draw_ = true;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode k = e.key.keysym.sym;
      std::string action;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) action = kActionCancel;
      if (k == SDLK_RETURN || k == SDLK_KP_ENTER) action = kActionAccept;
      ev = InputEvent::key_event(int(k), e.type == SDL_KEYDOWN, action, now);
      ev.echo = e.key.repeat != 0;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      ev = InputEvent::mouse_button(to_design(float(e.button.x), float(e.button.y)),
                                    e.type == SDL_MOUSEBUTTONDOWN, e.button.button, now);
      last_mouse_ = ev.position;
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Vec2 p = to_design(float(e.motion.x), float(e.motion.y));
      unsigned mask = 0;
      if (e.motion.state & SDL_BUTTON_LMASK) mask |= 1u;
      if (e.motion.state & SDL_BUTTON_MMASK) mask |= 2u;
      if (e.motion.state & SDL_BUTTON_RMASK) mask |= 4u;
      ev = InputEvent::mouse_motion(p, p - last_mouse_, now, mask);
      last_mouse_ = p;
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      ev = InputEvent::mouse_wheel(last_mouse_, {float(e.wheel.x), float(e.wheel.y)}, now);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      Size2i px = window_.pixel_size();
      Vec2 p = to_design(e.tfinger.x * float(px.w), e.tfinger.y * float(px.h));
      int idx = finger_index(int64_t(e.tfinger.fingerId), e.type == SDL_FINGERDOWN, e.type == SDL_FINGERUP);
      if (e.type == SDL_FINGERMOTION) {
        Vec2 d = window_.pixel_to_design({e.tfinger.dx * float(px.w), e.tfinger.dy * float(px.h)}) -
                 window_.pixel_to_design({0, 0});
        ev = InputEvent::touch_move(p, d, idx, now);
      } else {
        ev = InputEvent::touch(p, e.type == SDL_FINGERDOWN, idx, now);
      }
      break;
    }
    default:
      return;
  }
  viewport_->push_input(ev);
}

const DrawList& App::build_draw_list(float pixels_per_unit) {
  list_.clear();
  Canvas canvas(list_);
  canvas.set_text_raster_scale(pixels_per_unit > 0 ? pixels_per_unit : window_.scale());
  viewport_->draw_tree(canvas);
  return list_;
}

void App::tick(double dt) {
  // 1 input
  if (ready_) window_.poll_events([this](const SDL_Event& e) { handle_sdl_event(e); });
  if (window_.quit_requested()) quit_ = true;
  // 2 the tree's frame: workers, timers, process, our phase, deferred, frees
  tree_->process_frame(dt);
  apply_cursor();
}

bool App::draw_frame(bool force) {
  // 3 layout
  viewport_->layout();
  // 4 draw, unless the picture on the window is this one already
  build_draw_list();
  PictureTriangles triangles = picture_triangles(list_);
  // A control that animates only its picture and shows none of it now asks
  // for no frames until it does (see Control::animates_picture_only).
  for (const DrawList::Drawn& d : list_.watched) {
    auto* c = static_cast<Control*>(const_cast<void*>(d.by));
    c->set_picture_sight(sight_of(list_, triangles, d.first_index, d.end_index, window_.design_to_pixel()));
  }
  // What changed since the picture on screen: nothing, some boxes, or more
  // than boxes can say (nullopt).
  RenderParams p;
  p.framebuffer = window_.pixel_size();
  p.view = window_.design_to_pixel();
  p.clear = Color{0, 0, 0, 1};
  std::optional<std::vector<Rect2>> damage;
  size_t same_start = 0;
  if (!force) damage = picture_damage(shown_, shown_triangles_, list_, triangles, p.view, &same_start);
  bool draw = !damage || !damage->empty();
  bool whole = !damage;
  if (ready_ && presenting_) {
    whole = whole || force_draw_ || !(p.framebuffer == shown_pixels_) || !(p.view == shown_view_);
    draw = draw || whole;
  }
  std::vector<PixelRect> mend;
  if (draw && !whole && partial_redraw_)
    mend = damaged_pixels(*damage, p.view, p.framebuffer, kMaxDamageRects);
  if (draw && ready_ && presenting_) {
    bool shown = false;
    const bool back_valid = back_valid_;
    back_valid_ = false;  // a swap leaves the back buffer undefined
    if (window_.can_present_rects() && partial_redraw_) {
      // The window shows part of a frame and is never swapped, so its back
      // buffer stays the picture on screen: a mend is drawn into it directly,
      // one scene for the driver instead of the kept picture's and its copy's,
      // and a whole frame is shown whole.
      if (!mend.empty() && back_valid) {
        p.damage = mend;
        mend_over_base(p, same_start, true);
        renderer_.render(list_, p);
        shown = window_.present_rects(merged_rects(mend, p.framebuffer, kMaxShownRects, kShownRectCost));
      } else {
        mend.clear();
        renderer_.render(list_, p);
        shown = window_.present_rects({PixelRect{0, 0, p.framebuffer.w, p.framebuffer.h}});
      }
      back_valid_ = shown;
      kept_valid_ = false;
    } else if (!mend.empty()) {
      // A few boxes changed: the kept picture is mended there (drawn whole
      // first when it is stale), then copied to the window: those boxes
      // alone where the window can show a part of a frame (the rest of it
      // already holds the picture on screen), else the whole of it.
      if (!kept_frame_ || !(kept_frame_->size() == p.framebuffer)) {
        kept_frame_ = renderer_.create_render_target(p.framebuffer.w, p.framebuffer.h);
        kept_valid_ = false;
      }
      if (kept_frame_) {
        if (kept_valid_) {
          p.damage = mend;
          mend_over_base(p, same_start, false);
        }
        p.target = kept_frame_.get();
        renderer_.render(list_, p);
        if (window_.can_present_rects()) {
          // Each rectangle shown costs the driver a flush and the display a
          // copy, each pixel a copy too: the mended rectangles are merged
          // further to be shown where a union adds fewer pixels than a
          // rectangle of its own costs (sparks spread over the page stay apart).
          std::vector<PixelRect> show = merged_rects(mend, p.framebuffer, kMaxShownRects, kShownRectCost);
          if (!show.empty()) {
            renderer_.present(kept_frame_.get(), p.framebuffer, show);
            shown = window_.present_rects(show);
          }
        }
        if (!shown) renderer_.present(kept_frame_.get(), p.framebuffer);
        kept_valid_ = true;
      } else {
        renderer_.render(list_, p);  // no kept picture to be had: the window whole
      }
    } else {
      // More changed: drawn whole, straight to the window (no copy for a
      // screen that changes all over every frame); the kept picture is stale.
      renderer_.render(list_, p);
      kept_valid_ = false;
    }
    // The picture under the changes holds only while they stay above it.
    if (mend.empty() || same_start < base_triangles_) base_valid_ = false;
    last_same_start_ = mend.empty() ? 0 : same_start;
    if (!shown) window_.swap();
    ++frames_drawn_;
    force_draw_ = false;
    shown_pixels_ = p.framebuffer;
    shown_view_ = p.view;
  }
  if (draw) {
    ++tally_.changed;
    double share = 1;
    if (!mend.empty() && p.framebuffer.w > 0 && p.framebuffer.h > 0) {
      int64_t area = 0;
      for (const PixelRect& r : mend) area += r.area();
      share = double(area) / (double(p.framebuffer.w) * p.framebuffer.h);
    } else {
      ++tally_.whole;
    }
    tally_.shares += share;
    tally_.largest_share = std::max(tally_.largest_share, share);
    std::swap(list_, shown_);
    shown_triangles_ = std::move(triangles);
  }
  ++tally_.built;
  tree_->frame_drawn();
  return draw;
}

void App::mend_over_base(RenderParams& p, size_t same_start, bool into_window) {
  // What lies under the changes is the same from frame to frame (a card
  // under its embers, a page under a pulse): it is drawn once into a picture
  // of its own, and each mend copies it back into the damaged rectangles and
  // draws only the triangles above it there.
  // A picture made under an opening's first change (a veil fading in) would
  // stay that shallow: once the changes have begun above it for a while, it
  // is made again under the lowest of them.
  if (base_valid_ && same_start > base_triangles_) {
    deeper_start_ = deeper_mends_ == 0 ? same_start : std::min(deeper_start_, same_start);
    if (++deeper_mends_ >= kDeepenBaseAfter) base_valid_ = false;
  } else {
    deeper_mends_ = 0;
  }
  if (!base_valid_) {
    // Made when the changes began at the same place in two mends running,
    // so a lone change makes none.
    if (deeper_mends_ >= kDeepenBaseAfter) {
      same_start = deeper_start_;
    } else if (same_start == 0 || same_start != last_same_start_) {
      return;
    }
    deeper_mends_ = 0;
    if (!base_frame_ || !(base_frame_->size() == p.framebuffer)) {
      base_frame_ = renderer_.create_render_target(p.framebuffer.w, p.framebuffer.h);
      if (!base_frame_) return;
    }
    RenderParams under = p;
    under.target = base_frame_.get();
    under.damage.clear();
    under.end_triangle = same_start;
    under.rows_up = into_window;
    renderer_.render(list_, under);
    base_triangles_ = same_start;
    base_valid_ = true;
  }
  if (into_window)
    renderer_.copy_to_window(base_frame_.get(), p.framebuffer, p.damage);
  else
    renderer_.copy(base_frame_.get(), kept_frame_.get(), p.damage);
  p.clear.reset();
  p.first_triangle = base_triangles_;
}

Image App::read_frame() {
  if (!ready_ || frames_drawn_ == 0) return {};
  if (kept_frame_ && kept_valid_) return renderer_.read_pixels(kept_frame_.get());
  return renderer_.read_pixels(nullptr, shown_pixels_);
}

void App::frame(double dt) {
  tick(dt);
  draw_frame(true);
}

bool App::update(double dt) {
  tick(dt);
  return draw_frame(false);
}

bool App::needs_frames() const {
  return tree_->needs_frames() || Tween::any_active() || Audio::shared().needs_updates() ||
         TextureCache::shared().pending() > 0;
}

namespace {

// The fastest rate the animating nodes under `node` declared (0 when one
// needs the display's), or -1 when none animates.
int animating_rate(const tv::Node& node) {
  int rate = -1;
  if (node.can_process() && node.is_animating()) {
    const auto* paced = dynamic_cast<const PacedAnimation*>(&node);
    const int own = paced != nullptr ? paced->animation_frame_rate() : 0;
    if (own <= 0) return 0;
    rate = own;
  }
  for (const tv::Node* child : node.get_children()) {
    const int r = animating_rate(*child);
    if (r == 0) return 0;
    rate = std::max(rate, r);
  }
  return rate;
}

}  // namespace

double App::slow_frame_period(double period) const {
  if (Audio::shared().needs_updates() || TextureCache::shared().pending() > 0) return period;
  int rate = -1;
  if (tree_->needs_frames()) {
    // The animating nodes' rates; work the tree queued with none
    // animating (calls, frees, loads) takes the display's.
    rate = animating_rate(*tree_->root());
    if (rate <= 0) return period;
  }
  if (Tween::any_active()) {
    const int tweens = Tween::frame_rate_needed();
    if (tweens <= 0) return period;
    rate = std::max(rate, tweens);
  }
  return rate > 0 ? std::max(period, 1.0 / rate) : period;
}

void App::apply_cursor() {
  CursorShape want = viewport_->cursor_shape();
  if (!ready_ || config_.offscreen || want == cursor_) return;
  cursor_ = want;
  if (want == CursorShape::PointingHand) {
    if (!hand_cursor_) hand_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (hand_cursor_) SDL_SetCursor(hand_cursor_);
  } else {
    SDL_SetCursor(SDL_GetDefaultCursor());
  }
}

void App::wait(double seconds, bool until_input) {
  if (waiter_) {
    waiter_(seconds, until_input);
    return;
  }
  if (until_input) {
    window_.wait_for_event(seconds);
  } else if (seconds > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
  }
}

int App::run() {
  if (!ready_) {
    tv::log::error("[APP] run() before a successful init()");
    return 1;
  }
  // Another window may have taken the thread's context since init.
  window_.make_current();
  if (config_.frames > 0)
    run_counted();
  else
    run_paced();
  if (!config_.screenshot.empty()) {
    if (!save_screenshot(config_.screenshot)) {
      tv::log::error("[APP] cannot write the screenshot " + config_.screenshot);
      return 1;
    }
    tv::log::info("[APP] screenshot written: " + config_.screenshot);
  }
  return 0;
}

void App::run_counted() {
  uint64_t last = tv::Clock::ticks_usec();
  while (!quit_) {
    double dt;
    if (config_.offscreen) {
      dt = 1.0 / 60.0;  // fixed steps: the same frames every run
    } else {
      uint64_t now = tv::Clock::ticks_usec();
      dt = std::clamp((now - last) / 1e6, 0.0, 0.1);
      last = now;
    }
    frame(dt);
    if (frames_run() >= uint64_t(config_.frames)) break;
  }
}

namespace {

// "RectParticleEmitter" for tv::ui::RectParticleEmitter.
std::string class_name(const tv::Node& node) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : typeid(node).name();
  std::free(name);
  if (const size_t colons = out.rfind("::"); colons != std::string::npos) out = out.substr(colons + 2);
  return out;
}

void collect_animating(const tv::Node& node, std::map<std::string, int>& found) {
  if (node.can_process() && node.is_animating()) ++found[class_name(node) + " " + node.name()];
  for (const tv::Node* child : node.get_children()) collect_animating(*child, found);
}

}  // namespace

std::string App::frames_wanted_by() const {
  std::map<std::string, int> found;
  collect_animating(*tree_->root(), found);
  std::string out;
  auto add = [&out](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
  for (const auto& [what, n] : found) add(n > 1 ? what + " x" + std::to_string(n) : what);
  if (Tween::any_active()) {
    const int rate = Tween::frame_rate_needed();
    add(std::to_string(Tween::managed_count()) + " tweens" +
        (rate > 0 ? " (" + std::to_string(rate) + " a second)" : ""));
  }
  if (Audio::shared().needs_updates()) add("sound fades");
  if (TextureCache::shared().pending() > 0) add("texture loads");
  return out;
}

void App::run_for(double seconds) {
  if (!ready_ || !(seconds > 0)) return;
  const bool quit_before = quit_;
  run_paced(seconds);
  if (!quit_before && !window_.quit_requested()) quit_ = false;
}

void App::run_paced(double seconds) {
  const double period = 1.0 / std::max(1, window_.refresh_rate());
  // A wait shorter than this is left out: a frame whose swap waited for the
  // display (vsync) must not lose its next vblank to a sleep.
  const double slack = 0.001;
  auto seconds_since = [](uint64_t usec) { return double(tv::Clock::ticks_usec() - usec) / 1e6; };
  uint64_t last = tv::Clock::ticks_usec();
  // A run for a while (run_for) ends this long after it began.
  const double until = seconds;
  const uint64_t began = last;
  auto time_left = [&] { return until - double(tv::Clock::ticks_usec() - began) / 1e6; };
  // TOLVASH_FRAME_STATS: a log line every 5 s with the frames run and drawn,
  // the share of the window each drawn frame drew, and what wants frames now
  // (scripts/idle-cpu.sh reads it).
  const bool stats = tv::env::is_set("TOLVASH_FRAME_STATS");
  uint64_t stats_since = last, stats_run = frames_run(), stats_drawn = frames_drawn();
  int64_t stats_pixels = 0;
  bool changed = update(0.0);
  while (!quit_ && time_left() > 0) {
    if (stats && tv::Clock::ticks_usec() - stats_since >= 5'000'000) {
      char span[32];
      std::snprintf(span, sizeof span, "%.1f", seconds_since(stats_since));
      const uint64_t drawn = frames_drawn() - stats_drawn;
      const Size2i px = window_.pixel_size();
      char share[48] = "";
      if (drawn > 0 && px.w > 0 && px.h > 0)
        std::snprintf(share, sizeof share, ", %.1f %% of the window's pixels each",
                      100.0 * double(stats_pixels) / double(drawn) / (double(px.w) * px.h));
      const std::string wanted = needs_frames() ? frames_wanted_by() : std::string();
      tv::log::info("[APP] frames: " + std::to_string(frames_run() - stats_run) + " run, " +
                    std::to_string(drawn) + " drawn in " + span + " s" + share +
                    (wanted.empty() ? "" : "; wanted by " + wanted));
      stats_since = tv::Clock::ticks_usec();
      stats_run = frames_run();
      stats_drawn = frames_drawn();
      stats_pixels = 0;
    }
    const bool busy = changed || needs_frames();
    if (busy) {
      // Only slow tweens running (a pulse): their own rate, woken early by input.
      const double slow = slow_frame_period(period);
      const double left = std::max(period, slow) - seconds_since(last);
      if (left > slack) wait(left, slow > period);
    } else {
      // Nothing runs: sleep until input or the first timer is due (its time
      // left counts from the last frame), then keep to the display's rate.
      double sleep = std::min(tree_->seconds_to_next_timer() - seconds_since(last), time_left());
      // The statistics wake the loop for their line, and then run no frame.
      if (stats) sleep = std::min(sleep, 5.0 - seconds_since(stats_since));
      wait(sleep, true);
      if (stats && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && time_left() > 0 &&
          tree_->seconds_to_next_timer() > seconds_since(last) + slack)
        continue;
      const double left = period - seconds_since(last);
      if (left > slack) wait(left, false);
    }
    if (quit_) break;
    if (time_left() <= 0) {
      // The run's end: the time slept goes through the tree, drawing nothing.
      if (!busy) tree_->process_frame(seconds_since(last));
      break;
    }
    const uint64_t now = tv::Clock::ticks_usec();
    double dt = double(now - last) / 1e6;
    last = now;
    if (busy) {
      dt = std::min(dt, 0.1);  // a stall slows animations rather than skipping them
    } else if (dt > period + slack) {
      // The time slept goes through the tree first, so the frame itself is
      // one period long: what input or a timer starts in it starts at its
      // beginning instead of jumping by the whole wait.
      tree_->process_frame(dt - period);
      dt = period;
    }
    changed = update(dt);
    if (changed) stats_pixels += pixels_drawn_last_frame();
  }
}

bool App::save_screenshot(const std::string& path, Size2i size) {
  if (!ready_) return false;
  Vec2 old = viewport_->viewport_size();
  Vec2 design = old;
  float scale = 1.f;
  if (size.w > 0 && size.h > 0) {
    // Keep the design width; the height follows the picture's aspect.
    design = {old.x, std::round(old.x * float(size.h) / float(size.w))};
    scale = float(size.w) / old.x;
  } else {
    size = {int(std::lround(old.x)), int(std::lround(old.y))};
  }
  if (auto slash = path.find_last_of('/'); slash != std::string::npos && slash > 0)
    tv::files::make_dirs(path.substr(0, slash));
  bool relayout = !(design == old);
  if (relayout) {
    viewport_->set_viewport_size(design);
    viewport_->layout();
  }
  build_draw_list(scale);
  RenderTargetRef rt = renderer_.create_render_target(size.w, size.h);
  bool ok = false;
  if (rt) {
    RenderParams p;
    p.target = rt.get();
    p.view = Transform2D::scaling({scale, scale});
    p.clear = Color{0, 0, 0, 1};
    renderer_.render(list_, p);
    ok = renderer_.save_png(path, rt.get());
  }
  if (relayout) {
    viewport_->set_viewport_size(old);
    viewport_->layout();
  }
  return ok;
}

}  // namespace tv::gfx
