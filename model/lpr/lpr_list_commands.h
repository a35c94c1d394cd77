// The LPR commands about plate lists: listing, reading, storing and deleting lists, adding
// a plate to lists and removing it, and reading a list's plates. Registered so that frames
// bearing these names decode and encode; this server acts on none of them.
//
// Commands without a codec of their own travel by field list. Those with one write:
//
//   TCommCommandSetLPRList                 Bytes "Data" (the list with plates and masks)
//   TCommCommandLPRList                    Bytes "Data" (the same) | Integer
//                                          "RegistrationError"
//   TCommCommandLPRListAddLicensePlate     Integer "ClientID" | String "LicensePlate" |
//                                          Bytes "Lists" (string array)
//   TCommCommandLPRListRemoveLicensePlate  String "LicensePlate" | Bytes "Lists"
//   TCommCommandLPRListLicensePlates       Bytes "LicensePlates" (string list), and no
//                                          registration result although it derives from one
//
// The last three load whatever their payload holds (absent values empty, "ClientID" 0) and
// answer True unless reading raised. Saves answer False when writing raised.
#pragma once

#include <cstdint>
#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/serializable_lists.h"
#include "core/serialization/string_array.h"
#include "model/lpr/lpr_list_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandDelLPRLists : public TCommCommand {
  QRV_OBJECT(TCommCommandDelLPRLists, TCommCommand,
             QRV_F(Lists));
  TCommCommandDelLPRLists() = default;
  explicit TCommCommandDelLPRLists(String lists) : Lists(std::move(lists)) {}
  String Lists;  // opaque list names
};

class TCommCommandSetLPRList : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRList, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandSetLPRList() = default;
  explicit TCommCommandSetLPRList(const TLPRListData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRListData Data;
};

class TCommCommandGetLPRListList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRListList, TCommCommand);
};

class TCommCommandLPRListList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandLPRListList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetLPRList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRList, TCommCommand,
             QRV_F(Name));
  TCommCommandGetLPRList() = default;
  explicit TCommCommandGetLPRList(String name) : Name(std::move(name)) {}
  String Name;
};

// Loading reads the Integer "RegistrationError" first and "Data" (absent: empty) only
// when that succeeded, answering the list's load.
class TCommCommandLPRList : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRList, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRList() = default;
  TCommCommandLPRList(const TLPRListData& data, TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRListData Data;
};

// By field list: "ClientID" before the base's "RegistrationError" (the value's name).
class TCommCommandLPRListOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRListOK, TCommCommandRegistrationResult,
             QRV_F(ClientID));
  TCommCommandLPRListOK() = default;
  TCommCommandLPRListOK(int32_t clientID, TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), ClientID(clientID) {}
  int32_t ClientID = 0;
};

class TCommCommandLPRListAddLicensePlate : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRListAddLicensePlate, TCommCommand,
             QRV_F(ClientID),
             QRV_F(LicensePlate),
             QRV_UNSUPPORTED_F(Lists));
  TCommCommandLPRListAddLicensePlate() = default;
  TCommCommandLPRListAddLicensePlate(int32_t clientID, String licensePlate, const TSerializableStringArray& lists)
      : ClientID(clientID), LicensePlate(std::move(licensePlate)), Lists(lists) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  int32_t ClientID = 0;
  String LicensePlate;
  TSerializableStringArray Lists;  // the lists to add the plate to
};

class TCommCommandLPRListRemoveLicensePlate : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRListRemoveLicensePlate, TCommCommand,
             QRV_F(LicensePlate),
             QRV_UNSUPPORTED_F(Lists));
  TCommCommandLPRListRemoveLicensePlate() = default;
  TCommCommandLPRListRemoveLicensePlate(String licensePlate, const TSerializableStringArray& lists)
      : LicensePlate(std::move(licensePlate)), Lists(lists) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  String LicensePlate;
  TSerializableStringArray Lists;  // the lists to remove the plate from
};

class TCommCommandGetLPRListLicensePlates : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRListLicensePlates, TCommCommand,
             QRV_F(List));
  TCommCommandGetLPRListLicensePlates() = default;
  explicit TCommCommandGetLPRListLicensePlates(String list) : List(std::move(list)) {}
  String List;  // the list's name
};

class TCommCommandLPRListLicensePlates : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRListLicensePlates, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(LicensePlates));
  TCommCommandLPRListLicensePlates() = default;
  explicit TCommCommandLPRListLicensePlates(const TSerializableStringList& licensePlates)
      : LicensePlates(licensePlates) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableStringList LicensePlates;
};

}  // namespace ostravix
