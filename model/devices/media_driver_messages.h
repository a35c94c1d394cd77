// The advice messages that media drivers attach to video profiles (a device that cannot set
// its frame rate per media session, a camera that must be switched to H.264, ...), each with
// a severity and a text in the active language.
//
// The shape of the table is fixed here (kMediaDriverMessageTable); the texts are looked up
// again by BuildMediaDriverMessages on every language change once subscribed, on whichever
// thread changes the language. Readers take a copy under the table's lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"

namespace ostravix {

QRV_ENUM(TMediaDriverMessageID, uint8_t, midNone, midNotSupFrameRateResolutionImageQuality,
         midConfigFrameRateResolutionImageQuality, midObsFrameRateResolutionImageQuality,
         midNotSupResolutionImageQuality, midConfigResolutionImageQuality, midObsResolutionImageQuality,
         midNotSupHTTPPushFrameRateResolutionImageQuality, midFrameRateLimiter, midNotSupFrameRate, midObsFrameRate,
         midNotSupImageQuality, midConfigImageQuality, midObsImageQuality, midNotSupFrameRateImageQuality,
         midConfigFrameRateImageQuality, midObsFrameRateImageQuality, midNotSupResolution, midConfigResolution,
         midObsResolution, midMPEG4Compliant, midConfigMJPEG, midConfigMPEG4, midConfigH264, midConfigH265,
         midNotSupNativeMJPEG, midStreamMethodTCP, midDisableRTSP, midEnableRTSP, midDisableHTTPTransport);

QRV_ENUM(TMediaDriverMessageType, uint8_t, cmtInfo, cmtAttention);

struct TMediaDriverMessage {
  TMediaDriverMessageID ID = midNone;
  TMediaDriverMessageType MsgType = cmtInfo;
  String Msg;
};

inline constexpr size_t kMediaDriverMessageCount = 29;

// One row of the fixed table: the message and the identifier of its translated text.
struct TMediaDriverMessageSource {
  TMediaDriverMessageID ID;
  TMediaDriverMessageType MsgType;
  std::string_view TextID;
};

// Every ID but midNone once, in ID order. The text identifiers do not follow that order.
inline constexpr std::array<TMediaDriverMessageSource, kMediaDriverMessageCount> kMediaDriverMessageTable{{
    {midNotSupFrameRateResolutionImageQuality, cmtInfo, "IDS_10000"},
    {midConfigFrameRateResolutionImageQuality, cmtInfo, "IDS_10001"},
    {midObsFrameRateResolutionImageQuality, cmtInfo, "IDS_10002"},
    {midNotSupResolutionImageQuality, cmtInfo, "IDS_10003"},
    {midConfigResolutionImageQuality, cmtInfo, "IDS_10004"},
    {midObsResolutionImageQuality, cmtInfo, "IDS_10005"},
    {midNotSupHTTPPushFrameRateResolutionImageQuality, cmtInfo, "IDS_10006"},
    {midFrameRateLimiter, cmtAttention, "IDS_10007"},
    {midNotSupFrameRate, cmtInfo, "IDS_10008"},
    {midObsFrameRate, cmtInfo, "IDS_10009"},
    {midNotSupImageQuality, cmtInfo, "IDS_10010"},
    {midConfigImageQuality, cmtInfo, "IDS_10011"},
    {midObsImageQuality, cmtInfo, "IDS_10012"},
    {midNotSupFrameRateImageQuality, cmtInfo, "IDS_10013"},
    {midConfigFrameRateImageQuality, cmtInfo, "IDS_10014"},
    {midObsFrameRateImageQuality, cmtInfo, "IDS_10015"},
    {midNotSupResolution, cmtInfo, "IDS_10021"},
    {midConfigResolution, cmtInfo, "IDS_10022"},
    {midObsResolution, cmtInfo, "IDS_10023"},
    {midMPEG4Compliant, cmtAttention, "IDS_10016"},
    {midConfigMJPEG, cmtAttention, "IDS_10017"},
    {midConfigMPEG4, cmtAttention, "IDS_10018"},
    {midConfigH264, cmtAttention, "IDS_10024"},
    {midConfigH265, cmtAttention, "IDS_10028"},
    {midNotSupNativeMJPEG, cmtAttention, "IDS_10019"},
    {midStreamMethodTCP, cmtAttention, "IDS_10020"},
    {midDisableRTSP, cmtAttention, "IDS_10025"},
    {midEnableRTSP, cmtAttention, "IDS_10026"},
    {midDisableHTTPTransport, cmtAttention, "IDS_10027"},
}};

namespace media_driver_detail {

constexpr bool IdsInOrderOnce() {
  for (size_t i = 0; i < kMediaDriverMessageTable.size(); ++i) {
    if (static_cast<size_t>(kMediaDriverMessageTable[i].ID) != i + 1) return false;
  }
  return kMediaDriverMessageTable.size() == EnumCount<TMediaDriverMessageID>() - 1;
}

}  // namespace media_driver_detail

static_assert(media_driver_detail::IdsInOrderOnce(), "the table holds IDs 1 to 29 once each, in order");

using TMediaDriverMessages = std::array<TMediaDriverMessage, kMediaDriverMessageCount>;

// A copy of the table: entries with empty texts before the first build and after
// UnsubscribeMediaDriverMessages. Thread-safe.
TMediaDriverMessages MediaDriverMessages();
// Counts the builds, so a reader holding a copy can tell that the texts changed.
uint64_t MediaDriverMessagesBuildCount();

// Looks every text up again with GetLocalizedText. Raises "Media driver message table items
// error" when the table did not get exactly 29 entries.
void BuildMediaDriverMessages();
// The same with another lookup (a stand-in language).
using TMediaDriverTextLookup = String (*)(std::string_view TextID);
void BuildMediaDriverMessages(TMediaDriverTextLookup Lookup);

// Subscribes BuildMediaDriverMessages to language changes, running it at once when a
// language is already active (module start).
void SubscribeMediaDriverMessages();
// Unsubscribes it and releases the texts (module end).
void UnsubscribeMediaDriverMessages();

}  // namespace ostravix
