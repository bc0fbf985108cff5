/*
 * Decodes one hint message into a shown or a removed event; the action byte, read first, decides
 * which fields follow.
 */
#include "net/hint_reader.hpp"

#include <utility>

#include "core/log.hpp"
#include "net/cyclopedia_fields.hpp"

namespace kavra::net {

using family::event_of;
using family::field;

namespace {

constexpr std::string_view kHintTarget = "kavra_net::hint";
constexpr std::uint8_t kActionShow = 1;
constexpr std::uint8_t kActionRemove = 2;

}  // namespace

std::optional<NetEvent> parse_hint(MessageReader& reader) {
  std::uint8_t action = 0;
  if (!field(reader, action)) return std::nullopt;
  switch (action) {
    case kActionShow: {
      ev::HintShown shown;
      // The short-circuit keeps the wire order: id, title, text.
      if (!(field(reader, shown.hint_id) && field(reader, shown.title) && field(reader, shown.text))) {
        return std::nullopt;
      }
      return event_of(std::move(shown));
    }
    case kActionRemove: {
      ev::HintRemoved removed;
      if (!field(reader, removed.hint_id)) return std::nullopt;
      return event_of(removed);
    }
    default:
      // The layout behind an unknown action is not known, so its remaining bytes stay unread.
      log::warn(kHintTarget, "0xEF: unknown hint action {}", action);
      return std::nullopt;
  }
}

}  // namespace kavra::net
