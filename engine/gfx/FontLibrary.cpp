// FontLibrary: fontconfig lookup of the role faces, FreeType faces shared by
// every Font, and the glyph atlas.

#include "engine/gfx/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/FontFace.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/gfx/Image.h"

namespace tv::gfx {

namespace {

// First installed face of a family (and style, when given) with its index
// inside a collection file.
std::optional<FaceSpec> find_family(const char* family, const char* style) {
  // The pattern is the query: a family and, when asked for, a style. The pattern, the object set
  // and the returned font set all belong to the caller, so each is destroyed before the return.
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (style) FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::optional<FaceSpec> out;
  if (set) {
    for (int i = 0; i < set->nfont && !out; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      // `file` points into memory owned by `set`, so the path is copied into a std::string here,
      // before FcFontSetDestroy. Filling `out` also ends the loop at the first entry that has a
      // file.
      out = FaceSpec{reinterpret_cast<const char*>(file), index, false};
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

// Any face that covers Chinese.
std::optional<FaceSpec> find_any_cjk() {
  FcPattern* pat = FcPatternCreate();
  FcLangSet* ls = FcLangSetCreate();
  FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("zh-cn"));
  // The pattern takes its own copy of the language set, which is why `ls` is destroyed separately
  // below.
  FcPatternAddLangSet(pat, FC_LANG, ls);
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::optional<FaceSpec> out;
  if (set) {
    for (int i = 0; i < set->nfont && !out; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      out = FaceSpec{reinterpret_cast<const char*>(file), index, false};
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcLangSetDestroy(ls);
  FcPatternDestroy(pat);
  return out;
}

bool is_bold_role(FontRole r) { return r == FontRole::SansBold || r == FontRole::SerifBold; }

}  // namespace

// Everything the library shares between fonts. Both arrays are indexed by int(FontRole), one slot
// for each of the six roles.
struct FontLibrary::Impl {
  FT_Library ft = nullptr;
  bool fc_ready = false;
  bool resolved = false;
  std::array<std::optional<FaceSpec>, 6> roles;
  std::array<std::optional<FaceSpec>, 6> overrides;
  std::vector<FaceSpec> fallbacks;  // CJK fallback, then symbols
  std::vector<std::string> fallback_paths;
  // Keyed by (path, index), so roles and sizes that use the same file share one FT_Face. A null
  // value records a file that failed to open.
  std::map<std::pair<std::string, int>, FT_Face> faces;
  std::map<std::pair<int, int>, FontRef> fonts;
  // Weak, so this list keeps no font alive; the destructor uses it to reach fonts that have
  // already left `fonts`.
  std::vector<std::weak_ptr<Font>> made;  // every font handed out
  GlyphAtlas atlas{1024};

  // Runs its body once, on the first call that needs a face. Without fontconfig every lookup gives
  // nullopt, and the roles and fallbacks stay empty.
  void resolve() {
    if (resolved) return;
    resolved = true;
    fc_ready = FcInit();
    if (!fc_ready) log::warning("[gfx] fontconfig unavailable; fonts come from overrides only");
    auto fam = [&](const char* f, const char* st) { return fc_ready ? find_family(f, st) : std::nullopt; };
    std::optional<FaceSpec> wqy = fam("WenQuanYi Micro Hei", nullptr);
    std::optional<FaceSpec> any = fc_ready ? find_any_cjk() : std::nullopt;
    // Takes the family's own face, else `wqy`, else `any`; the result is empty only when all three
    // are.
    auto pick = [&](std::optional<FaceSpec> a, bool bold) {
      if (!a) a = wqy;
      if (!a) a = any;
      if (a && bold) a->embolden = false;
      return a;
    };
    // Bold roles use the bold file when installed, else the regular face
    // made bold by FreeType.
    auto bold_or = [&](const char* family) {
      auto b = fam(family, "Bold");
      if (b) return b;
      auto r = fam(family, "Regular");
      if (!r) r = fam(family, nullptr);
      // `r` is a copy, so the embolden flag set next does not reach `wqy` or `any`, which are
      // pushed unflagged into the fallbacks below.
      if (!r) r = wqy ? wqy : any;
      if (r) r->embolden = true;
      return r;
    };
    auto regular = [&](const char* family) {
      auto r = fam(family, "Regular");
      if (!r) r = fam(family, nullptr);
      return pick(r, false);
    };
    roles[int(FontRole::SansRegular)] = regular("Noto Sans CJK SC");
    roles[int(FontRole::SansBold)] = bold_or("Noto Sans CJK SC");
    roles[int(FontRole::SerifRegular)] = regular("Noto Serif CJK SC");
    roles[int(FontRole::SerifBold)] = bold_or("Noto Serif CJK SC");
    auto kai = fam("AR PL UKai CN", nullptr);
    roles[int(FontRole::Kaiti)] = pick(kai, false);
    roles[int(FontRole::Brush)] = pick(kai, false);
    // The push order is the order in which get() appends these faces behind the role's own face.
    if (wqy) fallbacks.push_back(*wqy);
    if (any) fallbacks.push_back(*any);
    if (auto dj = fam("DejaVu Sans", "Book"))
      fallbacks.push_back(*dj);
    else if (auto dj2 = fam("DejaVu Sans", nullptr))
      fallbacks.push_back(*dj2);
    for (const auto& f : fallbacks) fallback_paths.push_back(f.path);
  }

  // Needs a live `ft`; both callers check it first. The returned face stays owned by `faces`, so
  // callers must not free it.
  FT_Face open(const FaceSpec& spec) {
    auto key = std::make_pair(spec.path, spec.index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, spec.path.c_str(), spec.index, &face) != 0) face = nullptr;
    // A failure is stored too, so a bad file is tried and logged once, not for each new font size.
    faces[key] = face;
    if (!face) log::warning("[gfx] font face not opened: " + spec.path);
    return face;
  }
};

// When FreeType fails to start, `ft` stays null: get() then builds fonts with an empty chain and
// set_override() refuses every file.
FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->ft) != 0) {
    impl_->ft = nullptr;
    log::error("[gfx] FreeType init failed");
  }
}

FontLibrary::~FontLibrary() {
  // Fonts still held elsewhere must not touch their sizes after the faces
  // (which own them) are gone.
  for (auto& w : impl_->made)
    if (auto f = w.lock())
      for (auto& u : f->impl_->chain) u.size = nullptr;
  // Fonts that only the cache still holds die here, while their faces exist. Faces go next and the
  // library last, since FT_Done_Face needs a live library.
  impl_->fonts.clear();
  for (auto& [k, f] : impl_->faces)
    if (f) FT_Done_Face(f);
  if (impl_->ft) FT_Done_FreeType(impl_->ft);
}

FontLibrary& FontLibrary::shared() {
  static FontLibrary lib;
  return lib;
}

FontRef FontLibrary::get(FontRole role, int pixel_size, bool darken_stems) {
  auto& m = *impl_;
  m.resolve();
  // Clamped before the key is built, so requests for 2 and 4 share one font. It also keeps the
  // size positive, so the sign is free to mark darkening: 24 gives 24 plain and -24 darkened.
  pixel_size = std::clamp(pixel_size, 4, 512);
  // Darkened fonts take the sizes' negative half of the key.
  auto key = std::make_pair(int(role), darken_stems ? -pixel_size : pixel_size);
  auto it = m.fonts.find(key);
  if (it != m.fonts.end()) return it->second;
  auto impl = std::make_unique<Font::Impl>();
  if (m.ft) {
    std::optional<FaceSpec> primary = m.overrides[int(role)] ? m.overrides[int(role)] : m.roles[int(role)];
    std::vector<FaceSpec> specs;
    if (primary) specs.push_back(*primary);
    for (const auto& f : m.fallbacks) specs.push_back(f);
    for (size_t i = 0; i < specs.size(); ++i) {
      FT_Face face = m.open(specs[i]);
      // A file that does not open is left out, so the chain can be shorter than `specs`, or empty.
      if (!face) continue;
      Font::Impl::Use use;
      use.face = face;
      use.path = specs[i].path;
      // A bold role keeps fallback glyphs bold too.
      use.embolden = specs[i].embolden || (i > 0 && is_bold_role(role));
      impl->chain.push_back(use);
    }
  }
  // The result is not checked: a font without a usable face is still returned and draws boxes.
  impl->init(pixel_size);
  impl->darken_stems = darken_stems;
  // The constructor is private and open to this class as a friend, so std::make_shared could not
  // call it.
  FontRef font(new Font(*this, role, pixel_size, std::move(impl)));
  m.fonts[key] = font;
  m.made.push_back(font);
  return font;
}

// Every refusal returns before `overrides` or `fonts` changes, so the old choice stays in force.
bool FontLibrary::set_override(FontRole role, std::string_view path) {
  auto& m = *impl_;
  m.resolve();
  if (path.empty()) {
    m.overrides[int(role)].reset();
  } else {
    auto full = resolve_asset_path(path);
    if (!full || !files::exists(*full) || files::is_dir(*full)) return false;
    FaceSpec spec{*full, 0, false};
    // Opening the face now proves that FreeType can read the file, and leaves it cached for the
    // next get().
    if (!m.ft || !m.open(spec)) return false;
    m.overrides[int(role)] = spec;
  }
  // Later get() calls build fresh fonts for this role.
  for (auto it = m.fonts.begin(); it != m.fonts.end();)
    it = it->first.first == int(role) ? m.fonts.erase(it) : std::next(it);
  return true;
}

std::string FontLibrary::role_path(FontRole role) {
  impl_->resolve();
  const auto& o = impl_->overrides[int(role)];
  if (o) return o->path;
  const auto& r = impl_->roles[int(role)];
  return r ? r->path : std::string();
}

const std::vector<std::string>& FontLibrary::fallback_paths() {
  impl_->resolve();
  return impl_->fallback_paths;
}

bool FontLibrary::has_cjk_face() {
  impl_->resolve();
  // Looks at the faces found through fontconfig; an override does not count.
  for (int r = 0; r < 6; ++r)
    if (impl_->roles[r]) return true;
  return false;
}

GlyphAtlas& FontLibrary::atlas() { return impl_->atlas; }
void* FontLibrary::ft_library() { return impl_->ft; }

}  // namespace tv::gfx
