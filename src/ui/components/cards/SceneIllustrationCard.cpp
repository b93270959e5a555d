/*
 * Layers a picture, passers-by, ink washes, texts and a seal into one tappable card whose height
 * follows the picture's shape. The constructor builds the layers and applies an empty row; each
 * later apply_view refills them, stores the row in data_ and ends in place_passersby, which reads
 * it from there. _resized uses the stored picture size and row to fit the height and place the
 * people again at a new width. A press and a release close together emit clicked.
 */
#include "ui/components/cards/SceneIllustrationCard.h"

// Sections: sizes · building · applying · passers-by ·
// tap.

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/tokens/UIStyle.h"

#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInScenes.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

// Reads a pair from [x, y] or {"x": .., "y": ..}. The default replaces the whole pair, not one
// axis: [5] or ["5", 6] gives def, and array elements past the second are ignored.
Vec2 vec_of(const Value& v, Vec2 def) {
  if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
    return {float(v[0].get<double>()), float(v[1].get<double>())};
  if (v.is_object() && has(v, "x") && has(v, "y"))
    return {float(get_float(v, "x")), float(get_float(v, "y"))};
  return def;
}

// Both axes must be above zero, so an area with a width but no height yet counts as not laid out.
bool positive(Vec2 s) { return s.x > 0 && s.y > 0; }

// The washes' depths: the title's line at the top, the caption and the player's row at the foot.
constexpr float TOP_VEIL = 72;
constexpr float FOOT_VEIL = 164;

}  // namespace

// ============================================================================
// Sizes
// ============================================================================

float SceneIllustrationCard::height_for(Vec2 picture, float card_width) {
  // Scales the picture to the card's width and limits the result to 200..420. A 1600 by 900
  // picture on a 640 wide card gives 360; on a 1000 wide card it would be 562.5 and is held at
  // 420. This test also guards the division below.
  if (picture.x <= 0) return DEFAULT_HEIGHT;
  const float width = card_width > 0 ? card_width : FALLBACK_WIDTH;
  return std::clamp(width * picture.y / picture.x, 200.f, 420.f);
}

Vec2 SceneIllustrationCard::passerby_centre(Vec2 point, Vec2 area) {
  // The point is a fraction of the area only when both axes lie in 0..1. {0.5, 0.5} in a 600 by
  // 300 area gives {300, 150}, while {0.5, 40} is taken as pixels on both axes.
  const bool fraction = point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1;
  return fraction ? Vec2{point.x * area.x, point.y * area.y} : point;
}

std::unique_ptr<SceneIllustrationCard> SceneIllustrationCard::instantiate() {
  auto& registry = gfx::LayoutRegistry::shared();
  // The factory is registered on first use only, so a layout already registered under this path is
  // kept and used.
  if (!registry.has(LAYOUT_PATH))
    registry.add(LAYOUT_PATH, [] { return std::make_unique<SceneIllustrationCard>(); });
  std::unique_ptr<gfx::Control> made = registry.instantiate(LAYOUT_PATH);
  // Ownership moves to the typed pointer only after the cast succeeds. If the registry yields
  // nothing or another kind of control, made keeps what it holds and frees it, and the caller
  // still gets a plain card.
  if (auto* card = dynamic_cast<SceneIllustrationCard*>(made.get())) {
    made.release();
    return std::unique_ptr<SceneIllustrationCard>(card);
  }
  return std::make_unique<SceneIllustrationCard>();
}

// ============================================================================
// Building
// ============================================================================

SceneIllustrationCard::SceneIllustrationCard() : KitWidget("SceneIllustrationCard") {
  // The card takes the pointer itself for _gui_input; layers set to Ignore leave the press to it.
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_clip_contents(true);
  set_custom_minimum_size({0, DEFAULT_HEIGHT});
  // Drawn where the picture is missing: the kit paints the scene the card's words speak of.
  band_ = add_child(std::make_unique<StandInPicture>("story_scene", Value::object(), "SceneBand"));
  band_->set_full_rect();
  image_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "ImageRect"));
  image_->set_full_rect();
  image_->set_expand(true);
  image_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  image_->set_mouse_filter(gfx::MouseFilter::Ignore);

  passerby_ = add_child(std::make_unique<gfx::Control>("PasserbyContainer"));
  passerby_->set_full_rect();
  passerby_->set_mouse_filter(gfx::MouseFilter::Ignore);
  passerby_->hide();

  // Ink washes over the picture's top and foot, so the white words read on a bright sky or ground.
  for (const bool top : {true, false}) {
    auto* veil =
        add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_SCENE_VEIL, top ? "TopVeil" : "FootVeil"));
    veil->set_anchor(gfx::Side::Left, 0);
    veil->set_anchor(gfx::Side::Right, 1);
    // Top and bottom share one anchor, so the offsets alone set the wash's depth: 0 to 72 from the
    // upper edge, or 164 up from the lower edge. The depth stays the same when the card's height
    // changes.
    veil->set_anchor(gfx::Side::Top, top ? 0.f : 1.f);
    veil->set_anchor(gfx::Side::Bottom, top ? 0.f : 1.f);
    veil->set_offset(gfx::Side::Top, top ? 0.f : -FOOT_VEIL);
    veil->set_offset(gfx::Side::Bottom, top ? TOP_VEIL : 0.f);
    veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  tag_ = KitText::add(this, TextRole::Tag, "", "TagLabel")
             ->sized(26)
             ->tinted({1, 1, 1, 1})
             ->shadowed({0, 0, 0, 0.65f});
  tag_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  tag_->set_position({18, 16});
  title_ = KitText::add(this, TextRole::Tag, "", "TitleLabel")
               ->sized(36)
               ->tinted({1, 1, 1, 1})
               ->shadowed({0, 0, 0, 0.65f});
  title_->set_anchor(gfx::Side::Right, 1);
  // Starts right of the vertical tag's column and ends 96 short of the right edge, clear of the
  // seal, whose box begins at 84. Longer titles are cut with an ellipsis.
  title_->set_offset(gfx::Side::Left, 64);
  title_->set_offset(gfx::Side::Top, 16);
  title_->set_offset(gfx::Side::Right, -96);
  title_->set_clip_text(true);
  title_->set_ellipsis(true);
  // The lower band: the caption over the picture, then the player and the passers-by's caption.
  auto* lower = add_child(std::make_unique<gfx::MarginContainer>("LowerMargin"));
  // Kept as a member because apply_view changes the left margin depending on whether there is a
  // tag.
  lower_ = lower;
  lower->set_full_rect();
  lower->set_margin_all(16);
  lower->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* lower_column = lower->add_child(std::make_unique<gfx::VBoxContainer>("LowerColumn"));
  // Packs the column at its lower end, so the caption and the player's row stay at the card's foot
  // however tall the picture makes it.
  lower_column->set_alignment(gfx::BoxAlignment::End);
  lower_column->set_separation(8);
  lower_column->set_mouse_filter(gfx::MouseFilter::Ignore);
  overlay_ = KitText::add(lower_column, TextRole::Tag, "", "OverlayLabel")
                 ->tinted({1, 1, 1, 1})
                 ->shadowed({0, 0, 0, 0.65f});
  overlay_->set_h_align(gfx::HAlign::Right);
  overlay_->set_clip_text(true);
  overlay_->set_ellipsis(true);
  auto* player_row = lower_column->add_child(std::make_unique<gfx::HBoxContainer>("PlayerRow"));
  player_row->set_separation(12);
  player_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  portrait_ = player_row->add_child(std::make_unique<gfx::TextureRect>(nullptr, "PlayerPortrait"));
  portrait_->set_expand(true);
  portrait_->set_custom_minimum_size({72, 72});
  portrait_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  portrait_->set_mouse_filter(gfx::MouseFilter::Ignore);
  portrait_bust_ = player_row->add_child(std::make_unique<StandInIcon>("", "PlayerPortraitBust"));
  portrait_bust_->set_custom_minimum_size({72, 72});
  portrait_bust_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* player_texts = player_row->add_child(std::make_unique<gfx::VBoxContainer>("PlayerTexts"));
  player_texts->set_separation(0);
  player_texts->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  player_texts->set_mouse_filter(gfx::MouseFilter::Ignore);
  player_title_ = KitText::add(player_texts, TextRole::Tag, "", "PlayerTitle")
                      ->tinted({1, 1, 1, 1})
                      ->shadowed({0, 0, 0, 0.65f});
  player_subtitle_ = KitText::add(player_texts, TextRole::Tag, "", "PlayerSubtitle")
                         ->sized(22)
                         ->tinted({1, 1, 1, 1})
                         ->shadowed({0, 0, 0, 0.65f});
  player_subtitle_->set_font_role(UIStyle::serif_regular_font());
  passerby_label_ = KitText::add(player_row, TextRole::Tag, "", "PasserbyLabel")
                        ->sized(22)
                        ->tinted({1, 1, 1, 1})
                        ->shadowed({0, 0, 0, 0.65f});
  // Takes the width left over in the player's row, so the right-aligned caption ends at the row's
  // right edge.
  passerby_label_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  passerby_label_->set_v_size_flags(gfx::SIZE_SHRINK_END);
  passerby_label_->set_h_align(gfx::HAlign::Right);
  passerby_label_->set_clip_text(true);
  passerby_label_->set_ellipsis(true);
  passerby_label_->hide();

  seal_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "SealTexture"));
  seal_->set_expand(true);
  seal_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  seal_->set_mouse_filter(gfx::MouseFilter::Ignore);
  seal_->set_anchor(gfx::Side::Left, 1);
  seal_->set_anchor(gfx::Side::Right, 1);
  // Measured from the right edge, this is a 68 by 68 box (84 - 16 across, 82 - 14 down). The drawn
  // seal below gets 60 by 60.
  seal_->set_offset(gfx::Side::Left, -84);
  seal_->set_offset(gfx::Side::Top, 14);
  seal_->set_offset(gfx::Side::Right, -16);
  seal_->set_offset(gfx::Side::Bottom, 82);
  // Without the packaged seal, the drawn family seal in its place.
  seal_glyph_ =
      add_child(std::make_unique<StandInIcon>(StandInIcons::key("thing", "family_seal"), "SealDrawing"));
  seal_glyph_->set_mouse_filter(gfx::MouseFilter::Ignore);
  seal_glyph_->set_anchor(gfx::Side::Left, 1);
  seal_glyph_->set_anchor(gfx::Side::Right, 1);
  seal_glyph_->set_offset(gfx::Side::Left, -80);
  seal_glyph_->set_offset(gfx::Side::Top, 16);
  seal_glyph_->set_offset(gfx::Side::Right, -20);
  seal_glyph_->set_offset(gfx::Side::Bottom, 76);

  // Comes last because apply_view uses nearly every pointer set above. Within a constructor the
  // call reaches this class's own version, not an override in a subclass.
  apply_view(Value::object());
}

// ============================================================================
// Applying
// ============================================================================

void SceneIllustrationCard::apply_view(const Value& data) {
  std::string path = get_string(data, "image");
  // The row's picture is tried first, then the default one; the drawn band shows only when neither
  // loads.
  gfx::TextureRef picture = path.empty() ? nullptr : UIStyle::load_texture(path);
  if (!picture) picture = UIStyle::load_texture(DEFAULT_IMAGE);
  image_->set_texture(picture);
  image_->set_visible(picture != nullptr);
  band_->set_visible(picture == nullptr);
  // The title, the caption and the file's path are joined into one text, from which the scene's
  // place and time are picked.
  const std::string words = get_string(data, "title") + " " + get_string(data, "overlay_text") + " " + path;
  band_->set_scene("story_scene",
                   Value{{"place", StandInScenes::place_of(words)}, {"time", StandInScenes::time_of(words)}});
  if (picture && picture->width() > 0) {
    // Before the first layout the width is still 0, so the height is worked out from
    // FALLBACK_WIDTH; _resized corrects it once the real width is known.
    const float width = size().x > 0 ? size().x : FALLBACK_WIDTH;
    picture_size_ = picture->size();
    const float height = height_for(picture_size_, width);
    card_size_ = {width, height};
    set_custom_minimum_size({custom_minimum_size().x, height});
  } else {
    // A zero size makes _resized leave the height alone, since there are no proportions to follow.
    picture_size_ = {};
  }

  // A tag runs down the card's left edge, one character a line.
  const std::string tag = get_string(data, "vertical_tag");
  // Split by code points rather than bytes, as one Chinese character takes several bytes in UTF-8.
  // "春耕" becomes "春", a line break and "耕", with no break after the last.
  std::u32string chars = utf8_decode(tag);
  std::string vertical;
  for (size_t i = 0; i < chars.size(); ++i) vertical += (i ? "\n" : "") + utf8_encode(chars[i]);
  // Must be set before the wash is measured below, as that reads the label's height. A tag 130
  // tall takes the wash to 16 + 130 + 12 = 158; one of 44 or less keeps it at 72.
  tag_->set_text(vertical);
  // The top wash reaches down the tag's column as far as the tag runs.
  if (auto* veil = get_node_as<gfx::Control>("TopVeil"))
    veil->set_offset(gfx::Side::Bottom, std::max(TOP_VEIL, 16 + tag_->get_combined_minimum_size().y + 12));
  // The tag's column is the tag's own: the player's disc and name start where the title does.
  lower_->set_margin(gfx::Side::Left, tag.empty() ? 16 : 64);
  title_->set_text(get_string(data, "title"));
  const std::string overlay = get_string(data, "overlay_text");
  overlay_->set_text(overlay);
  overlay_->set_visible(!overlay.empty());

  const std::string portrait_path = get_string(data, "player_portrait");
  gfx::TextureRef portrait = portrait_path.empty() ? nullptr : UIStyle::load_texture(portrait_path);
  portrait_->set_texture(portrait);
  portrait_->set_visible(portrait != nullptr);
  const std::string player_title = get_string(data, "player_title");
  // Without the portrait the person named by its file is drawn as a bust, in a round frame.
  const bool drawn = portrait == nullptr && !portrait_path.empty();
  // The file may map to a key that isn't a person. Only keys starting with "portrait/" are kept;
  // otherwise the key is made from the player's title, or from "player" when that is empty.
  std::string bust = StandInIcons::key_for_picture(portrait_path);
  if (bust.rfind("portrait/", 0) != 0)
    bust = StandInIcons::portrait_key(player_title.empty() ? "player" : player_title);
  portrait_bust_->set_key(drawn ? bust : std::string(), Value{{"round", true}});
  portrait_bust_->set_visible(drawn);
  player_title_->set_text(player_title);
  player_subtitle_->set_text(get_string(data, "player_subtitle"));

  gfx::TextureRef seal = UIStyle::load_texture(SEAL_IMAGE);
  seal_->set_texture(seal);
  seal_->set_visible(seal != nullptr);
  seal_glyph_->set_visible(seal == nullptr);

  // Stored before the call below, because place_passersby takes its entries from data_, as does a
  // later _resized.
  data_ = data;
  place_passersby();
}

// ============================================================================
// Passers-by
// ============================================================================

void SceneIllustrationCard::place_passersby() {
  // The avatars are rebuilt from nothing each time, so calling this again after a resize doesn't
  // add them twice.
  for (tv::Node* n : passerby_->get_children()) passerby_->remove_child(n);
  const Value& entries = array_ref(data_, "passerby_avatars");
  if (entries.empty()) {
    passerby_->hide();
    passerby_label_->hide();
    return;
  }
  // Tries ever rougher sizes until one is usable: the container, the card, the last computed card
  // size, the picture's shape at FALLBACK_WIDTH, and at last the default box. Fractional positions
  // need a real area; with a zero one they would all land in the corner.
  Vec2 area = passerby_->size();
  if (!positive(area)) area = size();
  if (!positive(area)) area = card_size_;
  if (!positive(area) && picture_size_.x > 0)
    area = {FALLBACK_WIDTH, FALLBACK_WIDTH * picture_size_.y / picture_size_.x};
  if (!positive(area)) area = {FALLBACK_WIDTH, DEFAULT_HEIGHT};

  int placed = 0;
  for (const Value& entry : entries) {
    if (placed >= MAX_PASSERBY_AVATARS) break;
    // An entry that isn't an object is passed over without using up one of the allowed places.
    if (!entry.is_object()) continue;
    const Vec2 s = vec_of(value_ref(entry, "size"), PASSERBY_AVATAR_SIZE);
    // An entry without a usable position stands at 85% of the width and 70% of the height.
    const Vec2 centre = passerby_centre(vec_of(value_ref(entry, "position"), {0.85f, 0.7f}), area);
    const std::string path = get_string(entry, "portrait");
    gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path);
    gfx::Control* avatar = nullptr;
    if (tex) {
      auto* rect = passerby_->add_child(std::make_unique<gfx::TextureRect>(tex, "PasserbyAvatar"));
      rect->set_expand(true);
      rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
      avatar = rect;
    } else {
      // Someone we have no portrait of: the person its file names, else a stranger of their own look.
      std::string bust = StandInIcons::key_for_picture(path);
      // The index is part of the made-up key, so two entries with the same path still get
      // different keys, and an entry keeps its key when the same row is placed again.
      if (bust.rfind("portrait/", 0) != 0)
        bust = StandInIcons::portrait_key("passerby_" + std::to_string(placed) + path);
      auto* drawn = passerby_->add_child(std::make_unique<StandInIcon>("", "PasserbyAvatar"));
      drawn->set_key(bust, Value{{"round", true}});
      avatar = drawn;
    }
    avatar->set_mouse_filter(gfx::MouseFilter::Ignore);
    avatar->set_custom_minimum_size(s);
    // The position names the avatar's middle, while set_position takes its top left corner: centre
    // {300, 150} with size 60 by 60 gives {270, 120}.
    avatar->set_position(centre - s * 0.5f);
    avatar->set_size(s);
    ++placed;
  }
  passerby_->show();
  const std::string label = get_string(data_, "passerby_label");
  passerby_label_->set_text(label);
  passerby_label_->set_visible(!label.empty());
}

void SceneIllustrationCard::_resized() {
  if (picture_size_.x > 0 && size().x > 0) {
    // The height depends only on the width, and the minimum width is left as it was, so a further
    // pass at the same width gives the same height and the layout settles.
    card_size_ = {size().x, height_for(picture_size_, size().x)};
    set_custom_minimum_size({custom_minimum_size().x, card_size_.y});
  }
  // Put off until the resize is over, so children aren't removed and added in the middle of it and
  // the container can have its new size. It is needed because fractional positions depend on that
  // size.
  if (!array_ref(data_, "passerby_avatars").empty()) call_deferred([this] { place_passersby(); });
}

// ============================================================================
// Tap
// ============================================================================

void SceneIllustrationCard::_gui_input(const gfx::InputEvent& e) {
  // Only notes where the press began; whether it is a tap is decided at the release. A release
  // with no press noted here is left unaccepted.
  if (e.is_pointer_press()) {
    press_pending_ = true;
    press_at_ = e.position;
    accept_event();
  } else if (e.is_pointer_release() && press_pending_) {
    // Cleared before the distance test, so a drag ends the press too and a later stray release
    // can't count as a tap.
    press_pending_ = false;
    accept_event();
    // Distance is taken straight from press to release, so a pointer that wanders off and comes
    // back within the threshold still taps.
    if ((e.position - press_at_).length() > gfx::kDragThreshold) return;
    if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("click");
    // Emitted last, after the sound, so this method touches nothing of the card once listeners
    // have run. A missing audio manager silences the tap but doesn't stop it.
    clicked.emit();
  }
}

}  // namespace tv::ui
