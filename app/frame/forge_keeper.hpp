#pragma once
// The NPC who keeps the forge: a secondary click on him opens the forge instead of a conversation,
// and the forge window names him under its title. Names are compared exactly.

#include <string_view>

namespace kavra::app {

inline constexpr std::string_view k_forge_keeper_name = "Forgemaster Hald";

}  // namespace kavra::app
