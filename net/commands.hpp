/*
 * Defines one plain struct per request and joins them in a variant, so a request is a single value
 * that an encoder can tell apart by its alternative. Structs without fields say everything through
 * their type. Nothing here checks a value: the limits noted beside fields must be kept by the code
 * that builds or encodes the command. A new request needs its struct, its place in the variant and
 * a new number in the count check at the end.
 */
#pragma once
// ClientCommand: every request a running game session can make. Each one is encoded into exactly one
// client message (net/encode.hpp); the request methods of NetClient build them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/types.hpp"
#include "net/commerce.hpp"
#include "net/cyclopedia.hpp"
#include "net/guild.hpp"
#include "net/protocol_types.hpp"

namespace kavra::net {

namespace cmd {

struct Walk {
  core::Direction direction = core::Direction::North;
};
// Diagonal turns send nothing.
struct Turn {
  core::Direction direction = core::Direction::North;
};
struct Logout {};
// A default-constructed value has no steps, so the builder must fill the list before handing it
// on.
struct AutoWalk {
  std::vector<core::Direction> steps;  // never empty
};
struct StopAutoWalk {};
// The receiver is optional so that having none differs from an empty name. The kind decides
// whether it is written, so setting a receiver alone does not get it sent.
struct Say {
  SpeakType kind = SpeakType::Say;
  std::optional<std::string> receiver;  // written only for kinds that carry one
  std::string text;
};
struct SayOnChannel {
  std::uint16_t channel = 0;
  SpeakType kind = SpeakType::ChannelYellow;
  std::string text;
};
struct RequestChannels {};
struct OpenChannel {
  std::uint16_t channel = 0;
};
struct CloseChannel {
  std::uint16_t channel = 0;
};
struct OpenPrivateChat {
  std::string name;
};
struct ProcessReport {
  std::string name;
};
struct CloseReport {
  std::string name;
};
struct CancelReport {};
struct CreatePrivateChannel {};
struct InviteToChannel {
  std::string name;
};
struct ExcludeFromChannel {
  std::string name;
};
struct WriteText {
  std::uint32_t window_id = 0;
  std::string text;
};
struct NpcBuy {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint16_t amount = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
};
struct NpcSell {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint16_t amount = 0;
  std::uint8_t flag = 0;
};
struct NpcSellFromDepot {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint16_t amount = 0;
};
struct OpenBackpack {
  std::uint16_t item_id = 0;
};
struct CloseContainer {
  std::uint8_t container = 0;
};
struct ContainerUp {
  std::uint8_t container = 0;
};
// The count is one byte, so 255 is the most one command can move; 300 converted to it would become
// 44. The shop commands above use a 16-bit amount instead.
struct MoveThing {
  ItemLocation from;
  ItemLocation to;
  std::uint16_t item_id = 0;
  std::uint8_t count = 0;
};
struct Attack {
  std::uint32_t creature_id = 0;  // 0 clears the target
};
struct CancelAttackFollow {};
// The three modes travel together, so changing one means filling in the current values of the
// other two, or the defaults would replace them.
struct SetFightModes {
  std::uint8_t stance = 0;
  std::uint8_t chase = 0;
  bool secure = false;
};
struct UseGroundItem {
  core::Position position;
  std::uint16_t item_id = 0;
  std::uint8_t stackpos = 0;
};
struct Look {
  ItemLocation location;
  std::uint16_t item_id = 0;
};
struct UseWith {
  ItemLocation from;
  std::uint16_t from_item_id = 0;
  ItemLocation to;
  std::uint16_t to_item_id = 0;
};
struct UseOnCreature {
  ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint32_t creature_id = 0;
};
struct RotateItem {
  core::Position position;
  std::uint16_t item_id = 0;
  std::uint8_t stackpos = 0;
};
struct Follow {
  std::uint32_t creature_id = 0;
};
struct RequestOutfit {};
struct SetOutfit {
  std::uint16_t look_type = 0;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;
};
struct AddVip {
  std::string name;
};
// Removal goes by creature id while AddVip goes by name, so the caller needs the id of the entry.
struct RemoveVip {
  std::uint32_t creature_id = 0;
};
// The use message with the first free container index.
struct UseItem {
  ItemLocation location;
  std::uint16_t item_id = 0;
};
// The use message with a chosen container index.
struct UseItemInWindow {
  ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint8_t container = 0;
};
// Uses the item at (container, slot) so that it opens in place of that container's window.
struct OpenContainerInWindow {
  std::uint8_t container = 0;
  std::uint8_t slot = 0;
  std::uint16_t item_id = 0;
};
struct RequestTrade {
  ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint32_t partner_id = 0;
};
struct LookInTrade {
  std::uint8_t side = 0;
  std::uint8_t index = 0;
};
struct AcceptTrade {};
struct CloseTrade {};
struct OpenStore {};
// The offer's kind is not carried, so the caller must know that a kind 2 offer needs the new
// character name in text.
struct StoreBuy {
  std::uint16_t offer_id = 0;
  std::string text;
};
struct SendCoins {
  std::string recipient;
  std::uint32_t amount = 0;
};
// The kind is a plain number, so values outside PixRequestKind fit too: a kind of 7 is encoded as
// a cancel. The package id matters only for a purchase.
struct PixRequest {
  std::uint16_t kind = 0;  // PixRequestKind value
  std::uint16_t package_id = 0;
};
struct CustomFB {
  std::vector<std::uint32_t> ids;  // never empty; at most 100 are sent
};
// A default-constructed request holds the variant's first alternative, ListBestiary, so an unset
// one is still a valid query.
struct CyclopediaRequest {
  CyclopediaQuery request;
};
struct ForgeRequest {
  std::uint8_t operation = 0;
  std::uint8_t option = 0;
  std::vector<ForgeSlotEntry> slots;
  std::uint32_t reference_present = 0;  // bit 0
  std::uint32_t reference = 0;
};
struct LootboxDone {};
struct HintRead {
  std::uint16_t hint_id = 0;
};
// The net:: prefix is required: inside this struct the bare name means the struct itself, which
// cannot contain a member of its own type. GuildRequest below needs it for the same reason.
struct MarketRequest {
  net::MarketRequest request;
};
struct GuildRequest {
  net::GuildRequest request;
};
struct InviteToParty {
  std::uint32_t creature_id = 0;
};
struct JoinParty {
  std::uint32_t leader_id = 0;
};
struct RevokePartyInvitation {
  std::uint32_t creature_id = 0;
};
struct PassPartyLeadership {
  std::uint32_t creature_id = 0;
};
struct LeaveParty {};
// Carries the wanted state rather than a toggle, so sending it twice asks for the same thing.
struct SetSharedExperience {
  bool enabled = false;
};

}  // namespace cmd

using ClientCommand =
    std::variant<cmd::Walk, cmd::Turn, cmd::Logout, cmd::AutoWalk, cmd::StopAutoWalk, cmd::Say, cmd::SayOnChannel,
                 cmd::RequestChannels, cmd::OpenChannel, cmd::CloseChannel, cmd::OpenPrivateChat, cmd::ProcessReport,
                 cmd::CloseReport, cmd::CancelReport, cmd::CreatePrivateChannel, cmd::InviteToChannel,
                 cmd::ExcludeFromChannel, cmd::WriteText, cmd::NpcBuy, cmd::NpcSell, cmd::NpcSellFromDepot,
                 cmd::OpenBackpack, cmd::CloseContainer, cmd::ContainerUp, cmd::MoveThing, cmd::Attack,
                 cmd::CancelAttackFollow, cmd::SetFightModes, cmd::UseGroundItem, cmd::Look, cmd::UseWith,
                 cmd::UseOnCreature, cmd::RotateItem, cmd::Follow, cmd::RequestOutfit, cmd::SetOutfit, cmd::AddVip,
                 cmd::RemoveVip, cmd::UseItem, cmd::UseItemInWindow, cmd::OpenContainerInWindow, cmd::RequestTrade,
                 cmd::LookInTrade, cmd::AcceptTrade, cmd::CloseTrade, cmd::OpenStore, cmd::StoreBuy, cmd::SendCoins,
                 cmd::PixRequest, cmd::CustomFB, cmd::CyclopediaRequest, cmd::ForgeRequest, cmd::LootboxDone,
                 cmd::HintRead, cmd::MarketRequest, cmd::GuildRequest, cmd::InviteToParty, cmd::JoinParty,
                 cmd::RevokePartyInvitation, cmd::PassPartyLeadership, cmd::LeaveParty, cmd::SetSharedExperience>;

inline constexpr std::size_t kClientCommandCount = std::variant_size_v<ClientCommand>;
// Adding or dropping an alternative stops the build until this number is changed too. Only the
// number is compared, so swapping two alternatives passes unnoticed.
static_assert(kClientCommandCount == 62, "one alternative per client message kind");

}  // namespace kavra::net
