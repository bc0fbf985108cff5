// Encoders of the cyclopedia (0xFC), market (0xFD), store (0xF8), coin (0xF7), Pix (0xF1), guild
// (0xF9) and forge (0xF4) client messages.

#include <algorithm>

#include "net/commerce.hpp"
#include "net/cyclopedia.hpp"
#include "net/guild.hpp"

namespace kavra::net {

namespace {

// Writes the fields behind the sub-command byte. std::visit picks the exact overload for a query
// that has one and the template for the rest, which write nothing. A new query with fields needs
// its own overload: without one it still compiles, but goes out with no fields.
struct CyclopediaFields {
  MessageWriter& w;
  void operator()(const cyclopedia_query::StartKillTask& q) const { w.string(q.task_name); }
  void operator()(const cyclopedia_query::ListHouses& q) const { w.u32(q.town_id); }
  void operator()(const cyclopedia_query::BidOnHouse& q) const { w.u32(q.house_id).u64(q.amount); }
  void operator()(const cyclopedia_query::ShowBestiaryPage& q) const { w.string(q.creature_name); }
  void operator()(const cyclopedia_query::ChooseTitle& q) const { w.u8(q.title_id); }
  template <class Empty>
  void operator()(const Empty&) const {}
};

struct MarketFields {
  MessageWriter& w;
  void operator()(const market_request::CreateItemOffer& r) const {
    // These fields take 16 bytes: three u16, one u64 and two single bytes.
    w.u16(r.depot_index).u16(r.item_id).u16(r.amount).u64(r.price).u8(r.duration_days).u8(r.anonymous ? 1 : 0);
  }
  void operator()(const market_request::Buy& r) const { w.u32(r.offer_id).u32(r.amount); }
  void operator()(const market_request::CancelOffer& r) const { w.u32(r.offer_id); }
  void operator()(const market_request::CreateCoinOffer& r) const {
    w.u32(r.coins).u64(r.price).u8(r.duration_days).u8(r.anonymous ? 1 : 0);
  }
  template <class Empty>
  void operator()(const Empty&) const {}
};

struct GuildFields {
  MessageWriter& w;
  void operator()(const guild_request::FoundGuild& r) const { w.string(r.guild_name); }
  void operator()(const guild_request::InvitePlayer& r) const { w.string(r.character_name); }
  void operator()(const guild_request::RevokeInvitation& r) const { w.string(r.character_name); }
  void operator()(const guild_request::AcceptInvitation& r) const { w.u32(r.guild_id); }
  void operator()(const guild_request::DeclineInvitation& r) const { w.u32(r.guild_id); }
  void operator()(const guild_request::KickMember& r) const { w.string(r.member_name); }
  void operator()(const guild_request::PromoteMember& r) const { w.string(r.member_name); }
  void operator()(const guild_request::DemoteMember& r) const { w.string(r.member_name); }
  void operator()(const guild_request::PassLeadership& r) const { w.string(r.member_name); }
  void operator()(const guild_request::SetMessageOfTheDay& r) const { w.string(r.text); }
  template <class Empty>
  void operator()(const Empty&) const {}
};

}  // namespace

std::expected<Bytes, std::string> encode_cyclopedia_request(const CyclopediaQuery& query) {
  MessageWriter w(0xFC);
  // The sub-command is the alternative's position in the variant, so the order of CyclopediaQuery
  // is part of the protocol: inserting one in the middle renumbers those behind it.
  w.u8(static_cast<std::uint8_t>(query.index()));
  std::visit(CyclopediaFields{w}, query);
  return std::move(w).finish();
}

Bytes encode_market_request(const MarketRequest& request) {
  MessageWriter w(0xFD);
  // Here the number comes from the request type itself, so reordering MarketRequest changes no
  // byte. The decay_t is needed because r is a reference, and a reference type has no members to
  // name.
  w.u8(std::visit([](const auto& r) { return std::decay_t<decltype(r)>::kSubCommand; }, request));
  std::visit(MarketFields{w}, request);
  return w.buffer();
}

std::expected<Bytes, std::string> encode_store_buy(std::uint16_t offer_id, std::string_view text) {
  return std::move(MessageWriter(0xF8).u16(offer_id).string(text)).finish();
}

std::expected<Bytes, std::string> encode_send_coins(std::string_view recipient, std::uint32_t coins) {
  return std::move(MessageWriter(0xF7).string(recipient).u32(coins)).finish();
}

// A kind that is neither ListPackages nor Buy takes the default branch and goes out as sub-command
// 2; package_id matters to Buy alone.
Bytes encode_pix_request(std::uint16_t kind, std::uint16_t package_id) {
  switch (static_cast<PixRequestKind>(kind)) {
    case PixRequestKind::ListPackages:
      return {0xF1, 0x00};
    case PixRequestKind::Buy:
      // Low byte first: package 300 (0x012C) goes out as F1 01 2C 01.
      return {0xF1, 0x01, std::uint8_t(package_id), std::uint8_t(package_id >> 8)};
    default:
      return {0xF1, 0x02};
  }
}

std::expected<Bytes, std::string> encode_guild_request(const GuildRequest& request) {
  MessageWriter w(0xF9);
  // The variant index is the sub-command here too, so the order of GuildRequest must stay fixed.
  w.u8(static_cast<std::uint8_t>(request.index()));
  std::visit(GuildFields{w}, request);
  return std::move(w).finish();
}

Bytes encode_forge_request(std::uint8_t operation, std::uint8_t option, const std::vector<ForgeSlotEntry>& slots,
                           std::uint32_t reference_present, std::uint32_t reference) {
  // Entries past kMaxForgeItems are left out. The count byte and the loop share n, so the count
  // matches the entries that follow.
  const std::size_t n = std::min(slots.size(), kMaxForgeItems);
  MessageWriter w(0xF4);
  w.u8(operation).u8(option).u8(static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto l = wire_location(slots[i].location);
    w.u16(l.x).u16(l.y).u8(l.z).u16(slots[i].item_id);
  }
  // Only bit 0 counts: 1 and 3 append the marker and the reference, 5 bytes, while 0 and 2 end the
  // message after the slots.
  if (reference_present & 1) w.u8(kForgeReferenceMarker).u32(reference);
  return w.buffer();
}

}  // namespace kavra::net
