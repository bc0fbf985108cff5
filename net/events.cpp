#include "net/events.hpp"

#include <fmt/format.h>

namespace kavra::net {

namespace {

constexpr std::array<std::string_view, std::variant_size_v<NetEventPayload>> kEventNames{
    "CharacterList",
    "AccountId",
    "Disconnected",
    "CharacterCreated",
    "CharacterCreationFailed",
    "CharacterListRefreshed",
    "EnteredWorld",
    "MapChanged",
    "WalkCancelled",
    "CreatureSpeech",
    "PrivateSpeech",
    "ChannelSpeech",
    "ChannelList",
    "ChannelOpened",
    "PrivateChannelCreated",
    "PrivateChatOpened",
    "ChannelClosed",
    "ReportChannelOpened",
    "ReportSpeech",
    "ReportRemoved",
    "ReportCancelled",
    "ReportLocked",
    "CreaturesUpdated",
    "NpcShopOpened",
    "NpcShopClosed",
    "NpcShopDepotItems",
    "TextMessage",
    "PlayerStats",
    "PlayerSkills",
    "CreatureSpeed",
    "CustomA8",
    "InventorySlot",
    "PlayerIcons",
    "ContainersChanged",
    "TargetCancelled",
    "AnimatedText",
    "MagicEffect",
    "TileItemsChanged",
    "GroundItemChanged",
    "PlayerTurned",
    "CreatureSquare",
    "OutfitWindow",
    "Latency",
    "TradeOffered",
    "TradeClosed",
    "CoinBalance",
    "CustomE0",
    "BestiaryList",
    "BestiaryDetail",
    "TitleList",
    "QuestLog",
    "KillTasks",
    "KillUpdate",
    "MarketData",
    "MarketOffers",
    "LootboxReward",
    "GuildInfo",
    "HouseList",
    "StoreOffers",
    "StoreStatus",
    "SendCoinsResult",
    "CoinPackages",
    "PixPayment",
    "ForgeResult",
    "HintShown",
    "HintRemoved",
    "CustomDE",
    "TextWindow",
    "CreatureOutfit",
    "CreatureSkull",
    "WorldLight",
    "CreatureLight",
    "CreatureShield",
    "DistanceEffect",
    "VipListChanged",
    "TilesDescribed",
};

}  // namespace

std::string_view event_name(const NetEventPayload& payload) { return kEventNames[payload.index()]; }

std::string CharacterEntry::address_text() const {
  return fmt::format("{}.{}.{}.{}", address[0], address[1], address[2], address[3]);
}

}  // namespace kavra::net
