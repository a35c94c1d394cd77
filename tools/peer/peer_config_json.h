// The engine configuration the peer sends with create-session, from a JSON file keyed by
// the configuration record's field names (not the short wire keys):
//
//   {"FaceDetect": {"Active": true},
//    "Zones": {"Zones": [{"ID": 1, "Name": "Door", "Color": "caRed",
//                         "Points": [[0, 0], [319, 0], [319, 239]],
//                         "XWidthRef": 320, "YHeightRef": 240,
//                         "Rules": {"AbandonedObjectsRule": {"Active": true}}}]}}
//
// The record starts from its defaults and the file overrides what it names; a field the
// record does not have, or a value of the wrong kind, is an error naming its path.
// Enumerations take their value name ("caRed") or the ordinal; points [X, Y] or
// {"X": .., "Y": ..}; rectangles {"Left", "Top", "Right", "Bottom"}. Event actions are
// not read from the file: every rule keeps the empty set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/engines/analytics_engine_configuration.h"
#include "tools/peer/peer_options.h"

namespace ostravix::peer {

// The configuration for Engine with the analysis size; nullptr with Error on a bad
// document. An empty text gives the record's defaults.
std::unique_ptr<TAnalyticsEngineConfigurationData> EngineConfigurationFromJson(TPeerEngine Engine,
                                                                               std::string_view Text,
                                                                               int32_t Width, int32_t Height,
                                                                               std::string& Error);

// As above, from Options' engine, --config file and size.
std::unique_ptr<TAnalyticsEngineConfigurationData> LoadEngineConfiguration(const TPeerOptions& Options,
                                                                           std::string& Error);

}  // namespace ostravix::peer
