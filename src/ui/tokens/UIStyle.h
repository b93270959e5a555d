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

  // --- story, quest, ending and venture pages ----------------------------------------
  /// The ink wash behind white words laid over a picture (a scene card's tag, title and caption).
  static constexpr Color COLOR_SCENE_VEIL{0.08f, 0.065f, 0.045f, 0.62f};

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
  static constexpr Color COLOR_BUILD_PAGE_GUIDE_DIM{0, 0, 0, 0.76f};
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
  static constexpr Color COLOR_VILLAGE_MAP_HINT{1, 1, 1, 1};
  /// An occupation's chip in the village popup.
  static constexpr Color COLOR_VILLAGE_OCCUPATION_CHIP = Color::hex(0xF3E2B8);
  /// The construction effect's sparks (a completion) and dust (a start).
  static constexpr Color COLOR_VILLAGE_FX_SPARK{1.0f, 0.86f, 0.45f, 0.95f};
  static constexpr Color COLOR_VILLAGE_FX_DUST{0.72f, 0.6f, 0.42f, 0.7f};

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
  static constexpr Color COLOR_MAP_MODAL_DIM{0, 0, 0, 0.55f};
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
  static constexpr Color COLOR_PEOPLE_WHITE{1, 1, 1, 1};
  static constexpr Color COLOR_PEOPLE_CLEAR{0, 0, 0, 0};
  /// The dark cover behind a popup of these pages.
  static constexpr Color COLOR_PEOPLE_POPUP_DIM{0, 0, 0, 0.55f};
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
  static constexpr Color COLOR_DEFENCE_RESULT_DIM{0.05f, 0.03f, 0.02f, 0.5f};
  static constexpr Color COLOR_DEFENCE_CHOICE_DIM{0.05f, 0.03f, 0.02f, 0.55f};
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
