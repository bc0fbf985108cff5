#pragma once
// The name of each event variant ("EnteredWorld"), for test messages and for comparing event
// sequences by kind.

#include <string_view>

#include "net/events.hpp"

namespace kavra::test {

std::string_view event_name(const net::NetEventPayload& payload);

}  // namespace kavra::test
