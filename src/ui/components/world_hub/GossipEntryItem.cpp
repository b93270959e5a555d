/*
 * Fills one talk row from a record, with a fallback at each step where a picture may be missing.
 * Three static lookups turn speaker, sentiment and impact keys into paths, words and colours, and
 * apply_view() tries to load the pictures and shows a drawing or text where that fails. The same
 * nodes serve every setup, so each path must also undo what another may have left visible. An
 * impact takes the place of the sentiment: both share one badge box and label.
 */
#include "ui/components/world_hub/GossipEntryItem.h"

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

constexpr const char* BODY_FOLDER = "assets/images/transparent/00_npc/body/";
constexpr const char* SEAL_FOLDER = "assets/images/transparent/23_assetV2/";
constexpr const char* BADGE_FOLDER = "assets/images/transparent/05_market/";

// The list only refers to its strings, in an array that lives as long as the static table. A
// Portrait built inside a function must not be kept after it returns.
struct Portrait {
  std::initializer_list<const char*> speakers;
  const char* file;
};
// Names must match in full: "村民" finds its picture, but "村民甲" does not and gets the common
// fallback.
const Portrait PORTRAITS[] = {
    {{"王老汉", "王大爷"}, "WangLaoHan_Half.png"},
    {{"村民"}, "OldMan1_Half.png"},
    {{"李婶", "张婶"}, "LiShen_Half.png"},
    {{"刘里正", "刘二狗", "吴货郎", "探马", "马脚夫", "粮贩", "掌柜", "现货行", "当铺"}, "LinXiao_Half.png"},
    {{"张猎户", "郑屠户", "李木匠"}, "npc_022_Half.png"},
    {{"孙铁匠", "冯铁匠"}, "npc_023_Half.png"},
    {{"zu"}, "ShenLin_Half.png"},
    {{"周郎中"}, "NPC_LangZhong.png"},
    {{"陈寡妇", "苏晴", "苏婉"}, "SuWan_Half.png"},
    {{"vuz"}, "GuQingYi_Half.png"},
    {{"doz"}, "ShenYaya_Half.png"},
    {{"柳娘子"}, "npc_020_Half.png"},
};

}  // namespace

// The system's names are tested first because their picture lies outside the body folder. An
// unlisted or empty speaker gets the last path, which apply_view() also uses to recognise a
// speaker without a portrait of their own.
std::string GossipEntryItem::portrait_for(const std::string& speaker) {
  if (speaker == "薪火系统" || speaker == "系统" || speaker == "系统音")
    return "assets/images/transparent/27_system/xinhuo_049.png";
  for (const Portrait& p : PORTRAITS)
    for (const char* s : p.speakers)
      if (speaker == s) return std::string(BODY_FOLDER) + p.file;
  return std::string(BODY_FOLDER) + "OldMan2_Half.png";
}

// An empty seal tells apply_view() to show the word, coloured by the status. An unknown key reads
// "闲话", whereas a record with no sentiment at all is looked up as "doubt".
GossipEntryItem::Sentiment GossipEntryItem::sentiment(const std::string& key) {
  if (key == "worship") return {std::string(SEAL_FOLDER) + "seal_family_trust.png", "崇拜", "positive"};
  if (key == "support") return {std::string(SEAL_FOLDER) + "asset2.0_051.png", "支持", "positive"};
  if (key == "doubt") return {std::string(SEAL_FOLDER) + "seal_knowledge_mark.png", "怀疑", "warning"};
  if (key == "mock") return {std::string(SEAL_FOLDER) + "asset2.0_052.png", "嘲讽", "danger"};
  if (key == "fear") return {"", "畏惧", "danger"};
  return {"", "闲话", "warning"};
}

// Rise and fall share one picture and are told apart by tint and text. Any other key counts as no
// change, with ink text on the other picture.
GossipEntryItem::Impact GossipEntryItem::impact(const std::string& key) {
  const Color plain = UIStyle::COLOR_NO_TINT, white = UIStyle::COLOR_WHITE;
  if (key == "rise") return {std::string(BADGE_FOLDER) + "040_button_red.png", " 影响: 涨 ", plain, white};
  if (key == "fall")
    return {std::string(BADGE_FOLDER) + "040_button_red.png", " 影响: 跌 ", UIStyle::COLOR_GOSSIP_FALL,
            white};
  return {std::string(BADGE_FOLDER) + "043_button_disabled.png", " 影响: 平 ", plain, UIStyle::COLOR_INK};
}

GossipEntryItem::GossipEntryItem() : KitWidget("GossipEntryItem") {
  set_style(PaperPanel::margined(
      UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER), 24, 12));
  set_custom_minimum_size({0, 88});
  auto* row = make_child<gfx::HBoxContainer>("HBox");
  row->set_separation(14);
  auto* face = row->make_child<gfx::Control>("Face");
  face->set_custom_minimum_size({64, 64});
  face->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // Portrait and drawing lie on top of each other at full size, so apply_view() must show exactly
  // one of them.
  portrait_ = face->make_child<gfx::TextureRect>(nullptr, "AvatarRect");
  portrait_->set_full_rect();
  portrait_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  avatar_ = face->make_child<StandInIcon>("", "AvatarDrawing");
  avatar_->set_full_rect();
  auto* texts = row->make_child<gfx::VBoxContainer>("TextVBox");
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  speaker_ = texts->make_child<gfx::Label>("", "SpeakerLabel");
  speaker_->set_font(UIStyle::sans_bold_font(), 24);
  speaker_->set_color(UIStyle::COLOR_INK);
  content_ = texts->make_child<gfx::Label>("", "ContentLabel");
  content_->set_font(UIStyle::serif_regular_font(), 24);
  content_->set_color(UIStyle::COLOR_MUD_WALL);
  content_->set_autowrap(true);
  auto* meta = row->make_child<gfx::VBoxContainer>("MetaVBox");
  meta->set_alignment(gfx::BoxAlignment::Center);
  time_ = meta->make_child<gfx::Label>("", "TimeLabel");
  time_->set_font(UIStyle::serif_regular_font(), 20);
  time_->set_color(UIStyle::COLOR_MUD_WALL);
  sentiment_box_ = meta->make_child<gfx::PanelContainer>("SentimentBadge");
  sentiment_box_->set_style(gfx::StyleBoxEmpty{});
  sentiment_ = sentiment_box_->make_child<gfx::Label>("", "SentimentLabel");
  sentiment_->set_font(UIStyle::sans_bold_font(), 20);
  seal_ = meta->make_child<gfx::TextureRect>(nullptr, "SentimentTexture");
  seal_->set_custom_minimum_size({56, 56});
  seal_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  seal_->hide();
}

void GossipEntryItem::apply_view(const Value& data) {
  const std::string speaker = R::text(data, "speaker");
  speaker_->set_text(speaker);
  content_->set_text(R::text(data, "content"));
  time_->set_text(R::text(data, "time"));
  const std::string own = R::text(data, "avatar");
  gfx::TextureRef face = own.empty() ? nullptr : UIStyle::load_texture(own);
  // The speaker's usual portrait is tried both when the record names no avatar and when the named
  // one fails to load.
  if (!face) face = UIStyle::load_texture(portrait_for(speaker));
  portrait_->set_texture(face);
  portrait_->set_visible(face != nullptr);
  // No portrait shipped: the speaker drawn in a round frame (the one the portrait names, else a villager
  // of their own look from the name; the system's voice as its fire seed).
  std::string drawn = StandInIcons::key_for_picture(own.empty() ? portrait_for(speaker) : own);
  // Without this test all unlisted speakers would share the fallback's drawing. For speaker "路人"
  // with no avatar, portrait_for() gives the fallback picture, its key equals that of
  // portrait_for(""), and the drawing is chosen from the name instead.
  if (drawn.empty() || drawn == StandInIcons::key_for_picture(portrait_for("")))
    drawn = StandInIcons::portrait_key(speaker.empty() ? "村民" : speaker);
  avatar_->set_key(face == nullptr ? drawn : std::string(), Value{{"round", true}});
  avatar_->set_visible(face == nullptr);

  const std::string impact_key = R::text(data, "impact");
  // A non-empty impact ends the method early, so a sentiment in the same record is not shown.
  if (!impact_key.empty()) {
    const Impact look = impact(impact_key);
    // An earlier setup may have shown the seal and hidden the label, so both are set back here.
    seal_->hide();
    sentiment_->show();
    sentiment_->set_text(look.text);
    // The size is set on both text paths, 16 here and 20 for a sentiment word, because the label
    // keeps whatever the last setup gave it.
    sentiment_->set_font(UIStyle::sans_bold_font(), 16);
    sentiment_->set_color(look.text_color);
    // Without the badge picture, a pill in its colour.
    const Color pill = impact_key == "rise"   ? UIStyle::COLOR_STAMP_RED
                       : impact_key == "fall" ? UIStyle::COLOR_GOSSIP_FALL
                                              : UIStyle::COLOR_CARD_PAPER_DARK;
    const gfx::StyleBox badge =
        PaperPanel::picture_or(look.badge, 6, 4, 4, UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, pill));
    sentiment_box_->set_style(PaperPanel::tinted(PaperPanel::margined(badge, 8, 4), look.tint, false));
    return;
  }
  // Removes the badge background that an earlier impact may have left on the box.
  sentiment_box_->set_style(gfx::StyleBoxEmpty{});
  const Sentiment look = sentiment(R::text(data, "sentiment", "doubt"));
  // Either no seal for this key or a picture that cannot be loaded ends in the word below.
  gfx::TextureRef seal = look.seal.empty() ? nullptr : UIStyle::load_texture(look.seal);
  if (seal) {
    seal_->set_texture(seal);
    seal_->show();
    sentiment_->hide();
    return;
  }
  seal_->hide();
  sentiment_->show();
  sentiment_->set_text(look.word);
  sentiment_->set_font(UIStyle::sans_bold_font(), 20);
  sentiment_->set_color(UIStyle::text_color_for_status(look.status));
}

}  // namespace tv::ui
