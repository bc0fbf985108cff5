#pragma once
// Everything the platform layer offers, in one include (sockets are in platform/socket.hpp).

#include "platform/locale.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/protect.hpp"
#include "platform/random.hpp"
#include "platform/url.hpp"
