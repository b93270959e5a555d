#pragma once
// UIStyle: the parchment-and-ink vocabulary every screen draws with. A static
// class without state: colours, sizes, font sizes, fonts and durations by
// name, the style boxes of panels, cards, tabs and buttons, and the two layout
// rules that follow the real viewport (safe-area margins, centred popups).
//
// Invariants:
//  - Every builder returns a new box the caller owns and may change; two calls
//    share nothing but the textures the boxes point to (loaded once per path).
//  - No builder fails: unknown kinds, states and keys take the table defaults,
//    and a missing image gives a flat box in the palette, never an empty one.
//  - Images load only from the packaged root (no absolute path, no "..").
//  - Content margins are given to the engine in its Side order (left, top,
//    right, bottom).
//
// Sections: palette · sizes, fonts and durations · colour arithmetic · flat
// boxes · texture boxes · fonts · layout rules · images.

#include <string>
#include <string_view>

#include "engine/gfx/Font.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {
class Control;
class MarginContainer;
}  // namespace tv::gfx

namespace tv::ui {

using gfx::Color;

/// Safe-area margins of a page, whole pixels.
struct SafeAreaMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaMargins&) const = default;
};

class UIStyle {
 public:
  UIStyle() = delete;

  // --- palette -----------------------------------------------------------------
  static constexpr Color COLOR_BG_PAPER = Color::hex(0xD4BE8F);
  static constexpr Color COLOR_CARD_PAPER = Color::hex(0xE6C994);
  static constexpr Color COLOR_CARD_PAPER_DARK = Color::hex(0xCFAF78);
  static constexpr Color COLOR_CRACKED_EARTH = Color::hex(0x8C6F4F);
  static constexpr Color COLOR_MUD_WALL = Color::hex(0x553A28);
  static constexpr Color COLOR_OLD_WOOD = Color::hex(0x3E2A1F);
  static constexpr Color COLOR_INK = Color::hex(0x1A140F);
  static constexpr Color COLOR_FAMINE_RED = Color::hex(0x8E211C);
  static constexpr Color COLOR_STAMP_RED = Color::hex(0xC83A2E);
  static constexpr Color COLOR_GRAIN_GOLD = Color::hex(0xD4AF37);
  static constexpr Color COLOR_LIFE_GREEN = Color::hex(0x35572C);
  static constexpr Color COLOR_DISABLED = Color::hex(0x52473A);
  static constexpr Color COLOR_SHADOW{0.08f, 0.05f, 0.03f, 0.35f};
  static constexpr Color COLOR_BUILD_TAB_ACTIVE = Color::hex(0x7A2F21);
  static constexpr Color COLOR_BUILD_TAB_INACTIVE = Color::hex(0x2F2924);
  static constexpr Color COLOR_BUILD_ACTION_GREEN = Color::hex(0x4B6438);
  static constexpr Color COLOR_BUILD_ACTION_DARK = Color::hex(0x2F2924);
  static constexpr Color COLOR_BUILD_ACTION_RED = Color::hex(0x7A2F21);
  static constexpr Color COLOR_BUILD_ACTION_GOLD = Color::hex(0x4B321F);
  static constexpr Color COLOR_FRAME_DARK = Color::hex(0x211912);
  static constexpr Color COLOR_FRAME_DARK_2 = Color::hex(0x2F2924);
  static constexpr Color COLOR_STATUS_WARNING = Color::hex(0x66480B);
  static constexpr Color COLOR_STATUS_LOCKED = Color::hex(0x524B3B);
  static constexpr Color COLOR_STORY_BG = Color::hex(0x0B0906);
  static constexpr Color COLOR_STORY_PANEL{0.08f, 0.065f, 0.045f, 0.82f};
  static constexpr Color COLOR_STORY_PANEL_SOFT{0.08f, 0.065f, 0.045f, 0.48f};
  static constexpr Color COLOR_STORY_BORDER = Color::hex(0x7C6847);
  static constexpr Color COLOR_STORY_GOLD = Color::hex(0xD6B878);
  static constexpr Color COLOR_STORY_TEXT = Color::hex(0xE0CA9B);
  static constexpr Color COLOR_STORY_MUTED = Color::hex(0x9D8761);
  static constexpr Color COLOR_FARM_PROGRESS_TRACK = Color::hex(0x453322);
  static constexpr Color COLOR_FARM_PROGRESS_WATER = Color::hex(0x7699A3);
  static constexpr Color COLOR_FARM_PROGRESS_ASH = Color::hex(0x8C6F4F);
  static constexpr Color COLOR_FARM_ACTION_PANEL{0.1f, 0.07f, 0.04f, 0.9f};

  // --- plain colours, scrims and shades every page shares ------------------------------
  /// White words, and the modulate that leaves a control or a picture as drawn (no tint).
  static constexpr Color COLOR_WHITE{1, 1, 1, 1};
  static constexpr Color COLOR_NO_TINT = COLOR_WHITE;
  /// No tint, faded out: where a control's fade in starts and its fade out ends.
  static constexpr Color COLOR_FADED = COLOR_NO_TINT.with_alpha(0);
  /// Nothing at all: a box with no fill, a veil or a mask before it darkens.
  static constexpr Color COLOR_CLEAR{0, 0, 0, 0};
  /// A black page (behind a video, before the story's first words).
  static constexpr Color COLOR_BLACK{0, 0, 0, 1};
  /// The black scrims behind a popup: the page shows through at 28 %, at 22 % deep, at 45 % soft.
  static constexpr Color COLOR_SCRIM = COLOR_BLACK.with_alpha(0.72f);
  static constexpr Color COLOR_SCRIM_DEEP = COLOR_BLACK.with_alpha(0.78f);
  static constexpr Color COLOR_SCRIM_SOFT = COLOR_BLACK.with_alpha(0.55f);
  /// The brown scrims: the popups' own dim (PopupShell's), and the warmer one of the field's, the
  /// defence's and the tech tree's popups.
  static constexpr Color COLOR_POPUP_DIM{0.05f, 0.035f, 0.02f, 0.62f};
  static constexpr Color COLOR_SCRIM_WARM{0.05f, 0.03f, 0.02f, 0.72f};
  /// A light black shade over a picture, so the words on it read.
  static constexpr Color COLOR_PICTURE_SHADE = COLOR_BLACK.with_alpha(0.12f);

  // --- story, quest, ending and venture pages ----------------------------------------
  /// The ink wash behind white words laid over a picture (a scene card's tag, title and caption).
  static constexpr Color COLOR_SCENE_VEIL{0.08f, 0.065f, 0.045f, 0.62f};
  /// The story action popup's brown scrim.
  static constexpr Color COLOR_STORY_ACTION_SCRIM{0.12f, 0.08f, 0.05f, 0.74f};

  // --- market pages (the square, the grain market, the store, the orders, the pawn shop) ---
  static constexpr Color COLOR_MARKET_BG = Color::hex(0x1B140F);
  static constexpr Color COLOR_MARKET_BAR{0.09f, 0.07f, 0.05f, 0.92f};
  static constexpr Color COLOR_MARKET_PANEL = Color::hex(0x2A1F17);
  static constexpr Color COLOR_MARKET_LINE = Color::hex(0x6B4A2E);
  static constexpr Color COLOR_MARKET_GOLD = Color::hex(0xF5D188);
  static constexpr Color COLOR_MARKET_SALMON = Color::hex(0xE58972);
  static constexpr Color COLOR_MARKET_TEXT = Color::hex(0xE6D3AE);
  /// Quieter words on the dark wood, and on paper; both still read at 4.5:1.
  static constexpr Color COLOR_MARKET_MUTED = Color::hex(0xA8926E);
  static constexpr Color COLOR_MARKET_MUTED_ON_PAPER = Color::hex(0x5E4A33);
  /// Red words on paper (what a deal costs, a loss, a heading in red ink).
  static constexpr Color COLOR_MARKET_RED_ON_PAPER = Color::hex(0x8E211C);
  /// A gain and a loss written on paper (prices rise in red, fall in green).
  static constexpr Color COLOR_MARKET_GAIN = Color::hex(0x8E2E1E);
  static constexpr Color COLOR_MARKET_LOSS = Color::hex(0x355A2C);
  /// The same on the dark wood of a card or a board, light enough to read under a guide's tint.
  static constexpr Color COLOR_MARKET_RISE_ON_DARK = Color::hex(0xF7A08A);
  static constexpr Color COLOR_MARKET_FALL_ON_DARK = Color::hex(0x9CC585);
  static constexpr Color COLOR_MARKET_GO = Color::hex(0x4B6438);
  static constexpr Color COLOR_MARKET_GO_LINE = Color::hex(0x7C7A3A);
  static constexpr Color COLOR_MARKET_SELL = Color::hex(0x6B4328);
  static constexpr Color COLOR_MARKET_SELL_LINE = Color::hex(0xB07A55);
  /// A choice that costs the household (giving up an order): a deep seal red, never the way forward's green.
  static constexpr Color COLOR_MARKET_DANGER = Color::hex(0x8E2A20);
  static constexpr Color COLOR_MARKET_DANGER_LINE = Color::hex(0xC9503C);
  static constexpr Color COLOR_MARKET_OFF = Color::hex(0x5A5046);
  /// The white paper of a price chart and a contract card, and the red of a chosen tab on it.
  static constexpr Color COLOR_MARKET_CHART_PAPER = Color::hex(0xFFFDF0);
  static constexpr Color COLOR_MARKET_CHART_TAB = Color::hex(0xB5312F);
  /// The two price lines of a chart (wheat red, potato green) and its badge's green.
  static constexpr Color COLOR_MARKET_CHART_POTATO = Color::hex(0x5E7C52);
  static constexpr Color COLOR_MARKET_CHART_BADGE = Color::hex(0x3D6140);
  /// The forecast's curves, its labels' ink and its quieter words.
  static constexpr Color COLOR_MARKET_FORECAST_WHEAT = Color::hex(0xB7492B);
  static constexpr Color COLOR_MARKET_FORECAST_POTATO = Color::hex(0x46633A);
  static constexpr Color COLOR_MARKET_FORECAST_INK = Color::hex(0x201812);
  static constexpr Color COLOR_MARKET_FORECAST_MUTED = Color::hex(0x7A6448);
  /// The result toast's dark brown, and the near-black behind a confirmation card and an info popup.
  static constexpr Color COLOR_MARKET_TOAST{0.20f, 0.12f, 0.07f, 0.96f};
  static constexpr Color COLOR_MARKET_CARD_DIM{0.02f, 0.015f, 0.01f, 0.76f};
  static constexpr Color COLOR_MARKET_INFO_DIM{0.02f, 0.015f, 0.01f, 0.78f};
  /// A quantity slider's filled track and its locked words.
  static constexpr Color COLOR_MARKET_SLIDER_FILL = Color::hex(0x9A8A3C);
  static constexpr Color COLOR_MARKET_SLIDER_MUTED = Color::hex(0x8C7A5E);
  /// The faint black veil over a page's hero picture, and the warm glow an entry the route pointed at
  /// swells to.
  static constexpr Color COLOR_MARKET_HERO_VEIL = COLOR_BLACK.with_alpha(0.08f);
  static constexpr Color COLOR_MARKET_ENTRY_GLOW{1.22f, 1.13f, 0.88f, 1.f};

  // --- village build page: the dark workshop under the map ---
  /// The page behind its bands.
  static constexpr Color COLOR_BUILD_PAGE = Color::hex(0x17120E);
  /// The header and resource bands, over a bronze line.
  static constexpr Color COLOR_BUILD_PAGE_BAND{0.07f, 0.05f, 0.035f, 0.96f};
  static constexpr Color COLOR_BUILD_PAGE_BAND_LINE{0.55f, 0.4f, 0.22f, 0.8f};
  /// The ready build button's rim and glow.
  static constexpr Color COLOR_BUILD_PAGE_PILL_LINE = Color::hex(0xF2D88A);
  static constexpr Color COLOR_BUILD_PAGE_PILL_GLOW{0.95f, 0.72f, 0.3f, 0.45f};
  /// The workbench and its line.
  static constexpr Color COLOR_BUILD_PAGE_BENCH{0.1f, 0.075f, 0.05f, 0.97f};
  static constexpr Color COLOR_BUILD_PAGE_BENCH_LINE = Color::hex(0x8C6A3A);
  /// A worker slot at work, and an idle one.
  static constexpr Color COLOR_BUILD_PAGE_SLOT_BUSY{0.2f, 0.14f, 0.08f, 0.95f};
  static constexpr Color COLOR_BUILD_PAGE_SLOT_IDLE{0.12f, 0.09f, 0.06f, 0.9f};
  /// The level effects' two panels, and what the next level adds.
  static constexpr Color COLOR_BUILD_PAGE_EFFECT_PANEL{0.16f, 0.12f, 0.08f, 0.9f};
  static constexpr Color COLOR_BUILD_PAGE_GAIN = Color::hex(0x8FBF6A);
  /// The acceptance popup's picture band: its ground, veil and title.
  static constexpr Color COLOR_BUILD_PAGE_HERO = Color::hex(0x6E4A2C);
  static constexpr Color COLOR_BUILD_PAGE_HERO_VEIL{0.18f, 0.1f, 0.04f, 0.22f};
  static constexpr Color COLOR_BUILD_PAGE_HERO_TITLE = Color::hex(0xF3DB93);
  /// The dim behind the build guide's pages.
  static constexpr Color COLOR_BUILD_PAGE_GUIDE_DIM = COLOR_BLACK.with_alpha(0.76f);
  /// A building's name plate on the map: its line, and the chosen one's glow.
  static constexpr Color COLOR_BUILD_PAGE_PLATE{0.09f, 0.065f, 0.045f, 0.9f};
  static constexpr Color COLOR_BUILD_PAGE_PLATE_LINE{0.45f, 0.33f, 0.22f, 0.7f};
  static constexpr Color COLOR_BUILD_PAGE_PLATE_GLOW{0.95f, 0.7f, 0.3f, 0.35f};
  /// The track of the map's progress and stock bars.
  static constexpr Color COLOR_BUILD_PAGE_BAR_TRACK = Color::hex(0x3A2A1C);
  /// The ground past the map's south edge, in its southern earth.
  static constexpr Color COLOR_BUILD_PAGE_APRON = Color::hex(0xA68559);
  /// The map's info panel on the chosen building.
  static constexpr Color COLOR_BUILD_PAGE_INFO{0.08f, 0.06f, 0.04f, 0.92f};
  /// The material popup's summary: a pale paper on which the red of what is short still reads.
  static constexpr Color COLOR_BUILD_PAGE_SUMMARY = Color::hex(0xFFF1C9);
  /// A building at work on the map swells to this warm tint and back; one whose picture changed eases in
  /// from this faint look.
  static constexpr Color COLOR_BUILD_PAGE_WORK_PULSE{1.16f, 1.08f, 0.88f, 1};
  static constexpr Color COLOR_BUILD_PAGE_CHANGE_FROM = COLOR_NO_TINT.with_alpha(0.35f);

  // --- village overview, its map and popup, and the construction effect ---
  /// The overview's dark frame round its page: its line and its shadow.
  static constexpr Color COLOR_VILLAGE_FRAME = Color::hex(0x17120E);
  static constexpr Color COLOR_VILLAGE_FRAME_LINE = Color::hex(0x0B0907);
  static constexpr Color COLOR_VILLAGE_FRAME_SHADOW{0.04f, 0.025f, 0.015f, 0.55f};
  /// An occupation's pill and a risk's tile on the overview.
  static constexpr Color COLOR_VILLAGE_OCCUPATION_PILL = Color::hex(0xDCC089);
  static constexpr Color COLOR_VILLAGE_RISK_TILE = Color::hex(0xD7BA82);
  /// A place's name plate on the overview's map, the glow round a place under the finger (taken at the
  /// hover's or the press's strength), and the map's drag hint.
  static constexpr Color COLOR_VILLAGE_PLATE = Color::hex(0xFFF1C9);
  static constexpr Color COLOR_VILLAGE_PLACE_GLOW{0.84f, 0.64f, 0.25f, 1};
  static constexpr Color COLOR_VILLAGE_MAP_HINT = COLOR_WHITE;
  /// An occupation's chip in the village popup.
  static constexpr Color COLOR_VILLAGE_OCCUPATION_CHIP = Color::hex(0xF3E2B8);
  /// The village maps' drawn ground, in its painter's pigments: the earth (north, south), sand and scrub,
  /// cracks, the lanes (their edge, the ruts), the fields (a greener strip, sprouts, ridges), the rammed
  /// walls with their coping, the stakes, the trees' leaves, and the stones and grass tufts.
  static constexpr Color COLOR_VILLAGE_GROUND_EARTH_NORTH = Color::hex(0x8F7652);
  static constexpr Color COLOR_VILLAGE_GROUND_EARTH_SOUTH = Color::hex(0xA88759);
  static constexpr Color COLOR_VILLAGE_GROUND_SAND = Color::hex(0xC2A474);
  static constexpr Color COLOR_VILLAGE_GROUND_SCRUB = Color::hex(0x6E5A3C);
  static constexpr Color COLOR_VILLAGE_GROUND_CRACK = Color::hex(0x6A553A);
  static constexpr Color COLOR_VILLAGE_GROUND_LANE = Color::hex(0xCDB283);
  static constexpr Color COLOR_VILLAGE_GROUND_LANE_EDGE = Color::hex(0x6E573A);
  static constexpr Color COLOR_VILLAGE_GROUND_RUT = Color::hex(0xB59A6C);
  static constexpr Color COLOR_VILLAGE_GROUND_FIELD = Color::hex(0x7A6238);
  static constexpr Color COLOR_VILLAGE_GROUND_FIELD_GREEN = Color::hex(0x6E7A3A);
  static constexpr Color COLOR_VILLAGE_GROUND_SPROUT = Color::hex(0x5E7030);
  static constexpr Color COLOR_VILLAGE_GROUND_RIDGE = Color::hex(0x5E4A2A);
  static constexpr Color COLOR_VILLAGE_GROUND_RAMMED = Color::hex(0xB08A5E);
  static constexpr Color COLOR_VILLAGE_GROUND_COPING = Color::hex(0x5A4A3A);
  static constexpr Color COLOR_VILLAGE_GROUND_STAKE = Color::hex(0x5A3E2A);
  static constexpr Color COLOR_VILLAGE_GROUND_LEAVES = Color::hex(0x3E4A2C);
  static constexpr Color COLOR_VILLAGE_GROUND_STONES = Color::hex(0x8E8474);
  static constexpr Color COLOR_VILLAGE_GROUND_GRASS = Color::hex(0x7A7A44);
  /// The construction effect's sparks (a completion) and dust (a start).
  static constexpr Color COLOR_VILLAGE_FX_SPARK{1.0f, 0.86f, 0.45f, 0.95f};
  static constexpr Color COLOR_VILLAGE_FX_DUST{0.72f, 0.6f, 0.42f, 0.7f};
  /// The effect's ring round the building (its opacity moves).
  static constexpr Color COLOR_VILLAGE_FX_RING{1.0f, 0.78f, 0.34f, 1.0f};
  /// The village popup's warm shade over the page, and the deeper one behind its help; the glow of the
  /// recruit button a route asked to show.
  static constexpr Color COLOR_VILLAGE_POPUP_SHADE{0.16f, 0.09f, 0.04f, 0.48f};
  static constexpr Color COLOR_VILLAGE_HELP_SHADE = COLOR_VILLAGE_POPUP_SHADE.with_alpha(0.58f);
  static constexpr Color COLOR_VILLAGE_FOCUS_GLOW{1.28f, 1.18f, 0.92f, 1};

  // --- workshop page (its art is not packaged: dark wood boards in a gold frame) ---------
  static constexpr Color COLOR_WORKSHOP_BG = Color::hex(0x1F1610);
  static constexpr Color COLOR_WORKSHOP_BOARD = Color::hex(0x2B1E15);
  static constexpr Color COLOR_WORKSHOP_BOARD_LINE = Color::hex(0x6B4E2E);
  /// The frame of the weather chip, the hero and the cards.
  static constexpr Color COLOR_WORKSHOP_FRAME = Color::hex(0x8A6A3E);
  static constexpr Color COLOR_WORKSHOP_CHIP = Color::hex(0x3A2A1E);
  static constexpr Color COLOR_WORKSHOP_HERO = Color::hex(0x4A2E1C);
  /// The selected recipe's card.
  static constexpr Color COLOR_WORKSHOP_GOLD_CARD = Color::hex(0xE9CF8E);
  /// Words on the dark boards: the page's gold, and quieter captions.
  static constexpr Color COLOR_WORKSHOP_GOLD = Color::hex(0xE7C77A);
  static constexpr Color COLOR_WORKSHOP_DIM = Color::hex(0xB59D73);
  /// A craftsman's efficiency and a finished job, green on the dark wood.
  static constexpr Color COLOR_WORKSHOP_GREEN_ON_DARK = Color::hex(0x8FBF6A);
  /// The three craftsman cards' faces, and the blank card's face and line.
  static constexpr Color COLOR_WORKSHOP_CRAFTSMAN_1 = Color::hex(0x3A2818);
  static constexpr Color COLOR_WORKSHOP_CRAFTSMAN_2 = Color::hex(0x2F2A1C);
  static constexpr Color COLOR_WORKSHOP_CRAFTSMAN_3 = Color::hex(0x33231F);
  static constexpr Color COLOR_WORKSHOP_BLANK = Color::hex(0x241A12);
  static constexpr Color COLOR_WORKSHOP_BLANK_LINE = Color::hex(0x5A4430);
  static constexpr Color COLOR_WORKSHOP_TRACK = Color::hex(0x453322);
  /// The "精良" quality's blue.
  static constexpr Color COLOR_WORKSHOP_EXCELLENT = Color::hex(0x2E5E8C);
  /// A dimmed recipe icon, a lapsed queue slot's card, and the red flash of a material that is short.
  static constexpr Color COLOR_WORKSHOP_ICON_DIM{0.55f, 0.55f, 0.55f, 1.f};
  static constexpr Color COLOR_WORKSHOP_LAPSED_TINT{0.85f, 0.8f, 0.75f, 1.f};
  static constexpr Color COLOR_WORKSHOP_SHORT_FLASH{1.f, 0.5f, 0.4f, 1.f};

  // --- hunting page (its meadow is drawn; these lie over it) ------------------------------
  static constexpr Color COLOR_HUNTING_STATUS_BAR{0.08f, 0.06f, 0.04f, 0.6f};
  /// An animal's button, and the track under the page's bars.
  static constexpr Color COLOR_HUNTING_BUTTON{0.12f, 0.09f, 0.06f, 0.82f};
  static constexpr Color COLOR_HUNTING_TRACK{0.1f, 0.07f, 0.05f, 0.75f};
  static constexpr Color COLOR_HUNTING_HEALTH = Color::hex(0xB8432F);
  /// The warm glow of the dial and the retreat under a finger, the charge bar's stable window and a hit.
  static constexpr Color COLOR_HUNTING_GLOW{1.f, 0.75f, 0.3f, 0.16f};
  static constexpr Color COLOR_HUNTING_STABLE_ZONE{1.f, 0.86f, 0.45f, 0.45f};
  static constexpr Color COLOR_HUNTING_IMPACT{1.f, 0.8f, 0.4f, 0.2f};

  // --- tea house: a visitor's profession on the badge of their card ---
  static constexpr Color COLOR_TEA_FARMER = Color::hex(0x91A66C);
  static constexpr Color COLOR_TEA_HEALER = Color::hex(0x86A7A0);
  static constexpr Color COLOR_TEA_GUARD = Color::hex(0xB0806E);
  static constexpr Color COLOR_TEA_OTHER = Color::hex(0xB89A70);

  // --- wasteland map, its places and the place page ---
  /// The drawer's near-black wood under the chosen place's lines.
  static constexpr Color COLOR_MAP_DRAWER_FILL{0.13f, 0.1f, 0.07f, 1.f};
  /// The paper slip under a place's name, and the wash inside its drawn ring.
  static constexpr Color COLOR_MAP_NAME_SLIP{0.91f, 0.82f, 0.62f, 0.95f};
  static constexpr Color COLOR_MAP_RING_WASH{0.9f, 0.8f, 0.6f, 0.55f};
  /// The grey a place not yet reached is drawn in.
  static constexpr Color COLOR_MAP_LOCKED_TINT{0.6f, 0.6f, 0.6f, 0.7f};
  /// The dimmer behind the station's card.
  static constexpr Color COLOR_MAP_MODAL_DIM = COLOR_SCRIM_SOFT;
  /// The campfire's glow on the journey.
  static constexpr Color COLOR_MAP_CAMPFIRE{1.0f, 0.78f, 0.32f, 1};
  // --- people pages (role book, quest journal, formation, tea house, defence) ---
  /// The formation's three displayed rows: 前阵, 中阵, 后阵 (their slot numbers).
  static constexpr Color COLOR_FORMATION_FRONT = Color::hex(0x7A2F21);
  static constexpr Color COLOR_FORMATION_MIDDLE = Color::hex(0x4A5A3A);
  static constexpr Color COLOR_FORMATION_BACK = Color::hex(0x365934);
  /// The rows' titles stand on the page's paper, not on a slot's: the same hues a shade deeper,
  /// so the paler two still read at 4.5:1.
  static constexpr Color COLOR_FORMATION_MIDDLE_TITLE = Color::hex(0x3B482E);
  static constexpr Color COLOR_FORMATION_BACK_TITLE = Color::hex(0x2B4729);
  /// The formation page's dark wood: its action dock, its feedback strip, a member's name strip.
  static constexpr Color COLOR_FORMATION_DOCK{0.13f, 0.09f, 0.06f, 0.94f};
  static constexpr Color COLOR_FORMATION_FEEDBACK{0.16f, 0.11f, 0.07f, 0.92f};
  static constexpr Color COLOR_FORMATION_NAME_STRIP{0.1f, 0.07f, 0.05f, 0.8f};
  /// The role book's chips: what kind of chip it is, by its fill and its words.
  static constexpr Color COLOR_ROLE_CHIP_WITH_US{0.3f, 0.55f, 0.3f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_CAN_COME{0.35f, 0.52f, 0.35f, 0.85f};
  static constexpr Color COLOR_ROLE_CHIP_HAND{0.55f, 0.45f, 0.25f, 0.85f};
  static constexpr Color COLOR_ROLE_CHIP_UNMET{0.5f, 0.4f, 0.3f, 0.6f};
  static constexpr Color COLOR_ROLE_CHIP_UNMET_TEXT{0.85f, 0.78f, 0.65f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_WAITING{0.45f, 0.38f, 0.28f, 0.6f};
  static constexpr Color COLOR_ROLE_CHIP_WAITING_TEXT{0.8f, 0.72f, 0.6f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_DOUBT{0.6f, 0.42f, 0.22f, 0.8f};
  static constexpr Color COLOR_ROLE_CHIP_DOUBT_TEXT{1.0f, 0.92f, 0.78f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_HOSTILE{0.6f, 0.25f, 0.2f, 0.8f};
  static constexpr Color COLOR_ROLE_CHIP_HOSTILE_TEXT{1.0f, 0.9f, 0.85f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_WEAK{0.55f, 0.35f, 0.35f, 0.75f};
  static constexpr Color COLOR_ROLE_CHIP_WEAK_TEXT{1.0f, 0.88f, 0.82f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_STATUS{0.5f, 0.4f, 0.3f, 0.7f};
  static constexpr Color COLOR_ROLE_CHIP_STATUS_TEXT{0.9f, 0.82f, 0.7f, 1.0f};
  static constexpr Color COLOR_ROLE_CHIP_JOB{0.5f, 0.42f, 0.28f, 0.8f};
  static constexpr Color COLOR_ROLE_CHIP_OTHER{0.5f, 0.4f, 0.3f, 0.5f};
  /// Words on a dark or coloured fill, and a box with no fill (a ring, a frame).
  static constexpr Color COLOR_PEOPLE_WHITE = COLOR_WHITE;
  static constexpr Color COLOR_PEOPLE_CLEAR = COLOR_CLEAR;
  /// The dark cover behind a popup of these pages.
  static constexpr Color COLOR_PEOPLE_POPUP_DIM = COLOR_SCRIM_SOFT;
  /// The quest journal: its cover over the page, the active tab's words, a pressed red button's
  /// words, a turned-off arrow, and the done badge of a finished quest.
  static constexpr Color COLOR_QUEST_MASK{0.08f, 0.05f, 0.03f, 0.72f};
  static constexpr Color COLOR_QUEST_TAB_ACTIVE_TEXT = Color::hex(0xFFF1D4);
  static constexpr Color COLOR_QUEST_PRIMARY_PRESSED_TEXT = Color::hex(0xFFE7BC);
  static constexpr Color COLOR_QUEST_ARROW_DISABLED{0.24f, 0.16f, 0.12f, 0.62f};
  static constexpr Color COLOR_QUEST_DONE_MARK = Color::hex(0xF2E1B8);
  static constexpr Color COLOR_QUEST_DONE_BADGE = Color::hex(0x52623B);
  /// The defence page: its popups' covers, the slots' and works' paper, a locked work's tint, the
  /// banners' subtitle and flashes, and the gate at night drawn where no picture ships.
  static constexpr Color COLOR_DEFENCE_RESULT_DIM = COLOR_SCRIM_WARM.with_alpha(0.5f);
  static constexpr Color COLOR_DEFENCE_CHOICE_DIM = COLOR_SCRIM_WARM.with_alpha(0.55f);
  static constexpr Color COLOR_DEFENCE_SLOT_PAPER = Color::hex(0xE8D09F);
  static constexpr Color COLOR_DEFENCE_SLOT_HOVER = Color::hex(0xF1DCAD);
  static constexpr Color COLOR_DEFENCE_SLOT_PRESSED = Color::hex(0xD7B97E);
  static constexpr Color COLOR_DEFENCE_NODE_PAPER = Color::hex(0xE4C390);
  static constexpr Color COLOR_DEFENCE_LOCKED_TINT{0.4f, 0.4f, 0.4f, 0.8f};
  static constexpr Color COLOR_DEFENCE_BANNER_SUBTITLE = Color::hex(0xE8C89A);
  static constexpr Color COLOR_DEFENCE_HIT_FLASH{0.9f, 0.2f, 0.1f, 1.f};
  static constexpr Color COLOR_DEFENCE_DEFEAT_PULSE{0.6f, 0.05f, 0.05f, 1.f};
  static constexpr Color COLOR_DEFENCE_NIGHT_SKY = Color::hex(0x141019);
  static constexpr Color COLOR_DEFENCE_NIGHT_HAZE = Color::hex(0x3A2A2A);
  static constexpr Color COLOR_DEFENCE_MOON = Color::hex(0xE8D8A8);
  static constexpr Color COLOR_DEFENCE_TORCH{1.f, 0.6f, 0.2f, 0.9f};
  static constexpr Color COLOR_DEFENCE_RAIDER_FIRE{0.9f, 0.3f, 0.1f, 0.85f};

  // --- Small pages (the household ledger, the main menu and its save dialogs, the hunting ground,
  // the workshop) ---
  /// The ledger's state tags: plain (a holding's state, 已解锁, 已持有) and locked (未解锁); a right's
  /// effect line; the veils round the book and round its manager popup.
  static constexpr Color COLOR_LEDGER_TAG_PLAIN = Color::hex(0xB7BFA4);
  static constexpr Color COLOR_LEDGER_TAG_LOCKED = Color::hex(0xA9A39A);
  static constexpr Color COLOR_LEDGER_EFFECT = Color::hex(0x2F5A2A);
  static constexpr Color COLOR_LEDGER_VEIL = COLOR_SCRIM;
  static constexpr Color COLOR_LEDGER_POPUP_VEIL = COLOR_BLACK.with_alpha(0.62f);
  /// The menu's dusk over the burnt plain, drawn where its pictures are not packaged: the sky from
  /// its top down to its glow, the sun, the far and the near ridge.
  static constexpr Color COLOR_MENU_SKY_TOP = Color::hex(0x1B1510);
  static constexpr Color COLOR_MENU_SKY_GLOW = Color::hex(0x8A4A26);
  static constexpr Color COLOR_MENU_SUN = Color::hex(0xC8662E);
  static constexpr Color COLOR_MENU_RIDGE_FAR = Color::hex(0x4A2E1E);
  static constexpr Color COLOR_MENU_RIDGE_NEAR = Color::hex(0x2A1C14);
  /// White words on the save dialogs' red stamp.
  static constexpr Color COLOR_SAVE_STAMP_TEXT = COLOR_WHITE;
  /// The hunting ground's clear boxes (the hot zones over the drawn dial), and the health bar's
  /// warm flash at a hit and its rest.
  static constexpr Color COLOR_HUNTING_CLEAR = COLOR_CLEAR;
  static constexpr Color COLOR_HUNTING_HIT_FLASH{1.f, 0.7f, 0.4f, 1.f};
  static constexpr Color COLOR_HUNTING_HIT_REST = COLOR_NO_TINT;
  /// The workshop's craft button while it is shut: its face and its words greyed; open, untinted.
  static constexpr Color COLOR_WORKSHOP_CRAFT_SHUT{0.55f, 0.55f, 0.55f, 1.f};
  static constexpr Color COLOR_WORKSHOP_CRAFT_SHUT_TEXT{0.7f, 0.7f, 0.7f, 1.f};
  static constexpr Color COLOR_WORKSHOP_CRAFT_OPEN = COLOR_NO_TINT;

  // --- tech tree page (its frames are not packaged: dark boards in the stage's colour) ---
  static constexpr Color COLOR_TECH_GOLD = Color::hex(0xE7C77A);  ///< titles and figures on the dark page
  static constexpr Color COLOR_TECH_DIM = Color::hex(0xB59D73);   ///< muted lines on the dark page
  /// The links between techs: to one being researched, to one done, to one still shut.
  static constexpr Color COLOR_TECH_LINE_GOLD = Color::hex(0xDCA740);
  static constexpr Color COLOR_TECH_LINE_GREEN = Color::hex(0x638B47);
  static constexpr Color COLOR_TECH_LINE_GREY = Color::hex(0x746652);
  static constexpr Color COLOR_TECH_PAGE = Color::hex(0x17120D);
  static constexpr Color COLOR_TECH_HERO_FILL = Color::hex(0x3A2616);
  static constexpr Color COLOR_TECH_FRAME = Color::hex(0x8A6A3E);  ///< the hero's and the drawer's border
  static constexpr Color COLOR_TECH_PROGRESS_TRACK = Color::hex(0xC9B07E);
  static constexpr Color COLOR_TECH_CHIP_FILL = Color::hex(0x2B1E15);
  static constexpr Color COLOR_TECH_CHIP_BORDER = Color::hex(0x6B4E2E);
  static constexpr Color COLOR_TECH_TAB_ACTIVE = Color::hex(0x7A2F21);
  static constexpr Color COLOR_TECH_TAB = Color::hex(0x2F2924);
  static constexpr Color COLOR_TECH_EDGE = Color::hex(0x5E5140);  ///< a tab's or a shut node's border
  /// A node's name, its state's words, and its frame by stage.
  static constexpr Color COLOR_TECH_NODE_NAME = Color::hex(0xF1D6A1);
  static constexpr Color COLOR_TECH_NODE_SELECTED = Color::hex(0xFFE2A3);
  static constexpr Color COLOR_TECH_NODE_AVAILABLE = Color::hex(0x82BC67);
  static constexpr Color COLOR_TECH_NODE_RESEARCHING = Color::hex(0xE7B64D);
  static constexpr Color COLOR_TECH_NODE_MUTED = Color::hex(0xC8B692);
  static constexpr Color COLOR_TECH_NODE_FILL = Color::hex(0x2A2118);
  static constexpr Color COLOR_TECH_NODE_AVAILABLE_FILL = Color::hex(0x2C3320);
  static constexpr Color COLOR_TECH_NODE_RESEARCHING_FILL = Color::hex(0x3A2A14);
  static constexpr Color COLOR_TECH_NODE_COMPLETED_FILL = Color::hex(0x34472A);
  static constexpr Color COLOR_TECH_NODE_SELECTED_FILL = Color::hex(0x4A3418);
  static constexpr Color COLOR_TECH_NODE_DISC = Color::hex(0x5A4127);
  static constexpr Color COLOR_TECH_NODE_OUTLINE = Color::hex(0x1A120B);
  /// A node's icon while it is shut or cannot be paid for, and the warm glow a node swells to when its
  /// research starts; the drawer's glow after a command went through.
  static constexpr Color COLOR_TECH_NODE_ICON_DIM{0.72f, 0.68f, 0.59f, 0.88f};
  static constexpr Color COLOR_TECH_NODE_IGNITION{1.36f, 1.14f, 0.72f, 1.f};
  static constexpr Color COLOR_TECH_DRAWER_GLOW{1.18f, 1.08f, 0.78f, 1.f};
  /// The help popup's brown words.
  static constexpr Color COLOR_TECH_HELP_BROWN = Color::hex(0x6D4C23);

  // --- Guides and role book --------------------------------------------------------
  /// The first-session guide: its scrim, the gold glow round its frame, and the frame's fill.
  static constexpr Color COLOR_GUIDE_SCRIM{0.07f, 0.045f, 0.025f, 0.58f};
  static constexpr Color COLOR_GUIDE_GLOW{0.98f, 0.76f, 0.22f, 0.1f};
  static constexpr Color COLOR_GUIDE_FRAME_FILL{0.98f, 0.76f, 0.22f, 0.12f};
  /// The intro coach's cyan of the xinhuo system: its lines, pressed button, words, card and scrim.
  static constexpr Color COLOR_COACH_CYAN = Color::hex(0x1FF2FF);
  static constexpr Color COLOR_COACH_CYAN_DEEP = Color::hex(0x0FB4C8);
  static constexpr Color COLOR_COACH_CYAN_TEXT = Color::hex(0xCFFBFF);
  static constexpr Color COLOR_COACH_PANEL{0.012f, 0.085f, 0.115f, 0.94f};
  static constexpr Color COLOR_COACH_SCRIM{0.f, 0.028f, 0.045f, 0.66f};
  /// The coach's frame: its fill, its corner brackets, and the tint its pulse swells to.
  static constexpr Color COLOR_COACH_GLOW{0.12f, 0.95f, 1.f, 0.1f};
  static constexpr Color COLOR_COACH_BRACKET{0.75f, 1.f, 1.f, 1.f};
  static constexpr Color COLOR_COACH_PULSE{1.f, 1.35f, 1.35f, 1.f};
  /// The card's glow, the portrait's ring (its disc and inner line), "跳过引导" and "知道了"'s words.
  static constexpr Color COLOR_COACH_SHADOW{0.12f, 0.95f, 1.f, 0.35f};
  static constexpr Color COLOR_COACH_RING_DISC{0.02f, 0.16f, 0.2f, 1.f};
  static constexpr Color COLOR_COACH_RING_INNER{0.12f, 0.95f, 1.f, 0.25f};
  static constexpr Color COLOR_COACH_SKIP_TEXT{0.62f, 0.85f, 0.9f, 0.85f};
  static constexpr Color COLOR_COACH_NEXT_TEXT = Color::hex(0x04252B);
  /// A role book row of a person not yet met.
  static constexpr Color COLOR_ROLE_LOCKED_ROW_TINT{0.72f, 0.68f, 0.6f, 0.88f};
  // --- Cooking: the stove page and its serving card (drawn over the kitchen painting) ---
  /// Words on the dark wood and the painting, quieter words and a step not reached, and the amber of a
  /// key ingredient's line, a pressed panel's line, a done step and the dialog's title.
  static constexpr Color COLOR_COOKING_BRIGHT{0.98f, 0.92f, 0.76f, 1.f};
  static constexpr Color COLOR_COOKING_MUTED{0.62f, 0.55f, 0.45f, 1.f};
  static constexpr Color COLOR_COOKING_AMBER{0.93f, 0.66f, 0.24f, 1.f};
  /// The dark panels (slots, batches, the dialog's buttons): at rest, touched, pressed, off, and their line.
  static constexpr Color COLOR_COOKING_PANEL{0.13f, 0.08f, 0.05f, 0.9f};
  static constexpr Color COLOR_COOKING_PANEL_HOVER{0.2f, 0.12f, 0.07f, 0.92f};
  static constexpr Color COLOR_COOKING_PANEL_PRESSED{0.32f, 0.18f, 0.08f, 0.95f};
  static constexpr Color COLOR_COOKING_PANEL_OFF{0.1f, 0.07f, 0.05f, 0.6f};
  static constexpr Color COLOR_COOKING_PANEL_OFF_LINE{0.4f, 0.32f, 0.22f, 0.7f};
  static constexpr Color COLOR_COOKING_WARM_LINE{0.78f, 0.55f, 0.26f, 1.f};
  /// A slot's faint line (lit and off) when it holds no ingredient of the dish, and a slot that is off.
  static constexpr Color COLOR_COOKING_SLOT_LINE{0.6f, 0.45f, 0.28f, 0.5f};
  static constexpr Color COLOR_COOKING_SLOT_OFF_LINE{0.4f, 0.32f, 0.22f, 0.5f};
  static constexpr Color COLOR_COOKING_SLOT_DIM{0.7f, 0.7f, 0.7f, 0.75f};
  /// The pale gold the chosen batch is tinted with.
  static constexpr Color COLOR_COOKING_CHOSEN_TINT{1.f, 0.9f, 0.62f, 1.f};
  /// The buttons drawn over the painting (the arrows, back, pack): at rest, touched, pressed and off.
  static constexpr Color COLOR_COOKING_CLEAR{0.1f, 0.06f, 0.03f, 0.35f};
  static constexpr Color COLOR_COOKING_CLEAR_HOVER{1.f, 0.7f, 0.35f, 0.22f};
  static constexpr Color COLOR_COOKING_CLEAR_PRESSED{1.f, 0.6f, 0.25f, 0.36f};
  static constexpr Color COLOR_COOKING_CLEAR_OFF{0.1f, 0.06f, 0.03f, 0.25f};
  /// The press area over the recipe paper, touched and pressed; nothing at rest.
  static constexpr Color COLOR_COOKING_PAPER_HOVER{1.f, 0.85f, 0.5f, 0.10f};
  static constexpr Color COLOR_COOKING_PAPER_PRESSED{1.f, 0.75f, 0.4f, 0.18f};
  static constexpr Color COLOR_COOKING_NONE = COLOR_CLEAR;
  /// The main button's red wood.
  static constexpr Color COLOR_COOKING_ACTION{0.5f, 0.18f, 0.08f, 0.85f};
  /// The hearth's glow, and its tint as the heat is held and through a quick cook.
  static constexpr Color COLOR_COOKING_FIRE_GLOW{1.f, 0.5f, 0.12f, 0.55f};
  static constexpr Color COLOR_COOKING_GLOW_HOLD{1.f, 0.6f, 0.3f, 0.25f};
  static constexpr Color COLOR_COOKING_GLOW_QUICK{1.f, 0.7f, 0.35f, 0.5f};
  /// The timing bar: its track, its heat, and the heat window with its line.
  static constexpr Color COLOR_COOKING_TRACK{0.12f, 0.08f, 0.05f, 0.9f};
  static constexpr Color COLOR_COOKING_HEAT{0.92f, 0.45f, 0.12f, 1.f};
  static constexpr Color COLOR_COOKING_WINDOW{1.f, 0.9f, 0.5f, 0.32f};
  static constexpr Color COLOR_COOKING_WINDOW_LINE{1.f, 0.85f, 0.4f, 0.95f};
  /// Sparks over the pot: the fire fed and let go, a dish served, a quick cook begun.
  static constexpr Color COLOR_COOKING_SPARK_HEAT{1.f, 0.55f, 0.15f, 1.f};
  static constexpr Color COLOR_COOKING_SPARK_SERVE{1.f, 0.84f, 0.3f, 1.f};
  static constexpr Color COLOR_COOKING_SPARK_QUICK{1.f, 0.72f, 0.2f, 1.f};
  /// The unknown recipe's dialog: the dim over the page and its card.
  static constexpr Color COLOR_COOKING_DIALOG_DIM{0.02f, 0.01f, 0.005f, 0.72f};
  static constexpr Color COLOR_COOKING_DIALOG{0.14f, 0.09f, 0.05f, 0.97f};
  /// The serving card's tiers: "火候正好", "可口", "普通" (and any other), "将就".
  static constexpr Color COLOR_COOKING_QUALITY_PERFECT = Color::hex(0x8F2C18);
  static constexpr Color COLOR_COOKING_QUALITY_TASTY = Color::hex(0x435A2B);
  static constexpr Color COLOR_COOKING_QUALITY_PLAIN = Color::hex(0x5C3E22);
  static constexpr Color COLOR_COOKING_QUALITY_MAKESHIFT = Color::hex(0x45403A);
  /// The serving card's scrim (its opacity moves), warm glow and the glow's tint, the card's shadow,
  /// the outlines of the dish's and the tier's words, and the steam's warm white.
  static constexpr Color COLOR_COOKING_SERVE_SCRIM{0.075f, 0.043f, 0.022f, 0.f};
  static constexpr Color COLOR_COOKING_SERVE_GLOW{1.f, 0.48f, 0.1f, 0.1f};
  static constexpr Color COLOR_COOKING_SERVE_GLOW_TINT{1.f, 0.62f, 0.23f, 0.32f};
  static constexpr Color COLOR_COOKING_SERVE_SHADOW{0.1f, 0.055f, 0.022f, 0.54f};
  static constexpr Color COLOR_COOKING_SERVE_RECIPE_OUTLINE{0.95f, 0.82f, 0.6f, 0.76f};
  static constexpr Color COLOR_COOKING_SERVE_QUALITY_OUTLINE{0.93f, 0.77f, 0.48f, 0.9f};
  static constexpr Color COLOR_COOKING_STEAM{0.98f, 0.88f, 0.68f, 1.f};

  // --- Council: the monthly council page ---
  /// The village picture's warm dimming, and the dark wood the page lies on without it.
  static constexpr Color COLOR_COUNCIL_BACKGROUND_TINT{1.f, 0.92f, 0.8f, 1.f};
  static constexpr Color COLOR_COUNCIL_WOOD = Color::hex(0x4A3624);
  /// The wash over the whole page, the header's band and the shade over the hero's picture.
  static constexpr Color COLOR_COUNCIL_WASH{0.1f, 0.07f, 0.04f, 0.35f};
  static constexpr Color COLOR_COUNCIL_HEADER{0.12f, 0.085f, 0.05f, 0.92f};
  static constexpr Color COLOR_COUNCIL_HERO_SHADE = COLOR_BLACK.with_alpha(0.16f);
  /// A chosen option's light paper, and an option under the finger.
  static constexpr Color COLOR_COUNCIL_CHOSEN = Color::hex(0xEEDFB9);
  static constexpr Color COLOR_COUNCIL_OPTION_PRESSED{0.2f, 0.12f, 0.05f, 0.12f};
  /// A risk's level tag by tier (fill, border): red, ochre, muted green.
  static constexpr Color COLOR_COUNCIL_TAG_RED = Color::hex(0x8B3A2B);
  static constexpr Color COLOR_COUNCIL_TAG_RED_LINE = Color::hex(0x5F2216);
  static constexpr Color COLOR_COUNCIL_TAG_OCHRE = Color::hex(0x8F6E3B);
  static constexpr Color COLOR_COUNCIL_TAG_OCHRE_LINE = Color::hex(0x5C4421);
  static constexpr Color COLOR_COUNCIL_TAG_GREEN = Color::hex(0x5E6D54);
  static constexpr Color COLOR_COUNCIL_TAG_GREEN_LINE = Color::hex(0x3B4734);

  // --- Xinhuo: the first-unlock announcement and the fire seed library ---
  /// The announcement's cyan (lines, grid, glows), its words, the title's glow, the body's words, a
  /// pressed confirm's words, and the confirm's pulse.
  static constexpr Color COLOR_XINHUO_CYAN{0.18f, 0.92f, 1.0f, 1.0f};
  static constexpr Color COLOR_XINHUO_TEXT = Color::hex(0xD9FDFF);
  static constexpr Color COLOR_XINHUO_TITLE_GLOW = Color::hex(0x1FF2FF);
  static constexpr Color COLOR_XINHUO_BODY = Color::hex(0xCFFBFF);
  static constexpr Color COLOR_XINHUO_PRESSED_TEXT = Color::hex(0x8CEEFF);
  static constexpr Color COLOR_XINHUO_HOVER_TEXT = COLOR_WHITE;
  static constexpr Color COLOR_XINHUO_CONFIRM_PULSE{1.0f, 1.2f, 1.25f, 1.0f};
  /// The announcement's dark veil, its panel where the frame picture is missing, and the confirm's teal
  /// (its opacity by state).
  static constexpr Color COLOR_XINHUO_VEIL{0.0f, 0.025f, 0.035f, 1.0f};
  static constexpr Color COLOR_XINHUO_PANEL{0.0f, 0.06f, 0.08f, 1.0f};
  static constexpr Color COLOR_XINHUO_CONFIRM{0.0f, 0.16f, 0.2f, 1.f};
  /// The library: its dim's black (at the popup's own opacity), its system line, a locked entry's
  /// grey-brown tint, and an entry's status by tone (available, owned or claimed, short or blocked, any
  /// other).
  static constexpr Color COLOR_XINHUO_LIBRARY_DIM = COLOR_BLACK;
  static constexpr Color COLOR_XINHUO_SYSTEM_LINE = Color::hex(0x9FE8EE);
  static constexpr Color COLOR_XINHUO_LOCKED_TINT{0.55f, 0.5f, 0.44f, 0.72f};
  static constexpr Color COLOR_XINHUO_STATUS_AVAILABLE = Color::hex(0x2C4825);
  static constexpr Color COLOR_XINHUO_STATUS_OWNED = Color::hex(0x5A3A12);
  static constexpr Color COLOR_XINHUO_STATUS_SHORT = Color::hex(0x7A2A1B);
  static constexpr Color COLOR_XINHUO_STATUS_OTHER = Color::hex(0x4E4232);

  // --- Storage: the store page, its cards, queue and dialogs ---
  /// The capacity bar's track, the line round an item card's buttons and the dim behind a dialog.
  static constexpr Color COLOR_STORAGE_BAR_TRACK = Color::hex(0xD5C19A);
  static constexpr Color COLOR_STORAGE_BUTTON_LINE = Color::hex(0x4B2E16);
  static constexpr Color COLOR_STORAGE_DIALOG_DIM{0.04f, 0.025f, 0.015f, 0.62f};
  /// The drying rack's sunny glow (its wash and the glow's own colour) on a drying batch.
  static constexpr Color COLOR_STORAGE_SUN_WASH{1.f, 0.88f, 0.35f, 0.16f};
  static constexpr Color COLOR_STORAGE_SUN_GLOW{1.f, 0.88f, 0.35f, 0.8f};
  /// The warm, over-bright flash of the bottom action a route asked to show.
  static constexpr Color COLOR_STORAGE_FOCUS_FLASH{1.22f, 1.12f, 0.9f, 1.f};

  // --- Farm: the farm field, its plots, tools, dew bottle and popups ---
  /// The dims behind the result card and the seed dialog.
  static constexpr Color COLOR_FARM_RESULT_DIM = COLOR_SCRIM_WARM.with_alpha(0.55f);
  static constexpr Color COLOR_FARM_SEED_DIM = COLOR_SCRIM_WARM.with_alpha(0.6f);
  /// A plot's name plate, a locked tool's tint, an empty tool slot's, and a dew button that cannot act.
  static constexpr Color COLOR_FARM_PLOT_PLATE{0.12f, 0.08f, 0.04f, 0.72f};
  static constexpr Color COLOR_FARM_TOOL_LOCKED{0.72f, 0.66f, 0.6f, 1.f};
  static constexpr Color COLOR_FARM_TOOL_EMPTY{0.6f, 0.58f, 0.55f, 0.35f};
  static constexpr Color COLOR_FARM_DEW_OFF{0.7f, 0.68f, 0.64f, 0.7f};
  /// The dew bottle's drops: one held, one spent.
  static constexpr Color COLOR_FARM_DEW_LIT = Color::hex(0xFFE08A);
  static constexpr Color COLOR_FARM_DEW_DARK = Color::hex(0x554D45);
  /// The ground's flash when watered and when sown; the dust of a sowing, a tilling, an ashing, a
  /// planting, and of a crop coming up.
  static constexpr Color COLOR_FARM_FLASH_WATER{0.6f, 0.8f, 1.f, 0.5f};
  static constexpr Color COLOR_FARM_FLASH_SOWN{0.8f, 0.9f, 0.6f, 0.4f};
  static constexpr Color COLOR_FARM_DUST_SOWING{0.6f, 0.5f, 0.3f, 0.6f};
  static constexpr Color COLOR_FARM_DUST_TILL{0.45f, 0.34f, 0.22f, 0.65f};
  static constexpr Color COLOR_FARM_DUST_ASH{0.55f, 0.52f, 0.45f, 0.55f};
  static constexpr Color COLOR_FARM_DUST_PLANT{0.48f, 0.4f, 0.27f, 0.45f};
  static constexpr Color COLOR_FARM_DUST_SPROUT{0.5f, 0.7f, 0.3f, 0.5f};
  /// A plot's burst after a work: water drops, ash (from and to), and earth.
  static constexpr Color COLOR_FARM_BURST_WATER{0.45f, 0.7f, 1.f, 0.9f};
  static constexpr Color COLOR_FARM_BURST_ASH{0.78f, 0.76f, 0.72f, 0.9f};
  static constexpr Color COLOR_FARM_BURST_ASH_END{0.6f, 0.58f, 0.55f, 0.f};
  static constexpr Color COLOR_FARM_BURST_EARTH{0.45f, 0.34f, 0.22f, 0.95f};
  /// A drawn crop: its stem and leaves, and its fruit by crop (tomato, millet, radish, cotton, any other).
  static constexpr Color COLOR_FARM_CROP_STEM{0.30f, 0.52f, 0.20f, 1.f};
  static constexpr Color COLOR_FARM_CROP_LEAF{0.40f, 0.66f, 0.26f, 1.f};
  static constexpr Color COLOR_FARM_FRUIT_TOMATO{0.82f, 0.20f, 0.14f, 1.f};
  static constexpr Color COLOR_FARM_FRUIT_MILLET{0.86f, 0.70f, 0.28f, 1.f};
  static constexpr Color COLOR_FARM_FRUIT_RADISH{0.93f, 0.92f, 0.86f, 1.f};
  static constexpr Color COLOR_FARM_FRUIT_COTTON{0.97f, 0.96f, 0.93f, 1.f};
  static constexpr Color COLOR_FARM_FRUIT_OTHER{0.55f, 0.26f, 0.40f, 1.f};
  /// The field drawn where its picture is not packaged: the hot sky (top, low), the far ridge, the ground
  /// (far, near) and the sun.
  static constexpr Color COLOR_FARM_SKY_TOP{0.86f, 0.66f, 0.42f, 1};
  static constexpr Color COLOR_FARM_SKY_LOW{0.95f, 0.84f, 0.62f, 1};
  static constexpr Color COLOR_FARM_RIDGE{0.55f, 0.42f, 0.3f, 1};
  static constexpr Color COLOR_FARM_GROUND_FAR{0.72f, 0.58f, 0.4f, 1};
  static constexpr Color COLOR_FARM_GROUND_NEAR{0.58f, 0.44f, 0.3f, 1};
  static constexpr Color COLOR_FARM_SUN{1.f, 0.93f, 0.7f, 0.9f};
  // --- Hub popups (the home hub's dialogs, its labour ledger and crisis card, the ground under them) ---
  /// The warning card of a home popup: its paper and its red line.
  static constexpr Color COLOR_HUB_POPUP_WARNING_FILL = Color::hex(0xE7C58D);
  static constexpr Color COLOR_HUB_POPUP_WARNING_LINE = Color::hex(0x9A3424);
  /// The round dark close button: its face, its brass ring, its shadow and its cross.
  static constexpr Color COLOR_HUB_POPUP_CLOSE = Color::hex(0x3B291D);
  static constexpr Color COLOR_HUB_POPUP_CLOSE_RING = Color::hex(0xB68A48);
  static constexpr Color COLOR_HUB_POPUP_CLOSE_SHADOW{0.05f, 0.03f, 0.01f, 0.6f};
  static constexpr Color COLOR_HUB_POPUP_CLOSE_TEXT = Color::hex(0xF2D79E);
  /// A badge by its status (danger and anything else red) and the badge's line.
  static constexpr Color COLOR_HUB_POPUP_BADGE_DANGER = Color::hex(0x8E281C);
  static constexpr Color COLOR_HUB_POPUP_BADGE_WARNING = Color::hex(0x8F560B);
  static constexpr Color COLOR_HUB_POPUP_BADGE_POSITIVE = Color::hex(0x4F7138);
  static constexpr Color COLOR_HUB_POPUP_BADGE_LINE = Color::hex(0x7B3F1E);
  /// The thin progress bar: its track, the track's line and the fill.
  static constexpr Color COLOR_HUB_POPUP_TRACK = Color::hex(0xD8BD8D);
  static constexpr Color COLOR_HUB_POPUP_TRACK_LINE = Color::hex(0x8A6339);
  static constexpr Color COLOR_HUB_POPUP_PROGRESS = Color::hex(0xA52818);
  /// A soft row's see-through paper and its line.
  static constexpr Color COLOR_HUB_POPUP_SOFT_ROW{0.78f, 0.61f, 0.36f, 0.16f};
  static constexpr Color COLOR_HUB_POPUP_SOFT_ROW_LINE{0.45f, 0.31f, 0.18f, 0.42f};
  /// The tint over the parchment picture.
  static constexpr Color COLOR_HUB_POPUP_PARCHMENT_TINT{1.0f, 0.98f, 0.91f, 1.0f};
  /// Words on the red stamp, and a labour button's words while it is shut; white under a finger.
  static constexpr Color COLOR_HUB_POPUP_STAMP_TEXT = Color::hex(0xF7E7C4);
  static constexpr Color COLOR_HUB_POPUP_LABOR_SHUT_TEXT = Color::hex(0xF0DFC0);
  static constexpr Color COLOR_HUB_POPUP_TEXT_LIT = COLOR_WHITE;
  /// A labour card's last line: alert red (a bonus, or why it is shut), else brown.
  static constexpr Color COLOR_HUB_LABOR_SUB_ALERT{0.65f, 0.24f, 0.14f, 1};
  static constexpr Color COLOR_HUB_LABOR_SUB{0.5f, 0.3f, 0.15f, 1};
  /// The crisis button's title outline and the light cream of its locked reason.
  static constexpr Color COLOR_HUB_CRISIS_TITLE_OUTLINE = Color::hex(0x5A1510);
  static constexpr Color COLOR_HUB_CRISIS_REASON = Color::hex(0xF3E3C0);
  /// The ground under the room on a phone taller than the scene: packed earth that darkens to the foot.
  static constexpr Color COLOR_HUB_GROUND = Color::hex(0x4A3424);
  static constexpr Color COLOR_HUB_GROUND_DEEP = Color::hex(0x1E140D);
  static constexpr Color COLOR_HUB_GROUND_SEAM{0.09f, 0.06f, 0.04f, 0.45f};
  /// The result popup's brown scrim and the warm breath of its confirm button.
  static constexpr Color COLOR_HUB_RESULT_SCRIM{0.11f, 0.07f, 0.04f, 0.74f};
  static constexpr Color COLOR_HUB_RESULT_CONFIRM_PULSE{1.05f, 1.0f, 0.95f, 1};
  /// The faint light of the day over the scene: wet (a storm coming, the relief rain), drought, fair.
  static constexpr Color COLOR_HUB_LIGHT_WET{0.18f, 0.25f, 0.31f, 0.07f};
  static constexpr Color COLOR_HUB_LIGHT_DROUGHT{0.92f, 0.48f, 0.17f, 0.05f};
  static constexpr Color COLOR_HUB_LIGHT_FAIR{0.92f, 0.70f, 0.38f, 0.04f};
  /// The ink a page or a scene changes through (its opacity moves).
  static constexpr Color COLOR_TRANSITION_INK{0.075f, 0.055f, 0.04f, 0.78f};
  /// The HUD's dark bar, its faint buttons and tabs, and the warm tint of a link under the pointer.
  static constexpr Color COLOR_HUD_BAR{0.07f, 0.05f, 0.035f, 0.72f};
  static constexpr Color COLOR_HUD_BUTTON{0.05f, 0.04f, 0.03f, 0.18f};
  static constexpr Color COLOR_HUD_TAB = COLOR_HUD_BUTTON.with_alpha(0.34f);
  static constexpr Color COLOR_HUD_LINK_GLOW{1.14f, 1.1f, 0.98f, 1};
  /// The gossip feed's paper, and the green a falling price's badge is tinted.
  static constexpr Color COLOR_GOSSIP_PAPER = Color::hex(0xF3DEB2);
  static constexpr Color COLOR_GOSSIP_FALL = Color::hex(0x5E7C52);
  /// A row of the day's changes: its pale paper and its line.
  static constexpr Color COLOR_DAILY_CHANGE_ROW{0.929f, 0.847f, 0.682f, 0.92f};
  static constexpr Color COLOR_DAILY_CHANGE_ROW_LINE{0.553f, 0.42f, 0.29f, 0.7f};
  /// The red flash of a source row that cannot be taken now.
  static constexpr Color COLOR_REFUSED_FLASH{1.f, 0.55f, 0.45f, 1.f};
  /// The resource ledger: its scrim, and its lines' words by tone (good, bad, plain).
  static constexpr Color COLOR_RESOURCE_LEDGER_SCRIM{0.06f, 0.04f, 0.02f, 0.74f};
  static constexpr Color COLOR_RESOURCE_LEDGER_GOOD = Color::hex(0x3F6134);
  static constexpr Color COLOR_RESOURCE_LEDGER_BAD = Color::hex(0x8E281C);
  static constexpr Color COLOR_RESOURCE_LEDGER_NORMAL = Color::hex(0x3B2A1A);

  // --- Shared widgets: the kit's boards, the action button, the ad entry, the resource chip, the
  // rest-day transition, the privacy shield ---
  /// The dark wood board and the inner card of the kit's papers, each with its line.
  static constexpr Color COLOR_PAPER_WOOD = Color::hex(0x3A2A1E);
  static constexpr Color COLOR_PAPER_WOOD_LINE = Color::hex(0x8A6A3E);
  static constexpr Color COLOR_PAPER_INNER_CARD = Color::hex(0xE8CFA0);
  static constexpr Color COLOR_PAPER_INNER_CARD_LINE = Color::hex(0x8A6339);
  /// An action button: words on a filled stamp, its title's outline, the tints of its picture under a
  /// finger and pressed, and the "关键" tag of an objective with its outline.
  static constexpr Color COLOR_ACTION_ON_FILL = Color::hex(0xFFF4E2);
  static constexpr Color COLOR_ACTION_TITLE_OUTLINE = Color::hex(0x4B2E16);
  static constexpr Color COLOR_ACTION_PICTURE_HOVER{0.98f, 0.90f, 0.72f, 1};
  static constexpr Color COLOR_ACTION_PICTURE_PRESSED{0.80f, 0.70f, 0.55f, 1};
  static constexpr Color COLOR_ACTION_OBJECTIVE_TAG = Color::hex(0x8B6914);
  static constexpr Color COLOR_ACTION_OBJECTIVE_TAG_OUTLINE = Color::hex(0xFFF0C0);
  /// The ad entry: its ink plate, its words (bright, quiet, gold under a finger) and its warm pulse.
  static constexpr Color COLOR_AD_PLATE{0.1f, 0.075f, 0.05f, 0.94f};
  static constexpr Color COLOR_AD_TEXT = Color::hex(0xF2DDA6);
  static constexpr Color COLOR_AD_TEXT_MUTED = Color::hex(0xB99F6C);
  static constexpr Color COLOR_AD_GOLD_BRIGHT = Color::hex(0xE8C96A);
  static constexpr Color COLOR_AD_PULSE{1.08f, 1.05f, 0.95f, 1.f};
  /// A resource chip's glyph disc for water.
  static constexpr Color COLOR_CHIP_WATER = Color::hex(0x4F7284);
  /// The rest-day transition: the sky from night to dawn, the ground, the sun, the ink clouds (fading as
  /// they roll) and the dawn dust (from and to).
  static constexpr Color COLOR_REST_SKY_NIGHT = Color::hex(0x2F3A55);
  static constexpr Color COLOR_REST_SKY_DAWN = Color::hex(0xF0B868);
  static constexpr Color COLOR_REST_GROUND = Color::hex(0x6B4A2E);
  static constexpr Color COLOR_REST_SUN{1.f, 0.86f, 0.55f, 0.95f};
  static constexpr Color COLOR_REST_INK_CLOUD{0.05f, 0.04f, 0.035f, 0.55f};
  static constexpr Color COLOR_REST_DUST{1.f, 0.85f, 0.5f, 0.9f};
  static constexpr Color COLOR_REST_DUST_END{1.f, 0.6f, 0.3f, 0.f};
  /// The shield over the page while privacy is asked: the popups' brown, deeper.
  static constexpr Color COLOR_PRIVACY_SHIELD = COLOR_POPUP_DIM.with_alpha(0.72f);

  // --- Kit gallery: its courtyard (sky, ground, house wall) and the dusk behind its particles ---
  static constexpr Color COLOR_GALLERY_SKY_TOP = Color::hex(0xC9A46A);
  static constexpr Color COLOR_GALLERY_SKY_LOW = Color::hex(0xE4C48C);
  static constexpr Color COLOR_GALLERY_GROUND = Color::hex(0xA9865A);
  static constexpr Color COLOR_GALLERY_WALL = Color::hex(0xB89468);
  static constexpr Color COLOR_GALLERY_DUSK_TOP = Color::hex(0x2A1E16);
  static constexpr Color COLOR_GALLERY_DUSK_LOW = Color::hex(0x6B4A2E);

  // --- sizes (pixels of the 1080 x 1920 page) --------------------------------------
  static constexpr int PAGE_WIDTH = 1080;
  static constexpr int PAGE_HEIGHT = 1920;
  static constexpr int PAGE_MARGIN = 120;
  static constexpr int SAFE_MARGIN_LEFT = 64;
  static constexpr int SAFE_MARGIN_TOP = 42;
  static constexpr int SAFE_MARGIN_RIGHT = 64;
  static constexpr int SAFE_MARGIN_BOTTOM = 32;
  static constexpr int SAFE_MARGIN_MIN_HORIZONTAL = 28;
  static constexpr int SAFE_MARGIN_MIN_TOP = 18;
  static constexpr int SAFE_MARGIN_MIN_BOTTOM = 16;
  static constexpr int STORY_PAGE_MARGIN = 48;
  static constexpr int STORY_DIALOGUE_MAX_HEIGHT = 330;
  static constexpr int STORY_DIALOGUE_MIN_HEIGHT = 150;
  static constexpr int STORY_CHOICE_HEIGHT = 250;
  static constexpr int CARD_PADDING = 24;
  static constexpr int CARD_GAP = 18;
  static constexpr int BUTTON_HEIGHT = 100;
  static constexpr int SMALL_BUTTON_HEIGHT = 64;
  static constexpr int CHIP_MIN_HEIGHT = 112;
  static constexpr int NAV_HEIGHT = 120;
  static constexpr int BUTTON_RADIUS = 24;
  static constexpr int CARD_RADIUS = 24;
  static constexpr int POPUP_SAFE_MARGIN = 32;
  static constexpr int POPUP_MAX_WIDTH = 860;
  static constexpr int POPUP_RESULT_HEIGHT = 380;
  static constexpr int POPUP_CONFIRM_HEIGHT = 600;
  static constexpr double POPUP_MAX_HEIGHT_RATIO = 0.84;
  static constexpr int FARM_ACTION_STATUS_WIDTH = 196;
  static constexpr int FARM_ACTION_STATUS_HEIGHT = 43;
  static constexpr int FARM_ACTION_PROGRESS_WIDTH = 150;
  static constexpr int FARM_ACTION_PROGRESS_HEIGHT = 9;
  static constexpr int FARM_ACTION_ART_SIZE = 116;

  // --- font sizes and durations --------------------------------------------------
  static constexpr int FONT_TITLE = 72;
  static constexpr int FONT_PAGE_TITLE = 44;
  static constexpr int FONT_SECTION_TITLE = 36;
  static constexpr int FONT_BODY = 28;
  static constexpr int FONT_BUTTON = 32;
  static constexpr int FONT_MIN_READABLE = 28;
  static constexpr int FONT_CAPTION = FONT_MIN_READABLE;
  static constexpr int FONT_TIME = FONT_MIN_READABLE;
  static constexpr double MOTION_CARD_IN = 0.18;
  static constexpr double MOTION_BUTTON_PRESS = 0.08;

  // --- packaged files --------------------------------------------------------------
  static constexpr const char* FONT_BRUSH_TITLE = "assets/fonts/MaShanZheng-Regular.ttf";
  static constexpr const char* FONT_BRUSH_SUBTITLE = "assets/fonts/ZhiMangXing-Regular.ttf";
  static constexpr const char* FONT_SANS_BOLD = "assets/fonts/NotoSansCJKsc-Bold.otf";
  static constexpr const char* FONT_SERIF_REGULAR = "assets/fonts/NotoSerifCJKsc-Regular.otf";
  static constexpr const char* FONT_SERIF_BOLD_FILE = "assets/fonts/NotoSerifCJKsc-Bold.otf";
  static constexpr const char* ASSET_V2_CARD_PAPER = "assets/images/transparent/23_assetV2/asset2.0_034.png";
  static constexpr const char* ASSET_V2_CARD_FRAMED = "assets/images/transparent/23_assetV2/asset2.0_035.png";
  static constexpr gfx::Rect2 ASSET_V2_CARD_REGION{11, 240, 1495, 524};
  static constexpr gfx::Rect2 ASSET_V2_CARD_FRAMED_REGION{59, 270, 1448, 500};
  static constexpr const char* BACK_BUTTON_IMAGE = "assets/images/transparent/25_chanye/chanye_001.png";
  static constexpr const char* PARCHMENT_TEXTURE_IMAGE = "assets/images/transparent/29_v3ui/v3_015.png";
  static constexpr const char* PARCHMENT_TEXTURE_FALLBACK =
      "assets/images/transparent/02_survival/050_blank_card.png";
  static constexpr const char* POPUP_BUTTON_RED = "assets/images/transparent/23_assetV2/asset2.0_040.png";
  static constexpr const char* POPUP_BUTTON_YELLOW = "assets/images/transparent/23_assetV2/asset2.0_038.png";

  // --- colour arithmetic -------------------------------------------------------------
  /// Red, green and blue times (1 - f); alpha kept.
  static Color darkened(Color c, float f);
  /// Each of red, green and blue moved the fraction f towards 1; alpha kept.
  static Color lightened(Color c, float f);

  // --- flat boxes --------------------------------------------------------------------
  static gfx::StyleBoxFlat parchment_style(Color border_color = COLOR_MUD_WALL,
                                           Color fill = COLOR_CARD_PAPER);
  /// "primary", "danger", "disabled"; anything else is "secondary".
  static gfx::StyleBoxFlat button_style(std::string_view kind = "secondary");
  static gfx::StyleBoxFlat dark_gold_frame_style();
  static gfx::StyleBoxFlat story_panel_style(Color fill = COLOR_STORY_PANEL,
                                             Color border = COLOR_STORY_BORDER, float radius = 12);
  static gfx::StyleBoxFlat story_button_style(bool active = false);
  static gfx::StyleBoxFlat red_tab_style(bool active, bool pressed = false);
  static gfx::StyleBoxFlat ledger_card_style();
  static gfx::StyleBoxFlat map_status_badge_style(std::string_view status_key);
  /// "labor", "recruit", "build"; anything else is "affairs".
  static gfx::StyleBoxFlat governance_button_style(std::string_view kind, bool pressed = false);
  static gfx::StyleBoxFlat build_tab_style(bool active = false, bool pressed = false);
  /// A state names a family and a variant ("build_upgrade_hover", "pressed", "recommended", …).
  static gfx::StyleBoxFlat stamp_btn_style(std::string_view state = "normal");

  // --- colour lookups ------------------------------------------------------------------
  static Color map_status_color(std::string_view status_key);
  static Color build_action_color(std::string_view kind);
  static Color text_color_for_status(std::string_view status);

  // --- texture boxes (flat stand-ins in the palette when the image is missing) --------
  /// The image as a nine-patch; parchment_style() when it cannot be loaded.
  static gfx::StyleBox texture_stylebox(std::string_view texture_path, float margin = 24.f,
                                        float content_margin = 16.f);
  static gfx::StyleBox asset_v2_card_style(bool framed = false, float content_margin = CARD_PADDING);
  /// "normal", "hover", "hover_pressed", "pressed", "disabled".
  static gfx::StyleBox back_button_style(std::string_view state = "normal");
  static gfx::StyleBox parchment_texture_stylebox();
  /// "red" or any other kind (the yellow stamp).
  static gfx::StyleBox popup_button_style(std::string_view kind = "yellow");

  // --- fonts ---------------------------------------------------------------------------
  // A packaged file of the role, when present, overrides the system face once.
  static gfx::FontRole brush_title_font();
  static gfx::FontRole brush_subtitle_font();
  static gfx::FontRole sans_bold_font();
  static gfx::FontRole serif_regular_font();
  static gfx::FontRole serif_bold_font();
  static gfx::FontRole kaiti_title_font();

  // --- layout rules ----------------------------------------------------------------------
  /// The larger of FONT_MIN_READABLE and the request.
  static int readable_font_size(int requested_size);
  static SafeAreaMargins safe_area_margins_for_viewport(gfx::Vec2 viewport_size, bool fullscreen = false);
  /// The same margins, set on `container` when given.
  static SafeAreaMargins apply_safe_area_margins(gfx::MarginContainer* container, gfx::Vec2 viewport_size,
                                                 bool fullscreen = false);
  /// Half width and half height the popup's offsets take (minus and plus).
  static gfx::Vec2 centered_popup_half_size(gfx::Vec2 viewport_size, float preferred_width = POPUP_MAX_WIDTH,
                                            float preferred_height = POPUP_RESULT_HEIGHT,
                                            float side_margin = POPUP_SAFE_MARGIN);
  /// Centres `popup` in its parent at a size that fits the viewport; nothing without a control.
  static void apply_centered_popup_bounds(gfx::Control* popup, gfx::Vec2 viewport_size,
                                          float preferred_width = POPUP_MAX_WIDTH,
                                          float preferred_height = POPUP_RESULT_HEIGHT,
                                          float side_margin = POPUP_SAFE_MARGIN);

  // --- images ------------------------------------------------------------------------------
  /// "assets/…" or "res://assets/…" as a res:// path; "" for anything outside the packaged root.
  static std::string packaged_path(std::string_view path);
  /// The packaged image, loaded once per path; nullptr when empty, outside the packaged root or missing.
  static gfx::TextureRef load_texture(std::string_view texture_path);
};

}  // namespace tv::ui
