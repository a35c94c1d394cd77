// docs/configuration.md read as data, so that the tests can hold the page against the
// configuration records and the peer's JSON reader. The reader relies on the page's shape:
//
// - a "## " heading naming "QRVAnalytics" or "VCA" opens that engine's section; any other
//   "## " heading closes it;
// - in an engine's section each "### " heading names, in backticks, the JSON paths of the
//   record its table describes ("`Zones.Zones[]`"); a heading without one is the top of
//   the file;
// - a record's table starts with the row "| field | wire key | type | default | unit |
//   meaning |"; a field cell is `Name`, or anything else for a field the JSON file cannot
//   hold; a wire-key cell holds `KEY`s; a default cell is one JSON literal in backticks, or
//   prose;
// - a "```json" block in an engine's section is an example file for that engine;
// - the table headed "| enumeration | values |" gives each enumeration's `name` ordinal
//   pairs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/peer/peer_options.h"

namespace ostravix::peer {

struct TPageField {
  std::string Name;                   // empty: a field the JSON file cannot hold
  std::vector<std::string> WireKeys;  // "<i>" stands for an element's index
  std::string Type;
  std::string Default;                // a JSON literal; empty where the page gives prose
};

struct TPageRecord {
  TPeerEngine Engine = TPeerEngine::Quorvane;
  std::vector<std::string> Paths;  // "" is the top of the file
  std::vector<TPageField> Fields;
};

struct TPageExample {
  TPeerEngine Engine = TPeerEngine::Quorvane;
  std::string Json;
};

struct TConfigurationPage {
  std::vector<TPageRecord> Records;
  std::vector<TPageExample> Examples;
  // By name; each value's name at its ordinal, empty where the page skips an ordinal.
  std::map<std::string, std::vector<std::string>> Enumerations;
};

TConfigurationPage ReadConfigurationPage(std::string_view Text);

}  // namespace ostravix::peer
