/*
 * Walks the server's configuration record through its compile-time field list, both to show the
 * record as JSON and to set fields from NAME=VALUE text. ForEachLeaf is the one traversal: it
 * recurses into nested records and hands every other field, with its dotted path, to a generic
 * callback. ServerConfigToJson, Matches, Assign and SettableConfigFields therefore all see the
 * same paths in the same order. Setting a field first resolves the name to exactly one path. A
 * second walk then parses the text with the ParseValue overload for that field's type, with ports
 * narrowed further. Password fields are masked on output and refused as targets.
 */
#include "tools/peer/peer_server_config.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <limits>
#include <string_view>
#include <type_traits>

#include "core/base/text_compare.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/field_list.h"
#include "server/service/ostravix_config_store.h"

namespace ostravix::peer {
namespace {

using nlohmann::ordered_json;

// Calls Leaf(path, name, value) for each field of Record that is not a record itself,
// depth first in field order; path joins the wire names from the top with dots.
template <class R, class Fn>
void ForEachLeaf(R& Record, const std::string& Prefix, Fn&& Leaf) {
  // remove_const_t lets one walk serve a const record for reading and a mutable one for Assign;
  // field.Member is a pointer to member applied to Record.
  ForEachField<std::remove_const_t<R>>([&](const auto& field) {
    auto& value = Record.*(field.Member);
    const std::string path = Prefix + std::string(field.Name);
    // Decided at compile time by the member's type, so Leaf is only instantiated for leaf types.
    if constexpr (HasOwnFieldList<std::remove_cvref_t<decltype(value)>>) {
      ForEachLeaf(value, path + ".", Leaf);
    } else {
      Leaf(path, field.Name, value);
    }
  });
}

// --- values as text (config set) and as JSON (config get), one overload per field type ---

bool ParseValue(std::string_view Text, bool& Value) {
  // Case is ignored, so TRUE and False parse; anything else, 1 and 0 included, fails and leaves
  // Value unchanged.
  if (!SameText(Text, "true") && !SameText(Text, "false")) return false;
  Value = SameText(Text, "true");
  return true;
}

template <std::integral I>
bool ParseValue(std::string_view Text, I& Value) {
  // from_chars takes no leading plus sign or spaces and fails on overflow; the end check also
  // rejects trailing text, so 80x fails.
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return ec == std::errc() && end == Text.data() + Text.size();
}

bool ParseValue(std::string_view Text, String& Value) {
  Value = Text;
  return true;
}

template <NamedEnum E>
bool ParseValue(std::string_view Text, E& Value) {
  // A value name is tried first; otherwise the text must be an integer that EnumFromOrdinal
  // accepts.
  if (EnumFromName(Text, Value)) return true;
  int64_t ordinal = -1;
  return ParseValue(Text, ordinal) && EnumFromOrdinal(ordinal, Value);
}

std::string Expected(bool) { return "true or false"; }
template <std::integral I>
std::string Expected(I) {
  // The bounds of the field's own integer type, e.g. -2147483648 to 2147483647 for int32_t.
  return "an integer from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
         std::to_string(std::numeric_limits<I>::max());
}
std::string Expected(const String&) { return "text"; }
template <NamedEnum E>
std::string Expected(E) {
  std::string names;
  for (std::string_view name : EnumNames<E>()) {
    // Empty names are skipped, so ordinals without a name do not appear in the list.
    if (!name.empty()) names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return "one of " + names;
}

// The ports are Integers in the record, but only what the server's check takes is a port:
// refused here with that range, before anything is sent, whether or not the server would
// use the port now.
bool IsPortField(std::string_view Field) { return SameText(Field, "Port"); }

// Parses Text into the field, or says what the field takes.
template <class T>
bool ParseField(std::string_view Field, std::string_view Text, T& Value, std::string& Takes) {
  // Only int32_t fields whose own name is Port get this narrower check, with IsPortNumber
  // deciding. Value is written only when both the parse and that check pass.
  if constexpr (std::same_as<T, int32_t>) {
    if (IsPortField(Field)) {
      T port = 0;
      if (ParseValue(Text, port) && IsPortNumber(port)) {
        Value = port;
        return true;
      }
      Takes = "a port, 1 to 65535";
      return false;
    }
  }
  if (ParseValue(Text, Value)) return true;
  Takes = Expected(Value);
  return false;
}

template <class T>
ordered_json ToJson(const T& Value) {
  if constexpr (NamedEnum<T>) {
    // Enumerations are shown by value name rather than ordinal, the form ParseValue tries first.
    return std::string(EnumName(Value));
  } else {
    return Value;
  }
}

// The fields Name may mean: the one whose path it is, else those whose own name it is.
std::vector<std::string> Matches(const TOstravixConfig& Config, std::string_view Name) {
  std::vector<std::string> byPath, byName;
  ForEachLeaf(Config, "", [&](const std::string& path, std::string_view field, const auto&) {
    if (SameText(path, Name)) byPath.push_back(path);
    if (SameText(field, Name)) byName.push_back(path);
  });
  // An exact path match wins outright; otherwise every field with that own name matches, and more
  // than one match is refused by the caller.
  return byPath.empty() ? byName : byPath;
}

std::string Joined(const std::vector<std::string>& Names, const char* Separator) {
  std::string text;
  for (const std::string& n : Names) text += (text.empty() ? "" : Separator) + n;
  return text;
}

bool Assign(TOstravixConfig& Config, std::string_view Name, std::string_view Value, std::string& Error) {
  const std::vector<std::string> matches = Matches(Config, Name);
  if (matches.empty()) {
    // The offered list leaves out password fields, since those cannot be set.
    Error = "no field " + std::string(Name) + " (the fields: " + Joined(SettableConfigFields(), ", ") + ")";
    return false;
  }
  if (matches.size() > 1) {
    Error = std::string(Name) + " names " + Joined(matches, " and ") + ": give the whole path";
    return false;
  }
  bool ok = true;
  // The second walk finds the one matched path and parses straight into that field; the callback
  // returns at once for every other path.
  ForEachLeaf(Config, "", [&](const std::string& path, std::string_view field, auto& value) {
    if (path != matches[0]) return;
    if (IsPasswordFieldName(field)) {
      Error = path + " is not set by name: --new-password-file FILE sets the password, reset-password empties it";
      ok = false;
    } else if (std::string takes; !ParseField(field, Value, value, takes)) {
      Error = path + " takes " + takes;
      ok = false;
    }
  });
  return ok;
}

}  // namespace

bool IsPasswordFieldName(std::string_view Name) {
  std::string lower(Name);
  // Lowercases ASCII letters so that any casing of password matches, e.g. AdminPassword or
  // PASSWORD.
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  return lower.find("password") != std::string::npos;
}

ordered_json ServerConfigToJson(const TOstravixConfig& Config, std::vector<std::string>& Masked) {
  ordered_json j = ordered_json::object();
  ForEachLeaf(Config, "", [&](const std::string& path, std::string_view field, const auto& value) {
    // Dotted paths become JSON pointers, so TCP.SSL.UseSSL is set at /TCP/SSL/UseSSL, and
    // assigning through the pointer creates the nested objects in field order.
    std::string pointer = "/" + path;
    std::replace(pointer.begin(), pointer.end(), '.', '/');
    ordered_json shown = ToJson(value);
    // Only non-empty text is masked: an empty password shows as empty, and a non-text field whose
    // name holds password shows its value.
    if (IsPasswordFieldName(field) && shown.is_string() && !shown.get_ref<const std::string&>().empty()) {
      shown = kMaskedSecret;
      Masked.push_back(path);
    }
    j[ordered_json::json_pointer(pointer)] = std::move(shown);
  });
  return j;
}

bool ApplyConfigAssignments(TOstravixConfig& Config, const std::vector<std::string>& Assignments,
                            std::string& Error) {
  for (const std::string& assignment : Assignments) {
    const size_t eq = assignment.find('=');
    // The name may not be empty but the value may (NAME=); the value is everything after the first
    // =, so it can itself hold = signs.
    if (eq == std::string::npos || eq == 0) {
      Error = "config set takes NAME=VALUE";
      return false;
    }
    // Assignments apply in order and stop at the first failure, leaving the earlier ones already
    // made in Config.
    if (!Assign(Config, std::string_view(assignment).substr(0, eq), std::string_view(assignment).substr(eq + 1),
                Error)) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> SettableConfigFields() {
  std::vector<std::string> paths;
  // A default-constructed record only supplies the field paths; its values are never read.
  const TOstravixConfig any;
  ForEachLeaf(any, "", [&](const std::string& path, std::string_view field, const auto&) {
    if (!IsPasswordFieldName(field)) paths.push_back(path);
  });
  return paths;
}

}  // namespace ostravix::peer
