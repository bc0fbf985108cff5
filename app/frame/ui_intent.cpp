/*
 * Maps a UI intent to a constant name through the position of its alternative in the variant. The
 * table and the variant must therefore keep the same order, which the compile-time checks guard by
 * count and by a few sample positions.
 */
#include "app/frame/ui_intent.hpp"

#include <array>
#include <type_traits>

namespace kavra::app {

namespace {

// Insert a name at the same position as its alternative: the checks below look at types and the
// count, not at these strings. An intent::LookItem has index 21 and so yields "LookItem".
constexpr std::array<std::string_view, k_ui_intent_count> k_intent_names = {
    "Login",
    "OpenAccountPage",
    "CancelLogin",
    "SelectCharacter",
    "BackToLogin",
    "CreateCharacter",
    "KeyboardWalk",
    "KeyboardTurn",
    "Say",
    "SayOnChannel",
    "RequestChannels",
    "OpenChannel",
    "CloseChannel",
    "OpenPrivateChat",
    "CreatePrivateChannel",
    "InviteToChannel",
    "ExcludeFromChannel",
    "ProcessReport",
    "CloseReport",
    "CancelReport",
    "Logout",
    "LookItem",
    "Quit",
    "ToggleStore",
    "ToggleCyclopedia",
    "ToggleGuild",
    "SaveLayoutPreset",
    "ApplyLayoutPreset",
    "DeleteLayoutPreset",
    "OpenBackpack",
    "MoveItem",
    "UseItem",
    "ItemClick",
    "ItemMenu",
    "Attack",
    "StopActions",
    "ToggleBattleList",
    "MinimapZoom",
    "MinimapFloor",
    "SetFightModes",
    "ToggleVipList",
    "ToggleIgnoreList",
    "DismissOldestSpeech",
};

static_assert(std::variant_size_v<UiIntent> == k_intent_names.size());
// Spot checks of the numbering: a shifted alternative would renumber every later tag.
static_assert(std::is_same_v<std::variant_alternative_t<5, UiIntent>, intent::CreateCharacter>);
static_assert(std::is_same_v<std::variant_alternative_t<21, UiIntent>, intent::LookItem>);
static_assert(std::is_same_v<std::variant_alternative_t<33, UiIntent>, intent::ItemMenu>);
static_assert(std::is_same_v<std::variant_alternative_t<42, UiIntent>, intent::DismissOldestSpeech>);

}  // namespace

// The view points at a string literal, so it outlives the intent. A valueless variant has an index
// beyond the table, for which at() throws.
std::string_view ui_intent_name(const UiIntent& intent) { return k_intent_names.at(intent.index()); }

}  // namespace kavra::app
