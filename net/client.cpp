// [SECTION] EventSink
// [SECTION] Workers
// [SECTION] Commands and events
// [SECTION] Request methods

#include "net/client.hpp"

#include "core/fatal.hpp"

namespace kavra::net {

namespace {

// Turns calls from the rest of the client into commands for one running game session, and numbers
// what workers send back so stale results can be told apart. Request methods build a command and
// pass it to send_command, which queues it through the sender in command_slot_; start_session
// swaps that sender and raises the generation. Going the other way, workers push events through an
// EventSink that stamps them, poll_events drains them and is_current compares the stamp with the
// latest number. Login workers are counted separately, in the three counters that login_slot
// indexes; a Session source is fatal there.
std::size_t login_slot(EventSource source) {
  switch (source) {
    case EventSource::LogIn:
      return 0;
    case EventSource::RefreshList:
      return 1;
    case EventSource::CreateCharacter:
      return 2;
    case EventSource::Session:
      break;
  }
  core::fatal("a game session is not a login worker; start it with start_session()");
}

constexpr std::uint16_t kCreaturePushItemId = 99;
// move_in_container uses this as the destination slot whatever container it is given.
constexpr std::uint8_t kContainerEndSlot = 254;

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] EventSink
// ---------------------------------------------------------------------------------------------

bool EventSink::send(NetEventPayload payload) {
  // Both numbers start at 0 and just one is filled in below, so an event carries either a
  // generation or an attempt, never both.
  NetEvent event{std::move(payload), source_, 0, 0};
  if (source_ == EventSource::Session) {
    event.generation = number_;
  } else {
    // Any source other than Session is taken to be a login worker.
    event.attempt = number_;
  }
  return sender_.try_send(std::move(event)).has_value();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Workers
// ---------------------------------------------------------------------------------------------

NetClient::NetClient() : NetClient(core::make_channel<NetEvent>()) {}

// Taking the pair as a parameter lets both members come from a single make_channel call. Each
// initializer moves a different half, so neither reads a moved-from value. Two separate calls
// would leave a sender and a receiver that are not connected.
NetClient::NetClient(std::pair<core::Sender<NetEvent>, core::Receiver<NetEvent>> channel)
    : event_sender_(std::move(channel.first)), event_receiver_(std::move(channel.second)) {}

NetClient::~NetClient() {
  std::lock_guard lock(command_lock_);
  // Set before the sender goes away: a session that finds its channel disconnected can then read
  // the flag and tell a shutdown from a replacement by a newer session. The flag is shared, so a
  // session that outlives this object can still read it.
  closing_->store(true);
  command_slot_.reset();
}

// Swaps the sender and raises the generation under one lock, so send_command cannot run between
// the two steps. The first call returns 1. After a second call returns 2, events stamped 1 no
// longer pass is_current.
std::uint64_t NetClient::replace_command_sender(core::Sender<ClientCommand> sender) {
  std::lock_guard lock(command_lock_);
  // The old sender goes first, so the old session's receiver disconnects once it is drained.
  command_slot_.reset();
  command_slot_.emplace(std::move(sender));
  return ++generation_;
}

SessionChannels NetClient::start_session() {
  auto [sender, receiver] = core::make_channel<ClientCommand>();
  // The sender is installed before the caller has the receiver, so commands can be queued for the
  // new session before its worker starts reading.
  const std::uint64_t generation = replace_command_sender(std::move(sender));
  // The sink gets its own copy of the event sender. closing_ is handed over as a pointer to const,
  // so a session can read the flag but not set it.
  return SessionChannels{generation, std::move(receiver), EventSink(event_sender_, EventSource::Session, generation),
                         closing_};
}

EventSink NetClient::begin_login_attempt(EventSource source) {
  // The atomic increment gives each call its own number, starting at 1, which leaves 0 to mean
  // that no attempt was made. Sources count separately: a new RefreshList attempt does not make a
  // running LogIn attempt stale.
  const std::uint64_t attempt = ++login_attempts_[login_slot(source)];
  return EventSink(event_sender_, source, attempt);
}

// Accepts login sources only, since login_slot ends in a fatal error for Session.
std::uint64_t NetClient::latest_login_attempt(EventSource source) const {
  return login_attempts_[login_slot(source)].load();
}

bool NetClient::is_current(const NetEvent& event) const {
  // Session must be handled first, because latest_login_attempt would treat it as fatal. For login
  // events, if attempt 2 has begun, an event stamped 1 compares 1 with 2 and is stale.
  if (event.source == EventSource::Session) return event.generation == generation_.load();
  return event.attempt == latest_login_attempt(event.source);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Commands and events
// ---------------------------------------------------------------------------------------------

bool NetClient::send_command(ClientCommand command) {
  // Held through the send as well as the check, so the slot cannot be emptied or refilled while
  // its sender is in use.
  std::lock_guard lock(command_lock_);
  // The slot is empty until the first session starts. A session ending does not clear it; that
  // case shows up as a failed send below.
  if (!command_slot_) return false;
  // A session that has ended has released its receiver: the send fails and the command is dropped.
  return command_slot_->try_send(std::move(command)).has_value();
}

// Returns events from superseded sessions and login attempts too. Nothing is filtered here, so the
// caller has to check is_current before acting on one.
std::vector<NetEvent> NetClient::poll_events() {
  std::vector<NetEvent> events;
  while (auto event = event_receiver_.try_recv()) events.push_back(std::move(*event));
  return events;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Request methods
// ---------------------------------------------------------------------------------------------

void NetClient::walk(core::Direction direction) { send_command(cmd::Walk{direction}); }
void NetClient::turn(core::Direction direction) { send_command(cmd::Turn{direction}); }
void NetClient::logout() { send_command(cmd::Logout{}); }
void NetClient::auto_walk(std::vector<core::Direction> steps) {
  if (steps.empty()) return;
  send_command(cmd::AutoWalk{std::move(steps)});
}
void NetClient::stop_auto_walk() { send_command(cmd::StopAutoWalk{}); }
// Forwards kind and receiver as given, so matching them is up to the caller; nullopt means no
// receiver.
void NetClient::say(SpeakType kind, std::optional<std::string> receiver, std::string text) {
  send_command(cmd::Say{kind, std::move(receiver), std::move(text)});
}
void NetClient::say_on_channel(std::uint16_t channel, SpeakType kind, std::string text) {
  send_command(cmd::SayOnChannel{channel, kind, std::move(text)});
}
void NetClient::request_channels() { send_command(cmd::RequestChannels{}); }
void NetClient::open_channel(std::uint16_t channel) { send_command(cmd::OpenChannel{channel}); }
void NetClient::close_channel(std::uint16_t channel) { send_command(cmd::CloseChannel{channel}); }
void NetClient::open_private_chat(std::string name) { send_command(cmd::OpenPrivateChat{std::move(name)}); }
void NetClient::process_report(std::string name) { send_command(cmd::ProcessReport{std::move(name)}); }
void NetClient::close_report(std::string name) { send_command(cmd::CloseReport{std::move(name)}); }
void NetClient::cancel_report() { send_command(cmd::CancelReport{}); }
void NetClient::create_private_channel() { send_command(cmd::CreatePrivateChannel{}); }
void NetClient::invite_to_channel(std::string name) { send_command(cmd::InviteToChannel{std::move(name)}); }
void NetClient::exclude_from_channel(std::string name) { send_command(cmd::ExcludeFromChannel{std::move(name)}); }
void NetClient::write_text(std::uint32_t window_id, std::string text) {
  send_command(cmd::WriteText{window_id, std::move(text)});
}
void NetClient::npc_buy(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount, bool flag_a, bool flag_b) {
  // The command stores the flags as bytes: flag_a true and flag_b false become 1 and 0. Their
  // order matters, since swapped flags would still compile.
  send_command(cmd::NpcBuy{item_id, subtype, amount, std::uint8_t(flag_a ? 1 : 0), std::uint8_t(flag_b ? 1 : 0)});
}
void NetClient::npc_sell(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount, bool flag) {
  send_command(cmd::NpcSell{item_id, subtype, amount, std::uint8_t(flag ? 1 : 0)});
}
void NetClient::npc_sell_from_depot(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount) {
  send_command(cmd::NpcSellFromDepot{item_id, subtype, amount});
}
void NetClient::open_backpack(std::uint16_t item_id) { send_command(cmd::OpenBackpack{item_id}); }
void NetClient::close_container(std::uint8_t container) { send_command(cmd::CloseContainer{container}); }
void NetClient::container_up(std::uint8_t container) { send_command(cmd::ContainerUp{container}); }
void NetClient::move_creature(core::Position from, core::Position to) {
  // No creature id goes along, so the creature is identified only by the position it is moved
  // from.
  send_command(cmd::MoveThing{ItemLocation::ground(from, 0), ItemLocation::ground(to, 0), kCreaturePushItemId, 1});
}
void NetClient::move_in_container(std::uint8_t container, std::uint8_t slot, std::uint16_t item_id,
                                  std::uint8_t count) {
  // Both ends name the same container: slot 5 of container 2 goes from (2, 5) to (2, 254). Use
  // move_item to move between containers.
  send_command(cmd::MoveThing{ItemLocation::container(container, slot),
                              ItemLocation::container(container, kContainerEndSlot), item_id, count});
}
void NetClient::move_item(ItemLocation from, ItemLocation to, std::uint16_t item_id, std::uint8_t count) {
  send_command(cmd::MoveThing{from, to, item_id, count});
}
void NetClient::attack(std::uint32_t creature_id) { send_command(cmd::Attack{creature_id}); }
void NetClient::cancel_attack_follow() { send_command(cmd::CancelAttackFollow{}); }
// All three modes travel in one command, so changing one means passing the current values of the
// other two.
void NetClient::set_fight_modes(std::uint8_t stance, std::uint8_t chase, bool secure) {
  send_command(cmd::SetFightModes{stance, chase, secure});
}
void NetClient::use_ground_item(core::Position position, std::uint16_t item_id, std::uint8_t stackpos) {
  send_command(cmd::UseGroundItem{position, item_id, stackpos});
}
void NetClient::look(ItemLocation location, std::uint16_t item_id) { send_command(cmd::Look{location, item_id}); }
// Shares the Look command with look(), after wrapping the position and stack position in a ground
// location.
void NetClient::look_on_ground(core::Position position, std::uint16_t item_id, std::uint8_t stackpos) {
  send_command(cmd::Look{ItemLocation::ground(position, stackpos), item_id});
}
void NetClient::use_with(ItemLocation from, std::uint16_t from_item_id, ItemLocation to, std::uint16_t to_item_id) {
  send_command(cmd::UseWith{from, from_item_id, to, to_item_id});
}
// Only the target has to be on the ground; the item being used may be at any ItemLocation.
void NetClient::use_with_on_ground(ItemLocation from, std::uint16_t from_item_id, core::Position to,
                                   std::uint16_t to_item_id, std::uint8_t to_stackpos) {
  send_command(cmd::UseWith{from, from_item_id, ItemLocation::ground(to, to_stackpos), to_item_id});
}
void NetClient::use_on_creature(ItemLocation location, std::uint16_t item_id, std::uint32_t creature_id) {
  send_command(cmd::UseOnCreature{location, item_id, creature_id});
}
void NetClient::rotate_item(core::Position position, std::uint16_t item_id, std::uint8_t stackpos) {
  send_command(cmd::RotateItem{position, item_id, stackpos});
}
void NetClient::follow(std::uint32_t creature_id) { send_command(cmd::Follow{creature_id}); }
void NetClient::request_outfit() { send_command(cmd::RequestOutfit{}); }
// Sends the whole outfit at once. The four colours share a type, so a swapped pair compiles
// without complaint.
void NetClient::set_outfit(std::uint16_t look_type, std::uint8_t head, std::uint8_t body, std::uint8_t legs,
                           std::uint8_t feet) {
  send_command(cmd::SetOutfit{look_type, head, body, legs, feet});
}
// Copies the name, because the queued command can outlive the text that the view points to.
void NetClient::add_vip(std::string_view name) { send_command(cmd::AddVip{std::string(name)}); }
void NetClient::remove_vip(std::uint32_t creature_id) { send_command(cmd::RemoveVip{creature_id}); }
void NetClient::use_item(ItemLocation location, std::uint16_t item_id) {
  send_command(cmd::UseItem{location, item_id});
}
void NetClient::use_item_in_window(ItemLocation location, std::uint16_t item_id, std::uint8_t container) {
  send_command(cmd::UseItemInWindow{location, item_id, container});
}
void NetClient::open_container_in_window(std::uint8_t container, std::uint8_t slot, std::uint16_t item_id) {
  send_command(cmd::OpenContainerInWindow{container, slot, item_id});
}
void NetClient::request_trade(ItemLocation location, std::uint16_t item_id, std::uint32_t partner_id) {
  send_command(cmd::RequestTrade{location, item_id, partner_id});
}
void NetClient::look_in_trade(std::uint8_t side, std::uint8_t index) { send_command(cmd::LookInTrade{side, index}); }
void NetClient::accept_trade() { send_command(cmd::AcceptTrade{}); }
void NetClient::close_trade() { send_command(cmd::CloseTrade{}); }
void NetClient::open_store() { send_command(cmd::OpenStore{}); }
void NetClient::store_buy(std::uint16_t offer_id, std::string text) {
  send_command(cmd::StoreBuy{offer_id, std::move(text)});
}
void NetClient::send_coins(std::string recipient, std::uint32_t amount) {
  send_command(cmd::SendCoins{std::move(recipient), amount});
}
void NetClient::pix_request(std::uint16_t kind, std::uint16_t package_id) {
  send_command(cmd::PixRequest{kind, package_id});
}
void NetClient::custom_fb(std::vector<std::uint32_t> ids) {
  if (ids.empty()) return;
  send_command(cmd::CustomFB{std::move(ids)});
}
void NetClient::cyclopedia_request(CyclopediaQuery request) {
  // Built in place: gcc 12 at -O2 takes a moved temporary of this variant for uninitialised.
  send_command(ClientCommand(std::in_place_type<cmd::CyclopediaRequest>, std::move(request)));
}
// reference_present is passed on beside reference and not derived from it, so the caller must set
// both consistently.
void NetClient::forge_request(std::uint8_t operation, std::uint8_t option, std::vector<ForgeSlotEntry> slots,
                              std::uint32_t reference_present, std::uint32_t reference) {
  send_command(cmd::ForgeRequest{operation, option, std::move(slots), reference_present, reference});
}
void NetClient::lootbox_done() { send_command(cmd::LootboxDone{}); }
void NetClient::hint_read(std::uint16_t hint_id) { send_command(cmd::HintRead{hint_id}); }
// The two types share a name: the net::MarketRequest argument is wrapped in cmd::MarketRequest,
// which is the command that gets queued. guild_request does the same.
void NetClient::market_request(MarketRequest request) { send_command(cmd::MarketRequest{std::move(request)}); }
void NetClient::guild_request(GuildRequest request) { send_command(cmd::GuildRequest{std::move(request)}); }
void NetClient::invite_to_party(std::uint32_t creature_id) { send_command(cmd::InviteToParty{creature_id}); }
void NetClient::join_party(std::uint32_t leader_id) { send_command(cmd::JoinParty{leader_id}); }
void NetClient::revoke_party_invitation(std::uint32_t creature_id) {
  send_command(cmd::RevokePartyInvitation{creature_id});
}
void NetClient::pass_party_leadership(std::uint32_t creature_id) {
  send_command(cmd::PassPartyLeadership{creature_id});
}
void NetClient::leave_party() { send_command(cmd::LeaveParty{}); }
// Carries the wanted state and not a toggle, so repeating a call asks for the same result.
void NetClient::set_shared_experience(bool enabled) { send_command(cmd::SetSharedExperience{enabled}); }

}  // namespace kavra::net
