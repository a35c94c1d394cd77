/*
 * Gives the bookmark set and delete commands their own codecs and registers the four bookmark
 * command classes; the two reply classes travel by field list.
 */
#include "model/bookmarks/bookmark_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"

namespace ostravix {

bool TCommCommandSetBookmark::SaveParams(TCommParams& params) const {
  try {
    // The whole bookmark travels as one nested block under "Data".
    params.CreateBytesParam("Data", Data.Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandSetBookmark::LoadParams(TCommParams& params) {
  try {
    // The result is the bookmark's parse result; an absent "Data" yields empty bytes, which do not
    // parse.
    return Data.Deserialize(params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandDelBookmark::SaveParams(TCommParams& params) const {
  try {
    params.CreateStringParam("HashCode", HashCode);
    params.CreateBooleanParam("RemoveRecordingLocks", RemoveRecordingLocks);
    params.CreateStringParam("BookmarkTitle", BookmarkTitle);
    params.CreateBytesParam("Cameras", Cameras.Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandDelBookmark::LoadParams(TCommParams& params) {
  try {
    // The three scalar fields are assigned before Cameras is read, so they keep their new values
    // even when the camera array fails.
    HashCode = params.ReadStringParam("HashCode", true);
    RemoveRecordingLocks = params.ReadBooleanParam("RemoveRecordingLocks", true);
    BookmarkTitle = params.ReadStringParam("BookmarkTitle", true);
    return Cameras.Deserialize(params.ReadBytesView("Cameras", true));
  } catch (const std::exception&) {
    return false;
  }
}

// Registers in the order declared in the header.
void RegisterBookmarkLibraryCommands() {
  RegisterCommCommand<TCommCommandSetBookmark>();
  RegisterCommCommand<TCommCommandSetBookmarkOK>();
  RegisterCommCommand<TCommCommandDelBookmark>();
  RegisterCommCommand<TCommCommandDelBookmarkOK>();
}

}  // namespace ostravix
