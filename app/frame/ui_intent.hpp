#pragma once
// UiIntent: the one way the screens, the HUD and most game windows ask the frame for work. During
// the UI pass they append intents to the frame's list; right after the pass the frame carries them
// out once, in push order, and empties the list. Nothing here acts: these are plain values.
//
// The variant's index is the intent's tag (0 to 42); the order of the alternatives below is fixed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/types.hpp"
#include "net/protocol_types.hpp"
#include "platform/secret_text.hpp"

namespace kavra::app {

namespace intent {

// 0: log in with these credentials; `remember` keeps them in login.dat once the login succeeds.
struct Login {
  bool remember = false;
  std::string email;
  platform::SecretText password;
  friend bool operator==(const Login&, const Login&) = default;
};
// 1: the web site's account page in the browser.
struct OpenAccountPage {
  friend bool operator==(const OpenAccountPage&, const OpenAccountPage&) = default;
};
// 2: give up the running login attempt.
struct CancelLogin {
  friend bool operator==(const CancelLogin&, const CancelLogin&) = default;
};
// 3: enter the world with the character at this index of the list.
struct SelectCharacter {
  std::uint64_t index = 0;
  friend bool operator==(const SelectCharacter&, const SelectCharacter&) = default;
};
// 4
struct BackToLogin {
  friend bool operator==(const BackToLogin&, const BackToLogin&) = default;
};
// 5
struct CreateCharacter {
  std::uint8_t sex = 0;
  std::string name;
  friend bool operator==(const CreateCharacter&, const CreateCharacter&) = default;
};
// 6
struct KeyboardWalk {
  core::Direction direction = core::Direction::North;
  friend bool operator==(const KeyboardWalk&, const KeyboardWalk&) = default;
};
// 7
struct KeyboardTurn {
  core::Direction direction = core::Direction::North;
  friend bool operator==(const KeyboardTurn&, const KeyboardTurn&) = default;
};
// 8
struct Say {
  net::SpeakType kind = net::SpeakType::Say;
  std::optional<std::string> receiver;
  std::string text;
  friend bool operator==(const Say&, const Say&) = default;
};
// 9
struct SayOnChannel {
  net::SpeakType kind = net::SpeakType::Say;
  std::uint16_t channel = 0;
  std::string text;
  friend bool operator==(const SayOnChannel&, const SayOnChannel&) = default;
};
// 10
struct RequestChannels {
  friend bool operator==(const RequestChannels&, const RequestChannels&) = default;
};
// 11
struct OpenChannel {
  std::uint16_t channel = 0;
  friend bool operator==(const OpenChannel&, const OpenChannel&) = default;
};
// 12
struct CloseChannel {
  std::uint16_t channel = 0;
  friend bool operator==(const CloseChannel&, const CloseChannel&) = default;
};
// 13
struct OpenPrivateChat {
  std::string name;
  friend bool operator==(const OpenPrivateChat&, const OpenPrivateChat&) = default;
};
// 14
struct CreatePrivateChannel {
  friend bool operator==(const CreatePrivateChannel&, const CreatePrivateChannel&) = default;
};
// 15
struct InviteToChannel {
  std::string name;
  friend bool operator==(const InviteToChannel&, const InviteToChannel&) = default;
};
// 16
struct ExcludeFromChannel {
  std::string name;
  friend bool operator==(const ExcludeFromChannel&, const ExcludeFromChannel&) = default;
};
// 17
struct ProcessReport {
  std::string name;
  friend bool operator==(const ProcessReport&, const ProcessReport&) = default;
};
// 18
struct CloseReport {
  std::string name;
  friend bool operator==(const CloseReport&, const CloseReport&) = default;
};
// 19
struct CancelReport {
  friend bool operator==(const CancelReport&, const CancelReport&) = default;
};
// 20
struct Logout {
  friend bool operator==(const Logout&, const Logout&) = default;
};
// 21
struct LookItem {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const LookItem&, const LookItem&) = default;
};
// 22
struct Quit {
  friend bool operator==(const Quit&, const Quit&) = default;
};
// 23
struct ToggleStore {
  friend bool operator==(const ToggleStore&, const ToggleStore&) = default;
};
// 24
struct ToggleCyclopedia {
  friend bool operator==(const ToggleCyclopedia&, const ToggleCyclopedia&) = default;
};
// 25
struct ToggleGuild {
  friend bool operator==(const ToggleGuild&, const ToggleGuild&) = default;
};
// 26
struct SaveLayoutPreset {
  std::string name;
  friend bool operator==(const SaveLayoutPreset&, const SaveLayoutPreset&) = default;
};
// 27
struct ApplyLayoutPreset {
  std::string name;
  friend bool operator==(const ApplyLayoutPreset&, const ApplyLayoutPreset&) = default;
};
// 28
struct DeleteLayoutPreset {
  std::string name;
  friend bool operator==(const DeleteLayoutPreset&, const DeleteLayoutPreset&) = default;
};
// 29
struct OpenBackpack {
  friend bool operator==(const OpenBackpack&, const OpenBackpack&) = default;
};
// 30
struct MoveItem {
  std::uint8_t count = 0;
  std::uint16_t item_id = 0;
  net::ItemLocation from;
  net::ItemLocation to;
  friend bool operator==(const MoveItem&, const MoveItem&) = default;
};
// 31
struct UseItem {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const UseItem&, const UseItem&) = default;
};
// 32: the target of a pending use-with.
struct ItemClick {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const ItemClick&, const ItemClick&) = default;
};
// 33: the context menu of an inventory item, opening at the screen point (x, y).
struct ItemMenu {
  std::uint16_t item_id = 0;
  std::uint32_t inventory_slot = 0;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ItemMenu&, const ItemMenu&) = default;
};
// 34
struct Attack {
  std::uint32_t creature_id = 0;
  friend bool operator==(const Attack&, const Attack&) = default;
};
// 35
struct StopActions {
  friend bool operator==(const StopActions&, const StopActions&) = default;
};
// 36
struct ToggleBattleList {
  friend bool operator==(const ToggleBattleList&, const ToggleBattleList&) = default;
};
// 37
struct MinimapZoom {
  std::int32_t delta = 0;
  friend bool operator==(const MinimapZoom&, const MinimapZoom&) = default;
};
// 38
struct MinimapFloor {
  std::int32_t delta = 0;
  friend bool operator==(const MinimapFloor&, const MinimapFloor&) = default;
};
// 39: attack mode 0 to 2 as the combat buttons number them.
struct SetFightModes {
  std::uint8_t attack_mode = 0;
  bool chase = false;
  bool attack_unmarked = false;
  friend bool operator==(const SetFightModes&, const SetFightModes&) = default;
};
// 40
struct ToggleVipList {
  friend bool operator==(const ToggleVipList&, const ToggleVipList&) = default;
};
// 41
struct ToggleIgnoreList {
  friend bool operator==(const ToggleIgnoreList&, const ToggleIgnoreList&) = default;
};
// 42
struct DismissOldestSpeech {
  friend bool operator==(const DismissOldestSpeech&, const DismissOldestSpeech&) = default;
};

}  // namespace intent

using UiIntent =
    std::variant<intent::Login, intent::OpenAccountPage, intent::CancelLogin, intent::SelectCharacter,
                 intent::BackToLogin, intent::CreateCharacter, intent::KeyboardWalk, intent::KeyboardTurn, intent::Say,
                 intent::SayOnChannel, intent::RequestChannels, intent::OpenChannel, intent::CloseChannel,
                 intent::OpenPrivateChat, intent::CreatePrivateChannel, intent::InviteToChannel,
                 intent::ExcludeFromChannel, intent::ProcessReport, intent::CloseReport, intent::CancelReport,
                 intent::Logout, intent::LookItem, intent::Quit, intent::ToggleStore, intent::ToggleCyclopedia,
                 intent::ToggleGuild, intent::SaveLayoutPreset, intent::ApplyLayoutPreset, intent::DeleteLayoutPreset,
                 intent::OpenBackpack, intent::MoveItem, intent::UseItem, intent::ItemClick, intent::ItemMenu,
                 intent::Attack, intent::StopActions, intent::ToggleBattleList, intent::MinimapZoom,
                 intent::MinimapFloor, intent::SetFightModes, intent::ToggleVipList, intent::ToggleIgnoreList,
                 intent::DismissOldestSpeech>;

inline constexpr std::size_t k_ui_intent_count = 43;
static_assert(std::variant_size_v<UiIntent> == k_ui_intent_count, "one alternative per kind of intent");

// The intent's tag: its number in the fixed order above.
inline std::uint8_t ui_intent_tag(const UiIntent& intent) { return static_cast<std::uint8_t>(intent.index()); }

// The variant's name ("Login", "MoveItem"), for logs and test messages; never the payload, which
// may hold a password.
std::string_view ui_intent_name(const UiIntent& intent);

}  // namespace kavra::app
