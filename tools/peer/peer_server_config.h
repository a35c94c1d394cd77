// The server's configuration record (TOstravixConfig) for `config get` and `config set`,
// walked through the record's own field list, so that names and types follow the record.
// A field is named by the path of wire names from the record down ("TCP.SSL.UseSSL"), or
// by its own name where no other field has it ("UseSSL"), case ignored. Values are
// written as JSON shows them: true or false, an integer (a port 1 to 65535), text, an
// enumeration's value name (or its ordinal).
//
// A field whose name holds "Password" belongs to the administrator password: it is never
// set by name (the new password comes from a file, reset-password empties it), and one
// holding text is shown masked whenever it is not empty.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/commands/analytics_types.h"

namespace ostravix::peer {

inline constexpr char kMaskedSecret[] = "********";

// Whether a field or parameter of that name belongs to the administrator password.
bool IsPasswordFieldName(std::string_view Name);

// The record as nested objects keyed by wire names, in field order. Each secret shown
// masked has its path added to Masked.
nlohmann::ordered_json ServerConfigToJson(const TOstravixConfig& Config, std::vector<std::string>& Masked);

// Sets the field each "NAME=VALUE" names, in order. False with Error at the first one that
// is not of that form, names no field, more than one field or a password field, or whose
// value is not of the field's type; Error names the field, never the value.
bool ApplyConfigAssignments(TOstravixConfig& Config, const std::vector<std::string>& Assignments, std::string& Error);

// The paths of the fields `config set` takes, in field order.
std::vector<std::string> SettableConfigFields();

}  // namespace ostravix::peer
