// tolvash-contact-sheet: lays pictures out on one sheet, each with its
// caption under it, and writes the sheet as a PNG. It is how
// docs/standins_contact_sheet.png is made (scripts/standins-contact-sheet.sh
// takes the pages' pictures with the build before and after and calls it).
//
//   tolvash-contact-sheet OUT.png COLUMNS "caption=path" ...
//
// A picture that cannot be read leaves its cell blank with its caption, and
// the tool says so on standard error. The sheet is 1400 pixels wide.
//
// Exit status: 0 when the sheet was written, 1 when it could not be, 2 when
// no window could be opened, 3 on bad arguments.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/App.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/tokens/UIStyle.h"

namespace {

constexpr int SHEET_PIXELS_WIDE = 1400;
constexpr float DESIGN_WIDE = 1080;
constexpr float GAP = 10, MARGIN = 16, CAPTION = 34;

struct Entry {
  std::string caption;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tv;
  if (argc < 4) {
    std::cerr << "usage: tolvash-contact-sheet OUT.png COLUMNS \"caption=path\" ...\n";
    return 3;
  }
  const std::string out = argv[1];
  const int columns = std::max(1, std::atoi(argv[2]));
  std::vector<Entry> entries;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::cerr << "tolvash-contact-sheet: \"" << arg << "\" is not caption=path\n";
      return 3;
    }
    entries.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
  }

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  gfx::AppConfig cfg;
  cfg.offscreen = true;
  cfg.audio = false;
  cfg.frames = 3;
  gfx::App app;
  if (!app.init(cfg)) {
    std::cerr << "tolvash-contact-sheet: " << app.error() << "\n";
    return 2;
  }

  // Portrait pages side by side: each cell keeps a phone's 9:16 shape.
  const float cell_w = (DESIGN_WIDE - 2 * MARGIN - GAP * float(columns - 1)) / float(columns);
  const float cell_h = cell_w * 16.f / 9.f;
  const int rows = int(entries.size() + size_t(columns) - 1) / columns;
  const float design_h = 2 * MARGIN + float(rows) * (cell_h + CAPTION + GAP);

  auto* paper =
      app.viewport().add_child(std::make_unique<gfx::ColorRect>(ui::UIStyle::COLOR_BG_PAPER, "Paper"));
  paper->set_full_rect();
  auto* margin = app.viewport().add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_full_rect();
  margin->set_margin_all(int(MARGIN));
  auto* grid = margin->add_child(std::make_unique<gfx::GridContainer>("Sheet"));
  grid->set_columns(columns);
  grid->set_h_separation(int(GAP));
  grid->set_v_separation(int(GAP));
  for (const Entry& e : entries) {
    auto* cell = grid->add_child(std::make_unique<gfx::VBoxContainer>("Cell"));
    cell->set_separation(2);
    auto* picture = cell->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Picture"));
    picture->set_custom_minimum_size({cell_w, cell_h});
    picture->set_expand(true);
    picture->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    if (auto img = gfx::Image::load(e.path)) {
      picture->set_texture(gfx::Texture::from_image(std::move(*img)));
    } else {
      std::cerr << "tolvash-contact-sheet: cannot read " << e.path << "\n";
    }
    auto* caption = cell->add_child(std::make_unique<gfx::Label>(e.caption, "Caption"));
    caption->set_font(ui::UIStyle::sans_bold_font(), 15);
    caption->set_color(ui::UIStyle::COLOR_INK);
    caption->set_h_align(gfx::HAlign::Center);
    caption->set_custom_minimum_size({cell_w, CAPTION});
  }
  app.run();
  const int pixels_high = int(std::lround(design_h * float(SHEET_PIXELS_WIDE) / DESIGN_WIDE));
  if (!app.save_screenshot(out, {SHEET_PIXELS_WIDE, pixels_high})) {
    std::cerr << "tolvash-contact-sheet: could not write " << out << "\n";
    return 1;
  }
  std::cout << "CONTACT_SHEET " << out << " " << entries.size() << " pictures\n";
  return 0;
}
