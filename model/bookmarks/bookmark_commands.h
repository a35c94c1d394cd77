// The bookmark commands: a client stores or deletes a bookmark and is answered. Registered
// so that frames bearing these names decode and encode; no handler of this server acts on
// them.
#pragma once

#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/string_array.h"
#include "model/bookmarks/bookmark_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

// "Data" Bytes: the bookmark's block. An absent "Data" loads as false (empty bytes do not
// parse).
class TCommCommandSetBookmark : public TCommCommand {
  QRV_OBJECT(TCommCommandSetBookmark, TCommCommand,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TBookmarkData Data;
};

// By field list: "ErrorMsg" String, then the base's "OK" ("True"/"False").
class TCommCommandSetBookmarkOK : public TCommCommandOK {
  QRV_OBJECT(TCommCommandSetBookmarkOK, TCommCommandOK,
             QRV_F(ErrorMsg));
  TCommCommandSetBookmarkOK() = default;
  TCommCommandSetBookmarkOK(String errorMsg, bool ok) : TCommCommandOK(ok), ErrorMsg(std::move(errorMsg)) {}

  String ErrorMsg;
};

// "HashCode" String | "RemoveRecordingLocks" Boolean | "BookmarkTitle" String | "Cameras"
// Bytes (a string-array block). Every key is optional (absent: empty, False); the load
// answers the camera array's, so a block without "Cameras" loads as false.
class TCommCommandDelBookmark : public TCommCommand {
  QRV_OBJECT(TCommCommandDelBookmark, TCommCommand,
             QRV_F(HashCode),
             QRV_F(RemoveRecordingLocks),
             QRV_F(BookmarkTitle),
             QRV_UNSUPPORTED_F(Cameras));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  String HashCode;
  bool RemoveRecordingLocks = false;
  String BookmarkTitle;
  TSerializableStringArray Cameras;
};

// The base's field list: "RegistrationError" as the value's name.
class TCommCommandDelBookmarkOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandDelBookmarkOK, TCommCommandRegistrationResult);
};

// Registers, in this order, TCommCommandSetBookmark, TCommCommandSetBookmarkOK,
// TCommCommandDelBookmark, TCommCommandDelBookmarkOK.
void RegisterBookmarkLibraryCommands();

}  // namespace ostravix
