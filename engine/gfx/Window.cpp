#include "engine/gfx/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/Env.h"
#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"

namespace tv::gfx {

struct Window::Impl {
  WindowConfig config;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool sdl_inited = false;
  bool quit = false;
  std::string error;
  Size2i pixels{0, 0};
  Vec2 viewport{0, 0};
  float scale = 1;
  Vec2 offset{0, 0};
  std::map<int, std::function<void(Vec2)>> listeners;
  int next_listener = 1;
  // GLX_MESA_copy_sub_buffer, where SDL made a GLX context that has it: a
  // frame changed in a few boxes is shown by copying those boxes alone.
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  CopySubBuffer copy_sub_buffer = nullptr;
  void* glx_display = nullptr;
  unsigned long glx_drawable = 0;
};

// Looks for a part-window present on the current context. Only GLX offers
// one that leaves the rest of the window as it was whatever the back buffer
// holds; SDL loads libGL itself, so it is looked up there, not linked.
void Window::find_partial_present() {
  auto& m = *impl_;
  m.copy_sub_buffer = nullptr;
  if (m.config.offscreen || tv::env::is_set("TOLVASH_WHOLE_PRESENT")) return;
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (gl == nullptr) gl = dlopen("libGLX.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (gl == nullptr) return;
  using GetPointer = void* (*)();
  using GetDrawable = unsigned long (*)();
  using QueryContext = int (*)(void*, void*, int, int*);
  using QueryExtensions = const char* (*)(void*, int);
  using GetProc = void* (*)(const unsigned char*);
  auto current_context = reinterpret_cast<GetPointer>(dlsym(gl, "glXGetCurrentContext"));
  auto current_display = reinterpret_cast<GetPointer>(dlsym(gl, "glXGetCurrentDisplay"));
  auto current_drawable = reinterpret_cast<GetDrawable>(dlsym(gl, "glXGetCurrentDrawable"));
  auto query_context = reinterpret_cast<QueryContext>(dlsym(gl, "glXQueryContext"));
  auto query_extensions = reinterpret_cast<QueryExtensions>(dlsym(gl, "glXQueryExtensionsString"));
  auto get_proc = reinterpret_cast<GetProc>(dlsym(gl, "glXGetProcAddressARB"));
  dlclose(gl);  // SDL holds its own reference
  if (!current_context || !current_display || !current_drawable || !query_context || !query_extensions ||
      !get_proc)
    return;
  void* context = current_context();
  // The window's context is an EGL one where SDL chose EGL: no GLX here.
  if (context == nullptr || context != m.context) return;
  void* display = current_display();
  constexpr int kGlxScreen = 0x800C;
  int screen = 0;
  if (display == nullptr || query_context(display, context, kGlxScreen, &screen) != 0) return;
  const char* extensions = query_extensions(display, screen);
  const char* name = "GLX_MESA_copy_sub_buffer";
  bool listed = false;
  for (const char* at = extensions; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += 1) {
    const char end = at[std::strlen(name)];
    if ((at == extensions || at[-1] == ' ') && (end == '\0' || end == ' ')) listed = true;
  }
  if (!listed) return;
  m.copy_sub_buffer = reinterpret_cast<Impl::CopySubBuffer>(
      get_proc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
  m.glx_display = display;
  m.glx_drawable = current_drawable();
  if (m.glx_drawable == 0) m.copy_sub_buffer = nullptr;
  if (m.copy_sub_buffer != nullptr) tv::log::info("[GFX] a frame mended in boxes shows those boxes alone");
}

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { destroy(); }

bool Window::create(const WindowConfig& config) {
  auto& m = *impl_;
  destroy();
  m.config = config;
  m.error.clear();
  m.quit = false;
  if (config.design.w <= 0 || config.design.h <= 0) {
    m.error = "design size must be positive";
    return false;
  }
  if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    m.error = std::string("SDL video init failed: ") + SDL_GetError();
    return false;
  }
  m.sdl_inited = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  // The video subsystem and the GL library (chosen by the attributes above)
  // stay loaded for the process once a window was made: a later window (tests, a second app) need not load
  // the driver again, and the driver is never unloaded under its own
  // allocations (which leak checkers then cannot name).
  static const bool pinned = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return SDL_GL_LoadLibrary(nullptr) == 0;
  }();
  (void)pinned;

  Size2i size = config.size;
  if (size.w <= 0 || size.h <= 0) {
    size = config.design;
    SDL_Rect usable;
    if (!config.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
      // Fit the portrait design into 90% of the screen, aspect kept.
      float k = std::min(usable.w * 0.9f / config.design.w, usable.h * 0.9f / config.design.h);
      k = std::min(k, 1.f);
      size = {std::max(1, int(config.design.w * k)), std::max(1, int(config.design.h * k))};
    }
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.offscreen)
    flags |= SDL_WINDOW_HIDDEN;
  else if (config.resizable)
    flags |= SDL_WINDOW_RESIZABLE;
  m.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                              size.h, flags);
  if (!m.window) {
    m.error = std::string("window not created: ") + SDL_GetError();
    destroy();
    return false;
  }
  m.context = SDL_GL_CreateContext(m.window);
  if (!m.context) {
    m.error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    destroy();
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.context);
  if (!config.offscreen) SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  find_partial_present();
  update_metrics();
  return true;
}

void Window::destroy() {
  auto& m = *impl_;
  if (m.context) SDL_GL_DeleteContext(m.context);
  if (m.window) SDL_DestroyWindow(m.window);
  m.context = nullptr;
  m.window = nullptr;
  m.copy_sub_buffer = nullptr;
  if (m.sdl_inited) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  m.sdl_inited = false;
}

bool Window::is_open() const { return impl_->window != nullptr; }
const std::string& Window::error() const { return impl_->error; }

void Window::update_metrics() {
  auto& m = *impl_;
  if (!m.window) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m.window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(m.window, &w, &h);
  m.pixels = {std::max(1, w), std::max(1, h)};
  Vec2 design{float(m.config.design.w), float(m.config.design.h)};
  m.scale = std::min(m.pixels.w / design.x, m.pixels.h / design.y);
  if (m.scale <= 0) m.scale = 1;
  Vec2 old = m.viewport;
  if (m.config.stretch == Stretch::Expand) {
    m.viewport = {m.pixels.w / m.scale, m.pixels.h / m.scale};
    m.offset = {0, 0};
  } else {
    m.viewport = design;
    // Whole-pixel bars so the picture does not sit between pixels.
    m.offset = {std::floor((m.pixels.w - design.x * m.scale) * 0.5f),
                std::floor((m.pixels.h - design.y * m.scale) * 0.5f)};
  }
  if (!(old == m.viewport)) {
    auto copy = m.listeners;  // a listener may remove itself
    for (auto& [id, fn] : copy)
      if (fn) fn(m.viewport);
    size_changed.emit(m.viewport);
  }
}

void Window::poll_events(const std::function<void(const SDL_Event&)>& handler) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) impl_->quit = true;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      update_metrics();
    if (handler) handler(e);
  }
}

bool Window::wait_for_event(double seconds) {
  if (!impl_->sdl_inited) return false;
  if (!(seconds < 1e9)) return SDL_WaitEvent(nullptr) == 1;
  // Whole milliseconds, rounded up: waking a little late beats a frame that
  // runs just before its timer is due and finds nothing to do.
  const double ms = std::ceil(std::max(0.0, seconds) * 1000.0);
  return SDL_WaitEventTimeout(nullptr, int(std::min(ms, 2.0e9))) == 1;
}

int Window::refresh_rate() const {
  SDL_DisplayMode mode{};
  if (impl_->window && !impl_->config.offscreen && SDL_GetWindowDisplayMode(impl_->window, &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

bool Window::quit_requested() const { return impl_->quit; }
void Window::clear_quit_request() { impl_->quit = false; }

void Window::make_current() {
  if (impl_->window && impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

void Window::swap() {
  if (!impl_->window) return;
  if (!impl_->config.offscreen) {
    SDL_GL_SwapWindow(impl_->window);
    return;
  }
  // Nothing presents an offscreen frame, so nothing would make the driver run
  // the queued work: without this every frame's commands and buffers pile up
  // (hundreds of MB over a few hundred frames) and the final read-back stalls.
  glFinish();
}

bool Window::can_present_rects() const {
  return impl_->window != nullptr && impl_->copy_sub_buffer != nullptr;
}

bool Window::present_rects(const std::vector<PixelRect>& rects) {
  auto& m = *impl_;
  if (!can_present_rects()) return false;
  // The window's rows run bottom-up; the copy flushes the drawing first.
  for (const PixelRect& r : rects)
    m.copy_sub_buffer(m.glx_display, m.glx_drawable, r.x, m.pixels.h - r.y - r.h, r.w, r.h);
  return true;
}

Size2i Window::pixel_size() const { return impl_->pixels; }
Vec2 Window::viewport_size() const { return impl_->viewport; }
Size2i Window::design_size() const { return impl_->config.design; }
float Window::scale() const { return impl_->scale; }
Vec2 Window::offset() const { return impl_->offset; }

Transform2D Window::design_to_pixel() const {
  return {impl_->scale, 0, 0, impl_->scale, impl_->offset.x, impl_->offset.y};
}

Vec2 Window::pixel_to_design(Vec2 px) const {
  return {(px.x - impl_->offset.x) / impl_->scale, (px.y - impl_->offset.y) / impl_->scale};
}

void Window::set_pixel_size(Size2i size) {
  if (!impl_->window || size.w <= 0 || size.h <= 0) return;
  SDL_SetWindowSize(impl_->window, size.w, size.h);
  update_metrics();
}

void Window::set_design(Size2i design, Stretch stretch) {
  if (design.w <= 0 || design.h <= 0) return;
  impl_->config.design = design;
  impl_->config.stretch = stretch;
  update_metrics();
}

Stretch Window::stretch() const { return impl_->config.stretch; }

int Window::add_size_listener(std::function<void(Vec2)> fn) {
  int id = impl_->next_listener++;
  impl_->listeners[id] = std::move(fn);
  return id;
}

void Window::remove_size_listener(int id) { impl_->listeners.erase(id); }

void* Window::sdl_window() const { return impl_->window; }

}  // namespace tv::gfx
