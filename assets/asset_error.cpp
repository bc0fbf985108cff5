/*
 * Turns an AssetError into text by visiting its variant with one of two function objects, one for
 * the display form and one for the debug form. Both need an overload for each alternative of Kind,
 * since std::visit does not compile otherwise, so a new error variant means a new overload in
 * each. Nothing here changes the error or keeps state.
 */
#include "assets/asset_error.hpp"

#include <ostream>

#include <fmt/format.h>

#include "core/debug_text.hpp"

namespace kavra::assets {
namespace {

using core::debug_string;

struct DisplayVisitor {
  std::string operator()(const AssetError::Io& e) const {
    return fmt::format("I/O error reading {}: {}", e.path, e.source.message());
  }
  std::string operator()(const AssetError::UnexpectedEof& e) const {
    return fmt::format("unexpected end of data while reading {} (at byte offset {})", e.what, e.offset);
  }
  // The id is padded to two hex digits, so attribute 10 reads 0x0a here, while the debug form
  // prints the same byte as plain 10.
  std::string operator()(const AssetError::UnknownAttribute& e) const {
    return fmt::format("unsupported/unrecognized attribute id 0x{:02x} for thing {} in .dat", e.attr_id, e.thing_id);
  }
  std::string operator()(const AssetError::SpriteOutOfRange& e) const {
    return fmt::format("sprite id {} is out of range (sheet has {} sprites)", e.id, e.count);
  }
  // The variant has no fields, so the text is fixed; the adjacent literals join into one line
  // without breaks.
  std::string operator()(const AssetError::Kvxw1RequiresItemKvx&) const {
    return "this .kvxw is in the KVXW_1 dialect (root version field 0), whose "
           "stackable/splash/fluid items write a raw subtype byte after their id; it can only be "
           "read together with the map's own items.kvx (use KvxwMap::load_with_kvx/parse_with_kvx)";
  }
  std::string operator()(const AssetError::MalformedTree& e) const {
    return fmt::format("malformed KVX/KVXW tree at byte offset {}: expected {}, found 0x{:02x}", e.offset, e.expected,
                       e.found);
  }
  std::string operator()(const AssetError::CustomPack& e) const {
    return fmt::format("custom pack {}: {}", e.path, e.message);
  }
};

// Doubled braces are fmt's escape for a literal brace. Text fields go through debug_string,
// numbers are written bare.
struct DebugVisitor {
  // Only the message of the error code is kept; its number and category do not appear.
  std::string operator()(const AssetError::Io& e) const {
    return fmt::format("Io {{ path: {}, source: {} }}", debug_string(e.path), debug_string(e.source.message()));
  }
  std::string operator()(const AssetError::UnexpectedEof& e) const {
    return fmt::format("UnexpectedEof {{ what: {}, offset: {} }}", debug_string(e.what), e.offset);
  }
  std::string operator()(const AssetError::UnknownAttribute& e) const {
    return fmt::format("UnknownAttribute {{ attr_id: {}, thing_id: {} }}", e.attr_id, e.thing_id);
  }
  std::string operator()(const AssetError::SpriteOutOfRange& e) const {
    return fmt::format("SpriteOutOfRange {{ id: {}, count: {} }}", e.id, e.count);
  }
  std::string operator()(const AssetError::Kvxw1RequiresItemKvx&) const { return "Kvxw1RequiresItemKvx"; }
  // The marker byte is decimal here: a found byte of 0xFE prints as 254, against 0xfe in the
  // display text.
  std::string operator()(const AssetError::MalformedTree& e) const {
    return fmt::format("MalformedTree {{ expected: {}, found: {}, offset: {} }}", debug_string(e.expected), e.found,
                       e.offset);
  }
  std::string operator()(const AssetError::CustomPack& e) const {
    return fmt::format("CustomPack {{ path: {}, message: {} }}", debug_string(e.path), debug_string(e.message));
  }
};

}  // namespace

std::string AssetError::display_text() const { return std::visit(DisplayVisitor{}, kind); }

std::string AssetError::debug_text() const { return std::visit(DebugVisitor{}, kind); }

void PrintTo(const AssetError& error, std::ostream* out) { *out << error.debug_text(); }

}  // namespace kavra::assets
