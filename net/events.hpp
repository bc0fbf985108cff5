#pragma once
// NetEvent: everything the network side tells the main thread. The login workers and the game
// session build events and send them by value on the event channel of NetClient; the frame drains
// them once per frame and handles them in the order they were sent. Every event owns its payload.
//
// Each event also says where it came from: a game session (with that session's generation number)
// or a login worker (with its attempt number), so that results of superseded sessions and attempts
// can be recognised and dropped.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/types.hpp"
#include "net/character.hpp"
#include "net/commerce.hpp"
#include "net/cyclopedia.hpp"
#include "net/guild.hpp"
#include "net/model.hpp"
#include "net/protocol_types.hpp"

namespace kavra::net {

// [SECTION] Small records of the events

struct ChannelInfo {
  std::string name;
  std::uint16_t channel_id = 0;
  friend bool operator==(const ChannelInfo&, const ChannelInfo&) = default;
};

// Wire order of one entry: item id, subtype, buy price, sell price, name.
struct NpcShopItem {
  std::string name;
  std::uint32_t buy_price = 0;
  std::uint32_t sell_price = 0;
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  friend bool operator==(const NpcShopItem&, const NpcShopItem&) = default;
};

struct DepotItem {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint32_t count = 0;
  friend bool operator==(const DepotItem&, const DepotItem&) = default;
};

struct DepotItems {
  std::uint64_t value = 0;
  std::vector<DepotItem> items;
  friend bool operator==(const DepotItems&, const DepotItems&) = default;
};

struct SkillValue {
  std::uint8_t level = 0;
  std::uint16_t progress = 0;  // hundredths of a percent
  friend bool operator==(const SkillValue&, const SkillValue&) = default;
};

struct EquipmentBonus {
  std::uint8_t kind = 0;
  std::uint16_t value = 0;
  friend bool operator==(const EquipmentBonus&, const EquipmentBonus&) = default;
};

struct IdByte {
  std::uint32_t id = 0;
  std::uint8_t value = 0;
  friend bool operator==(const IdByte&, const IdByte&) = default;
};

// [SECTION] The variants, in their fixed order (the index of each is its event number)

namespace ev {

// 0
struct CharacterList {
  std::vector<CharacterEntry> characters;
  friend bool operator==(const CharacterList&, const CharacterList&) = default;
};
// 1
struct AccountId {
  std::uint32_t account_id = 0;
  friend bool operator==(const AccountId&, const AccountId&) = default;
};
// 2: a failed log-in, or the end of a game session.
struct Disconnected {
  std::string reason;
  friend bool operator==(const Disconnected&, const Disconnected&) = default;
};
// 3
struct CharacterCreated {
  std::vector<CharacterEntry> characters;
  friend bool operator==(const CharacterCreated&, const CharacterCreated&) = default;
};
// 4
struct CharacterCreationFailed {
  std::string reason;
  friend bool operator==(const CharacterCreationFailed&, const CharacterCreationFailed&) = default;
};
// 5
struct CharacterListRefreshed {
  std::vector<CharacterEntry> characters;
  friend bool operator==(const CharacterListRefreshed&, const CharacterListRefreshed&) = default;
};
// 6
struct EnteredWorld {
  std::uint32_t creature_id = 0;
  core::Position position;
  friend bool operator==(const EnteredWorld&, const EnteredWorld&) = default;
};
// 7
struct MapChanged {
  core::Position position;
  friend bool operator==(const MapChanged&, const MapChanged&) = default;
};
// 8
struct WalkCancelled {
  core::Position position;
  friend bool operator==(const WalkCancelled&, const WalkCancelled&) = default;
};
// 9
struct CreatureSpeech {
  std::string speaker;
  std::string text;
  core::Position position;
  SpeakType kind = SpeakType::Say;
  friend bool operator==(const CreatureSpeech&, const CreatureSpeech&) = default;
};
// 10
struct PrivateSpeech {
  std::string speaker;
  std::string text;
  SpeakType kind = SpeakType::PrivateTo;
  friend bool operator==(const PrivateSpeech&, const PrivateSpeech&) = default;
};
// 11
struct ChannelSpeech {
  std::string speaker;
  std::string text;
  std::uint16_t channel_id = 0;
  SpeakType kind = SpeakType::ChannelYellow;
  friend bool operator==(const ChannelSpeech&, const ChannelSpeech&) = default;
};
// 12
struct ChannelList {
  std::vector<ChannelInfo> channels;
  friend bool operator==(const ChannelList&, const ChannelList&) = default;
};
// 13
struct ChannelOpened {
  std::string name;
  std::uint16_t channel_id = 0;
  friend bool operator==(const ChannelOpened&, const ChannelOpened&) = default;
};
// 14
struct PrivateChannelCreated {
  std::string name;
  std::uint16_t channel_id = 0;
  friend bool operator==(const PrivateChannelCreated&, const PrivateChannelCreated&) = default;
};
// 15
struct PrivateChatOpened {
  std::string name;
  friend bool operator==(const PrivateChatOpened&, const PrivateChatOpened&) = default;
};
// 16
struct ChannelClosed {
  std::uint16_t channel_id = 0;
  friend bool operator==(const ChannelClosed&, const ChannelClosed&) = default;
};
// 17
struct ReportChannelOpened {
  std::uint16_t channel_id = 0;
  friend bool operator==(const ReportChannelOpened&, const ReportChannelOpened&) = default;
};
// 18
struct ReportSpeech {
  std::string speaker;
  std::string text;
  std::uint32_t value = 0;  // read before the text
  friend bool operator==(const ReportSpeech&, const ReportSpeech&) = default;
};
// 19
struct ReportRemoved {
  std::string name;
  friend bool operator==(const ReportRemoved&, const ReportRemoved&) = default;
};
// 20
struct ReportCancelled {
  std::string name;
  friend bool operator==(const ReportCancelled&, const ReportCancelled&) = default;
};
// 21
struct ReportLocked {
  friend bool operator==(const ReportLocked&, const ReportLocked&) = default;
};
// 22: snapshot of the whole creature registry.
struct CreaturesUpdated {
  std::vector<CreatureInfo> creatures;
  friend bool operator==(const CreaturesUpdated&, const CreaturesUpdated&) = default;
};
// 23
struct NpcShopOpened {
  std::vector<NpcShopItem> items;
  std::uint32_t value = 0;  // the u32 that opens the message
  friend bool operator==(const NpcShopOpened&, const NpcShopOpened&) = default;
};
// 24
struct NpcShopClosed {
  friend bool operator==(const NpcShopClosed&, const NpcShopClosed&) = default;
};
// 25: absent when the server's present byte is 0.
struct NpcShopDepotItems {
  std::optional<DepotItems> depot;
  friend bool operator==(const NpcShopDepotItems&, const NpcShopDepotItems&) = default;
};
// 26
struct TextMessage {
  std::string text;
  std::uint8_t message_type = 0;
  friend bool operator==(const TextMessage&, const TextMessage&) = default;
};
// 27
struct PlayerStats {
  std::uint16_t health = 0;
  std::uint16_t max_health = 0;
  std::uint16_t capacity = 0;
  std::uint32_t experience = 0;
  std::uint16_t level = 0;
  std::uint16_t level_progress = 0;  // hundredths of a percent
  std::uint16_t mana = 0;
  std::uint16_t max_mana = 0;
  std::uint8_t magic_level = 0;
  std::uint16_t magic_level_progress = 0;
  std::uint8_t soul = 0;
  friend bool operator==(const PlayerStats&, const PlayerStats&) = default;
};
// 28
struct PlayerSkills {
  SkillValue fist, club, sword, axe, distance, shielding, fishing;
  friend bool operator==(const PlayerSkills&, const PlayerSkills&) = default;
};
// 29: the own creature's speed.
struct CreatureSpeed {
  std::uint16_t speed = 0;
  friend bool operator==(const CreatureSpeed&, const CreatureSpeed&) = default;
};
// 30
struct CustomA8 {
  std::string text;
  std::uint8_t value = 0;
  friend bool operator==(const CustomA8&, const CustomA8&) = default;
};
// 31: snapshot of all ten inventory slots, slot 1 first.
struct InventorySlot {
  std::array<std::optional<SlotItem>, kInventorySlots> slots;
  friend bool operator==(const InventorySlot&, const InventorySlot&) = default;
};
// 32: the first flag is bit 0 of the icon byte.
struct PlayerIcons {
  std::array<bool, 8> flags{};
  friend bool operator==(const PlayerIcons&, const PlayerIcons&) = default;
};
// 33: snapshot of all open containers.
struct ContainersChanged {
  std::vector<OpenContainer> containers;
  friend bool operator==(const ContainersChanged&, const ContainersChanged&) = default;
};
// 34
struct TargetCancelled {
  friend bool operator==(const TargetCancelled&, const TargetCancelled&) = default;
};
// 35
struct AnimatedText {
  std::string text;
  core::Position position;
  std::uint8_t colour = 0;
  friend bool operator==(const AnimatedText&, const AnimatedText&) = default;
};
// 36
struct MagicEffect {
  core::Position position;
  std::uint8_t effect = 0;
  friend bool operator==(const MagicEffect&, const MagicEffect&) = default;
};
// 37: snapshot of one tile's items (grounds excluded).
struct TileItemsChanged {
  std::vector<TileItem> items;
  core::Position position;
  friend bool operator==(const TileItemsChanged&, const TileItemsChanged&) = default;
};
// 38
struct GroundItemChanged {
  core::Position position;
  std::uint16_t item_id = 0;
  friend bool operator==(const GroundItemChanged&, const GroundItemChanged&) = default;
};
// 39
struct PlayerTurned {
  core::Direction direction = core::Direction::South;
  friend bool operator==(const PlayerTurned&, const PlayerTurned&) = default;
};
// 40
struct CreatureSquare {
  std::uint32_t creature_id = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const CreatureSquare&, const CreatureSquare&) = default;
};
// 41
struct OutfitWindow {
  std::uint16_t looktype = 0;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  friend bool operator==(const OutfitWindow&, const OutfitWindow&) = default;
};
// 42
struct Latency {
  std::uint32_t milliseconds = 0;
  friend bool operator==(const Latency&, const Latency&) = default;
};
// 43: own is true for the player's own offer (0x7D), false for the partner's (0x7E).
struct TradeOffered {
  std::string name;
  std::vector<SlotItem> items;
  bool own = false;
  friend bool operator==(const TradeOffered&, const TradeOffered&) = default;
};
// 44
struct TradeClosed {
  friend bool operator==(const TradeClosed&, const TradeClosed&) = default;
};
// 45: the two balances in wire order.
struct CoinBalance {
  std::uint32_t coins = 0;
  std::uint32_t reserved_coins = 0;
  friend bool operator==(const CoinBalance&, const CoinBalance&) = default;
};
// 46
struct CustomE0 {
  std::vector<EquipmentBonus> bonuses;
  std::uint16_t attack = 0;
  std::uint16_t defense = 0;
  std::uint16_t armor = 0;
  friend bool operator==(const CustomE0&, const CustomE0&) = default;
};
// 47
struct BestiaryList {
  std::vector<BestiaryEntry> entries;
  friend bool operator==(const BestiaryList&, const BestiaryList&) = default;
};
// 48
struct BestiaryDetail {
  net::BestiaryDetail detail;
  friend bool operator==(const BestiaryDetail&, const BestiaryDetail&) = default;
};
// 49
struct TitleList {
  net::TitleList titles;
  friend bool operator==(const TitleList&, const TitleList&) = default;
};
// 50
struct QuestLog {
  std::vector<QuestEntry> quests;
  friend bool operator==(const QuestLog&, const QuestLog&) = default;
};
// 51
struct KillTasks {
  std::vector<KillTask> tasks;
  friend bool operator==(const KillTasks&, const KillTasks&) = default;
};
// 52
struct KillUpdate {
  net::KillUpdate update;
  friend bool operator==(const KillUpdate&, const KillUpdate&) = default;
};
// 53
struct MarketData {
  net::MarketData data;
  friend bool operator==(const MarketData&, const MarketData&) = default;
};
// 54
struct MarketOffers {
  std::vector<MarketOffer> offers;
  friend bool operator==(const MarketOffers&, const MarketOffers&) = default;
};
// 55
struct LootboxReward {
  LootboxRoll roll;
  friend bool operator==(const LootboxReward&, const LootboxReward&) = default;
};
// 56
struct GuildInfo {
  net::GuildInfo info;
  friend bool operator==(const GuildInfo&, const GuildInfo&) = default;
};
// 57
struct HouseList {
  net::HouseList list;
  friend bool operator==(const HouseList&, const HouseList&) = default;
};
// 58
struct StoreOffers {
  net::StoreOffers offers;
  friend bool operator==(const StoreOffers&, const StoreOffers&) = default;
};
// 59
struct StoreStatus {
  net::StoreStatus status;
  friend bool operator==(const StoreStatus&, const StoreStatus&) = default;
};
// 60: the result of a coin transfer, in the shape of the store status.
struct SendCoinsResult {
  net::StoreStatus status;
  friend bool operator==(const SendCoinsResult&, const SendCoinsResult&) = default;
};
// 61
struct CoinPackages {
  std::vector<CoinPackage> packages;
  friend bool operator==(const CoinPackages&, const CoinPackages&) = default;
};
// 62
struct PixPayment {
  net::PixPayment payment;
  friend bool operator==(const PixPayment&, const PixPayment&) = default;
};
// 63: absent for the empty result (kind byte 0).
struct ForgeResult {
  std::optional<ForgeOutcome> outcome;
  friend bool operator==(const ForgeResult&, const ForgeResult&) = default;
};
// 64
struct HintShown {
  std::uint16_t hint_id = 0;
  std::string title;
  std::string text;
  friend bool operator==(const HintShown&, const HintShown&) = default;
};
// 65
struct HintRemoved {
  std::uint16_t hint_id = 0;
  friend bool operator==(const HintRemoved&, const HintRemoved&) = default;
};
// 66
struct CustomDE {
  std::vector<IdByte> entries;
  friend bool operator==(const CustomDE&, const CustomDE&) = default;
};
// 67: writable when the text as sent is shorter than the maximum length.
struct TextWindow {
  std::string text;
  std::string writer;
  std::string date;
  std::uint32_t window_id = 0;
  std::uint16_t item_id = 0;
  std::uint16_t max_length = 0;
  bool writable = false;
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};
// 68: also for ids that are not in the registry.
struct CreatureOutfit {
  std::uint32_t creature_id = 0;
  Outfit outfit;
  friend bool operator==(const CreatureOutfit&, const CreatureOutfit&) = default;
};
// 69
struct CreatureSkull {
  std::uint32_t creature_id = 0;
  std::uint8_t skull = 0;
  friend bool operator==(const CreatureSkull&, const CreatureSkull&) = default;
};
// 70
struct WorldLight {
  std::uint8_t level = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const WorldLight&, const WorldLight&) = default;
};
// 71
struct CreatureLight {
  std::uint32_t creature_id = 0;
  std::uint8_t level = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const CreatureLight&, const CreatureLight&) = default;
};
// 72
struct CreatureShield {
  std::uint32_t creature_id = 0;
  std::uint8_t shield = 0;
  friend bool operator==(const CreatureShield&, const CreatureShield&) = default;
};
// 73
struct DistanceEffect {
  core::Position from;
  core::Position to;
  std::uint8_t missile = 0;
  friend bool operator==(const DistanceEffect&, const DistanceEffect&) = default;
};
// 74: snapshot of the whole VIP list.
struct VipListChanged {
  std::vector<VipEntry> entries;
  friend bool operator==(const VipListChanged&, const VipListChanged&) = default;
};
// 75: every tile one map description (a full map, a floor change's floors or a strip) described, in
// reading order, each with its items (grounds excluded) as a run of one pool shared by all of them.
// A description that described no tile sends none. Applying the tiles in order gives what a
// TileItemsChanged per tile would.
struct TilesDescribed {
  struct Tile {
    core::Position position;
    std::uint32_t first_item = 0;  // index into items
    std::uint32_t item_count = 0;
    friend bool operator==(const Tile&, const Tile&) = default;
  };
  std::vector<Tile> tiles;
  std::vector<TileItem> items;

  std::span<const TileItem> items_of(const Tile& tile) const {
    return std::span<const TileItem>(items).subspan(tile.first_item, tile.item_count);
  }
  friend bool operator==(const TilesDescribed&, const TilesDescribed&) = default;
};

}  // namespace ev

using NetEventPayload =
    std::variant<ev::CharacterList, ev::AccountId, ev::Disconnected, ev::CharacterCreated, ev::CharacterCreationFailed,
                 ev::CharacterListRefreshed, ev::EnteredWorld, ev::MapChanged, ev::WalkCancelled, ev::CreatureSpeech,
                 ev::PrivateSpeech, ev::ChannelSpeech, ev::ChannelList, ev::ChannelOpened, ev::PrivateChannelCreated,
                 ev::PrivateChatOpened, ev::ChannelClosed, ev::ReportChannelOpened, ev::ReportSpeech, ev::ReportRemoved,
                 ev::ReportCancelled, ev::ReportLocked, ev::CreaturesUpdated, ev::NpcShopOpened, ev::NpcShopClosed,
                 ev::NpcShopDepotItems, ev::TextMessage, ev::PlayerStats, ev::PlayerSkills, ev::CreatureSpeed,
                 ev::CustomA8, ev::InventorySlot, ev::PlayerIcons, ev::ContainersChanged, ev::TargetCancelled,
                 ev::AnimatedText, ev::MagicEffect, ev::TileItemsChanged, ev::GroundItemChanged, ev::PlayerTurned,
                 ev::CreatureSquare, ev::OutfitWindow, ev::Latency, ev::TradeOffered, ev::TradeClosed, ev::CoinBalance,
                 ev::CustomE0, ev::BestiaryList, ev::BestiaryDetail, ev::TitleList, ev::QuestLog, ev::KillTasks,
                 ev::KillUpdate, ev::MarketData, ev::MarketOffers, ev::LootboxReward, ev::GuildInfo, ev::HouseList,
                 ev::StoreOffers, ev::StoreStatus, ev::SendCoinsResult, ev::CoinPackages, ev::PixPayment,
                 ev::ForgeResult, ev::HintShown, ev::HintRemoved, ev::CustomDE, ev::TextWindow, ev::CreatureOutfit,
                 ev::CreatureSkull, ev::WorldLight, ev::CreatureLight, ev::CreatureShield, ev::DistanceEffect,
                 ev::VipListChanged, ev::TilesDescribed>;

static_assert(std::variant_size_v<NetEventPayload> == 76, "one alternative per kind of event");

// Who sent an event.
enum class EventSource : std::uint8_t {
  Session,          // a game session; `generation` names it
  LogIn,            // the log-in worker; `attempt` names the attempt
  RefreshList,      // the character-list refresh worker
  CreateCharacter,  // the character-creation worker
};

struct NetEvent {
  NetEventPayload payload;
  EventSource source = EventSource::Session;
  // The generation of the game session that sent it (sessions count from 1); 0 for login workers.
  std::uint64_t generation = 0;
  // The attempt number of the login worker that sent it (counted from 1); 0 for sessions.
  std::uint64_t attempt = 0;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(payload);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&payload);
  }
};

}  // namespace kavra::net
