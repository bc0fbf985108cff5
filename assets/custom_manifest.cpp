/*
 * Turns the text of a manifest into typed records, or into one message that shows the offending
 * source line. parse_manifest lets toml++ build a table, deserialize_manifest walks its root keys,
 * and map_list and map_record fill the records through field tables whose rows bind a key to the
 * convert overload for the member's type. A failure travels back as a Fault with a position and
 * becomes text only in parse_manifest, which holds the source. The first fault ends the mapping,
 * so no partial Manifest is returned. Free-form attributes bypass the field tables and end up as
 * key-sorted entries, which AttributeTable::find relies on.
 */
#include "assets/custom_manifest.hpp"

// [SECTION] Faults and their text
// [SECTION] Value conversions
// [SECTION] Records
// [SECTION] The manifest

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <span>
#include <sstream>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "core/debug_text.hpp"
#include "core/text.hpp"

namespace kavra::assets {

// Binary search, so the entries must be sorted by key, as attribute_table leaves them. The pointer
// refers into `entries` and is good only until they change.
const AttributeValue* AttributeTable::find(std::string_view key) const noexcept {
  const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const auto& entry, std::string_view k) { return entry.first < k; });
  // lower_bound yields the first key not less than the wanted one, which may be a different key:
  // looking for "b" among "a" and "c" stops at "c".
  if (it == entries.end() || it->first != key) return nullptr;
  return &it->second;
}

// Entries are compared position by position. Because attribute_table sorts them, the order in
// which the keys were written does not affect the result.
bool operator==(const AttributeTable& a, const AttributeTable& b) { return a.entries == b.entries; }

bool operator==(const AttributeValue& a, const AttributeValue& b) { return a.value == b.value; }

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Faults and their text
//-----------------------------------------------------------------------------

// Why and where the mapping stopped.
struct Fault {
  std::string message;
  toml::source_position where;
};

// Success, or the fault that refuses the manifest.
using Step = std::optional<Fault>;

// "line 3, column 1", the source line with a marker under the column, then the message.
std::string render_fault(std::string_view text, const toml::source_position& where, std::string_view message) {
  // Without a position there is no line to quote, so the message stands alone.
  if (where.line == 0) return std::string(message);
  std::string_view line;
  std::size_t start = 0;
  for (toml::source_index n = 1; n < where.line && start <= text.size(); ++n) {
    const std::size_t eol = text.find('\n', start);
    // When no newline is left, `start` goes one past text.size(), which ends the loop and makes
    // the check below skip substr, which would throw. A start equal to text.size() stays valid: it
    // is the empty line after a final newline.
    start = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
  }
  if (start <= text.size()) {
    line = text.substr(start);
    line = line.substr(0, line.find('\n'));
    // Files with CRLF line ends would otherwise carry the carriage return into the quoted line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  const std::string number = std::to_string(where.line);
  const std::string gutter(number.size(), ' ');
  // Column 0 is raised to 1, as `column - 1` below is unsigned and would wrap to a huge padding.
  const std::size_t column = where.column > 0 ? where.column : 1;
  return fmt::format("line {}, column {}\n{} |\n{} | {}\n{} | {}^\n{}", where.line, column, gutter, number,
                     core::utf8_lossy(line), gutter, std::string(column - 1, ' '), message);
}

// What was found, with the value for numbers, strings and booleans: "integer 5", "string \"x\"".
std::string found_text(const toml::node& node) {
  if (const auto* v = node.as_integer()) return fmt::format("integer {}", v->get());
  if (const auto* v = node.as_floating_point()) {
    std::string number = core::float_text(v->get());
    // A float whose text is only digits and a minus sign gets ".0", so that 5.0 is not shown like
    // the integer 5. Text with a point, an exponent or letters, such as "inf", stays as it is.
    if (number.find_first_not_of("-0123456789") == std::string::npos) number += ".0";
    return "floating point " + number;
  }
  if (const auto* v = node.as_string()) return "string " + core::debug_string(v->get());
  if (const auto* v = node.as_boolean()) return v->get() ? "boolean true" : "boolean false";
  if (node.is_date()) return "date";
  if (node.is_time()) return "time";
  if (node.is_date_time()) return "datetime";
  if (node.is_array()) return "array";
  // Every other kind of TOML node has been ruled out by now.
  return "table";
}

// The position is that of the value, not of its key, so the marker stands under what has to
// change.
Fault wrong_kind(const toml::node& node, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", found_text(node), expected), node.source().begin};
}

//-----------------------------------------------------------------------------
// [SECTION] Value conversions
//-----------------------------------------------------------------------------

template <class Int>
concept UnsignedField = std::unsigned_integral<Int> && !std::same_as<Int, bool>;

// Picks the wording by the byte size of the type. A field of another width needs its own branch
// here before convert can use it.
template <UnsignedField Int>
constexpr std::string_view integer_kind() {
  if constexpr (sizeof(Int) == 1) return "an unsigned 8-bit integer (0 to 255)";
  if constexpr (sizeof(Int) == 2) return "an unsigned 16-bit integer (0 to 65535)";
  if constexpr (sizeof(Int) == 4) return "an unsigned 32-bit integer (0 to 4294967295)";
}

// The convert overloads share one contract: nullopt after writing `out`, or the fault. This one
// takes TOML integers only, so 3.0 is refused even though it is a whole number.
template <UnsignedField Int>
Step convert(Int& out, const toml::node& node) {
  const auto* integer = node.as_integer();
  if (integer == nullptr) return wrong_kind(node, integer_kind<Int>());
  const std::int64_t value = integer->get();
  // The sign is tested first, so the cast to unsigned sees only values from 0 up. For an 8-bit
  // field 255 passes, while 256 and -1 are refused.
  if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<Int>::max()) {
    return Fault{fmt::format("invalid value: integer {}, expected {}", value, integer_kind<Int>()),
                 node.source().begin};
  }
  out = static_cast<Int>(value);
  return std::nullopt;
}

// Only true and false are taken; the integers 0 and 1 are the wrong kind.
Step convert(bool& out, const toml::node& node) {
  const auto* boolean = node.as_boolean();
  if (boolean == nullptr) return wrong_kind(node, "a boolean");
  out = boolean->get();
  return std::nullopt;
}

Step convert(std::string& out, const toml::node& node) {
  const auto* string = node.as_string();
  if (string == nullptr) return wrong_kind(node, "a string");
  out = string->get();
  return std::nullopt;
}

// A TOML float narrowed to 32 bits (beyond the float range: an infinity), or an integer converted.
Step convert(float& out, const toml::node& node) {
  if (const auto* integer = node.as_integer()) {
    // A whole number may be written without a point. Integers beyond 24 significant bits are
    // rounded: 16777217 becomes 16777216.
    out = static_cast<float>(integer->get());
    return std::nullopt;
  }
  const auto* floating = node.as_floating_point();
  if (floating == nullptr) return wrong_kind(node, "a 32-bit float");
  const double value = floating->get();
  constexpr double largest = std::numeric_limits<float>::max();
  // Narrowing a finite double outside the float range is undefined in C++, so the infinity is
  // chosen by sign instead: 1e39 gives +infinity, -1e39 gives -infinity. NaN and infinities take
  // the plain cast.
  if (std::isfinite(value) && std::fabs(value) > largest) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    out = value > 0 ? infinity : -infinity;
  } else {
    out = static_cast<float>(value);
  }
  return std::nullopt;
}

// The first two elements of an array; further elements are ignored.
template <UnsignedField Int>
Step convert(std::array<Int, 2>& out, const toml::node& node) {
  const auto* array = node.as_array();
  if (array == nullptr) return wrong_kind(node, "an array of length 2");
  if (array->size() < 2) {
    return Fault{fmt::format("invalid length {}, expected an array of length 2", array->size()), node.source().begin};
  }
  for (std::size_t i = 0; i < 2; ++i) {
    // Elements are written straight into `out`, so a fault in the second leaves the first already
    // stored. That does no harm here, because map_record discards the whole record on a fault.
    if (Step fault = convert(out[i], *array->get(i))) return fault;
  }
  return std::nullopt;
}

// attribute_value calls this only for dates, times and date-times, but the generic lambda is
// compiled for every node kind, so each must be streamable.
std::string datetime_text(const toml::node& node) {
  std::ostringstream out;
  node.visit([&out](const auto& value) { out << value; });
  return out.str();
}

// Declared ahead because tables contain values and values may contain tables, so the two functions
// call each other.
AttributeValue attribute_value(const toml::node& node);

AttributeTable attribute_table(const toml::table& table) {
  AttributeTable out;
  out.entries.reserve(table.size());
  for (const auto& [key, node] : table) {
    out.entries.emplace_back(std::string(key.str()), attribute_value(node));
  }
  // AttributeTable::find needs this order. Keys are unique within a TOML table, so an unstable
  // sort still gives one fixed result.
  std::sort(out.entries.begin(), out.entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Nesting is bounded by the TOML parser's own limit on nested values.
AttributeValue attribute_value(const toml::node& node) {
  // Each value keeps its TOML type, with no range check or narrowing, and no kind is refused.
  // Arrays may therefore mix kinds.
  if (const auto* v = node.as_string()) return {v->get()};
  if (const auto* v = node.as_integer()) return {v->get()};
  if (const auto* v = node.as_floating_point()) return {v->get()};
  if (const auto* v = node.as_boolean()) return {v->get()};
  if (const auto* v = node.as_array()) {
    std::vector<AttributeValue> values;
    values.reserve(v->size());
    for (const auto& element : *v) values.push_back(attribute_value(element));
    return {std::move(values)};
  }
  if (const auto* v = node.as_table()) return {attribute_table(*v)};
  return {AttributeDatetime{datetime_text(node)}};
}

// Only the outermost node can be of the wrong kind; whatever lies inside the table is accepted.
Step convert(AttributeTable& out, const toml::node& node) {
  const auto* table = node.as_table();
  if (table == nullptr) return wrong_kind(node, "a map");
  out = attribute_table(*table);
  return std::nullopt;
}

// Runs only for a key that is present, so an absent key leaves the optional empty. It must stand
// below the overloads for built-in and standard types: lookup from a template does not find such
// overloads when they are declared later.
template <class T>
Step convert(std::optional<T>& out, const toml::node& node) {
  T value{};
  if (Step fault = convert(value, node)) return fault;
  out = std::move(value);
  return std::nullopt;
}

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

enum class Need : std::uint8_t { Optional, Required };

// One row of a field table. `assign` is a plain function pointer, which lets rows for members of
// different types share one array.
template <class R>
struct FieldSpec {
  std::string_view key;
  Need need;
  Step (*assign)(R&, const toml::node&);
};

// Extracts the record type from a pointer to member, so that a row names its record only once.
template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
};

// The member is a template argument rather than a captured value, so the lambda captures nothing
// and converts to the function pointer. The member's type then selects the convert overload.
template <auto Member>
constexpr auto field(std::string_view key, Need need = Need::Optional) {
  using R = typename MemberOf<decltype(Member)>::Record;
  return FieldSpec<R>{key, need, [](R& record, const toml::node& node) { return convert(record.*Member, node); }};
}

// Row order is visible in messages: it orders the list of accepted keys and decides which missing
// required key is reported first. A member without a row cannot be set, since its key is refused
// as unknown.
constexpr std::array item_fields = {
    field<&ItemDef::client_id>("client_id", Need::Required),
    field<&ItemDef::sprite>("sprite", Need::Required),
    field<&ItemDef::frames>("frames"),
    field<&ItemDef::tiles>("tiles"),
    field<&ItemDef::scale>("scale"),
    field<&ItemDef::name>("name"),
    field<&ItemDef::article>("article"),
    field<&ItemDef::weight>("weight"),
    field<&ItemDef::description>("description"),
    field<&ItemDef::pickupable>("pickupable"),
    field<&ItemDef::stackable>("stackable"),
    field<&ItemDef::container>("container"),
    field<&ItemDef::multi_use>("multi_use"),
    field<&ItemDef::force_use>("force_use"),
    field<&ItemDef::not_walkable>("not_walkable"),
    field<&ItemDef::not_moveable>("not_moveable"),
    field<&ItemDef::block_projectile>("block_projectile"),
    field<&ItemDef::avoid>("avoid"),
    field<&ItemDef::on_top>("on_top"),
    field<&ItemDef::on_bottom>("on_bottom"),
    field<&ItemDef::hangable>("hangable"),
    field<&ItemDef::rotatable>("rotatable"),
    field<&ItemDef::full_ground>("full_ground"),
    field<&ItemDef::floor_change>("floor_change"),
    field<&ItemDef::lying_corpse>("lying_corpse"),
    field<&ItemDef::animate_always>("animate_always"),
    field<&ItemDef::ground_speed>("ground_speed"),
    field<&ItemDef::light>("light"),
    field<&ItemDef::elevation>("elevation"),
    field<&ItemDef::displacement>("displacement"),
    field<&ItemDef::minimap_color>("minimap_color"),
    field<&ItemDef::soft_alpha>("soft_alpha"),
    field<&ItemDef::frame_ms>("frame_ms"),
    field<&ItemDef::slot>("slot"),
    field<&ItemDef::capacity>("capacity"),
    field<&ItemDef::display_scale>("display_scale"),
    field<&ItemDef::attributes>("attributes"),
};
// Adding or dropping a row stops the build until this number is changed as well.
static_assert(item_fields.size() == 37);

constexpr std::array creature_fields = {
    field<&CreatureDef::looktype>("looktype", Need::Required),
    field<&CreatureDef::sprite>("sprite", Need::Required),
    field<&CreatureDef::mask>("mask"),
    field<&CreatureDef::walk_frames>("walk_frames"),
    field<&CreatureDef::tiles>("tiles"),
    field<&CreatureDef::scale>("scale"),
    field<&CreatureDef::name>("name"),
};

constexpr std::array override_fields = {
    field<&OverrideDef::client_id>("client_id", Need::Required),
    field<&OverrideDef::sprite>("sprite", Need::Required),
    field<&OverrideDef::frames>("frames"),
    field<&OverrideDef::tiles>("tiles"),
    field<&OverrideDef::scale>("scale"),
    field<&OverrideDef::name>("name"),
};

// Used only for the text of the unknown-key message; the matching is done by the branches in
// deserialize_manifest, so a new root key needs both.
constexpr std::array<std::string_view, 3> root_keys = {"item", "creature", "override"};

// "unknown key `x`, expected one of `a`, `b`, `c`"
template <class Keys>
Fault unknown_key(const toml::key& key, const Keys& accepted) {
  std::string list;
  for (const auto& k : accepted) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", k);
  }
  return {fmt::format("unknown key `{}`, expected one of {}", key.str(), list), key.source().begin};
}

// A table's entries in the order in which their keys stand in the file (the parser keeps them
// sorted by name); keys without a position go last.
std::vector<std::pair<const toml::key*, const toml::node*>> in_file_order(const toml::table& table) {
  // The pointers refer into `table`, which must outlive the result and stay unchanged.
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  entries.reserve(table.size());
  for (const auto& [key, node] : table) entries.emplace_back(&key, &node);
  const auto rank = [](const toml::key* key) {
    const auto& at = key->source().begin;
    return at.line == 0 ? std::pair{std::numeric_limits<toml::source_index>::max(), toml::source_index{0}}
                        : std::pair{at.line, at.column};
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
  return entries;
}

// Reads one table key by key in file order; absent keys take their defaults, in key order.
template <class R, std::size_t N>
std::expected<R, Fault> map_record(const toml::table& table, const std::array<FieldSpec<R>, N>& fields) {
  // Members whose keys never appear keep the values set here.
  R record{};
  std::array<bool, N> seen{};
  for (const auto& [key, node] : in_file_order(table)) {
    const auto it =
        std::find_if(fields.begin(), fields.end(), [&](const FieldSpec<R>& f) { return f.key == key->str(); });
    if (it == fields.end()) {
      std::array<std::string_view, N> names;
      std::transform(fields.begin(), fields.end(), names.begin(), [](const auto& f) { return f.key; });
      return std::unexpected(unknown_key(*key, names));
    }
    const auto index = static_cast<std::size_t>(it - fields.begin());
    // The parser refuses a key defined twice in one table; this only guards the mapping.
    if (seen[index]) {
      return std::unexpected(Fault{fmt::format("duplicate key `{}`", key->str()), key->source().begin});
    }
    seen[index] = true;
    if (Step fault = it->assign(record, *node)) return std::unexpected(std::move(*fault));
  }
  // Checked after all keys have been read, so an unknown key or a bad value is reported before a
  // missing one. The missing key has no position of its own, so the marker goes to the start of
  // the table.
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && fields[i].need == Need::Required) {
      return std::unexpected(Fault{fmt::format("missing key `{}`", fields[i].key), table.source().begin});
    }
  }
  return record;
}

// One list of the root: an array whose elements are all tables of the record.
template <class R, std::size_t N>
Step map_list(std::vector<R>& out, const toml::node& node, const std::array<FieldSpec<R>, N>& fields,
              std::string_view element_kind) {
  const auto* array = node.as_array();
  // A single table is not enough: `[item]` is refused here, while `[[item]]` makes an array even
  // for one entry. An empty array is accepted and gives no records.
  if (array == nullptr) return wrong_kind(node, "a sequence");
  // Records are gathered locally and moved over at the end, so `out` is untouched if an element
  // fails.
  std::vector<R> records;
  records.reserve(array->size());
  for (const auto& element : *array) {
    const auto* table = element.as_table();
    if (table == nullptr) return wrong_kind(element, element_kind);
    auto record = map_record(*table, fields);
    if (!record) return std::move(record.error());
    records.push_back(std::move(*record));
  }
  out = std::move(records);
  return std::nullopt;
}

//-----------------------------------------------------------------------------
// [SECTION] The manifest
//-----------------------------------------------------------------------------

// Maps the parsed document onto a Manifest, taking the root's keys in file order.
std::expected<Manifest, Fault> deserialize_manifest(const toml::table& root) {
  // A root without keys is valid and returns this default Manifest.
  Manifest manifest;
  for (const auto& [key, node] : in_file_order(root)) {
    Step fault;
    if (key->str() == "item") {
      fault = map_list(manifest.item, *node, item_fields, "an `ItemDef` table");
    } else if (key->str() == "creature") {
      fault = map_list(manifest.creature, *node, creature_fields, "a `CreatureDef` table");
    } else if (key->str() == "override") {
      fault = map_list(manifest.override, *node, override_fields, "an `OverrideDef` table");
    } else {
      fault = unknown_key(*key, root_keys);
    }
    if (fault) return std::unexpected(std::move(*fault));
  }
  return manifest;
}

}  // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  // Lives outside the try block because the mapping reads from it afterwards; the records hold
  // copies, so it may go when the function returns.
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    // Syntax errors get the same layout as mapping faults. The description belongs to the
    // exception, so it is formatted into a string of its own before the handler ends. Other
    // exceptions, such as a failed allocation, pass through to the caller.
    return std::unexpected(render_fault(text, error.source().begin, error.description()));
  }
  auto manifest = deserialize_manifest(root);
  if (!manifest) {
    return std::unexpected(render_fault(text, manifest.error().where, manifest.error().message));
  }
  return std::move(*manifest);
}

}  // namespace kavra::assets
