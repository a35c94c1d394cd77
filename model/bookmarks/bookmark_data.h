// Bookmarks on recorded video: a titled, coloured time span with remarks and author, the
// cameras it covers and an optional lock of the recordings with an expiry.
//
// Both records write their own keys in the block's own types (date-times as DateTime,
// Booleans as Boolean), unlike the records that travel by field list.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/string_array.h"

namespace ostravix {

// "HashCode" String (the bookmark's identifier, in a form the recorder chooses) | "Title"
// String | "Color" Integer | "StartDate" DateTime | "EndDate" DateTime | "Remarks" String |
// "User" String.
struct TBookmarkDBData {
  String HashCode;
  String Title;
  int32_t Color = 0;  // a colour, as the 32-bit integer clients store
  TDateTime StartDate;
  TDateTime EndDate;
  String Remarks;
  String User;

  bool operator==(const TBookmarkDBData&) const = default;

  TBytes Serialize() const;
  // False, nothing changed, when the bytes do not parse (empty bytes included). Otherwise
  // reads the strings (absent: empty) and the required "Color", "StartDate" and "EndDate":
  // one missing or of another type gives false with the fields before it already set.
  bool Deserialize(std::span<const uint8_t> data);
};

// "Bookmark" Bytes (its own block) | "Cameras" Bytes (a string-array block) | "LockRecording"
// Boolean | "LockRecordingExpirationEnabled" Boolean | "LockRecordingExpiration" DateTime |
// "LockRecordings" Bytes (a string-array block).
struct TBookmarkData {
  TBookmarkDBData Bookmark;
  TSerializableStringArray Cameras;
  bool LockRecording = false;
  bool LockRecordingExpirationEnabled = false;
  TDateTime LockRecordingExpiration;
  TSerializableStringArray LockRecordings;

  TBytes Serialize() const;
  // False when the bytes do not parse, or when "LockRecordingExpiration" is missing or of
  // another type; otherwise true. The nested values are read without looking at their
  // answers: a damaged "Bookmark" and absent or damaged arrays leave those parts as they
  // were; the two Booleans are False when absent.
  bool Deserialize(std::span<const uint8_t> data);
};

}  // namespace ostravix
