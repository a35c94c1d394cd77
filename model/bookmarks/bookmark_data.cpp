/*
 * Writes the two bookmark records as TCommParams blocks and reads them back. TBookmarkData nests
 * the database record, the camera array and the recording locks as Bytes, each written by its own
 * Serialize and read by its own Deserialize. Each read parses the outer block first and returns
 * false if it does not parse; a read that throws also returns false.
 */
#include "model/bookmarks/bookmark_data.h"

#include <exception>

#include "core/serialization/comm_params.h"

namespace ostravix {

TBytes TBookmarkDBData::Serialize() const {
  TCommParams block;
  block.CreateStringParam("HashCode", HashCode);
  block.CreateStringParam("Title", Title);
  block.CreateIntegerParam("Color", Color);
  block.CreateDateTimeParam("StartDate", StartDate);
  block.CreateDateTimeParam("EndDate", EndDate);
  block.CreateStringParam("Remarks", Remarks);
  block.CreateStringParam("User", User);
  return block.ToBytes();
}

// If the block does not parse, the fields are left untouched. If a read throws, the fields read
// before it have already been replaced.
bool TBookmarkDBData::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  if (!block.DeserializeBorrowed(data.data(), data.size())) return false;
  try {
    HashCode = block.ReadStringParam("HashCode", true);
    Title = block.ReadStringParam("Title", true);
    // Color and the two dates are read without the flag that the string reads pass.
    Color = block.ReadIntegerParam("Color");
    StartDate = block.ReadDateTimeParam("StartDate");
    EndDate = block.ReadDateTimeParam("EndDate");
    Remarks = block.ReadStringParam("Remarks", true);
    User = block.ReadStringParam("User", true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TBytes TBookmarkData::Serialize() const {
  TCommParams block;
  block.CreateBytesParam("Bookmark", Bookmark.Serialize());
  block.CreateBytesParam("Cameras", Cameras.Serialize());
  block.CreateBooleanParam("LockRecording", LockRecording);
  block.CreateBooleanParam("LockRecordingExpirationEnabled", LockRecordingExpirationEnabled);
  block.CreateDateTimeParam("LockRecordingExpiration", LockRecordingExpiration);
  block.CreateBytesParam("LockRecordings", LockRecordings.Serialize());
  return block.ToBytes();
}

// The results of the nested Deserialize calls are not checked, so only a failed outer parse or a
// read that throws makes this return false.
bool TBookmarkData::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  if (!block.DeserializeBorrowed(data.data(), data.size())) return false;
  try {
    Bookmark.Deserialize(block.ReadBytesView("Bookmark", true));
    Cameras.Deserialize(block.ReadBytesView("Cameras", true));
    LockRecording = block.ReadBooleanParam("LockRecording", true);
    LockRecordingExpirationEnabled = block.ReadBooleanParam("LockRecordingExpirationEnabled", true);
    LockRecordingExpiration = block.ReadDateTimeParam("LockRecordingExpiration");
    LockRecordings.Deserialize(block.ReadBytesView("LockRecordings", true));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
