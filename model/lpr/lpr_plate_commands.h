// The LPR commands about registered plates and plate categories: listing, reading,
// storing, importing and deleting plates, the category groups and their categories, and
// giving a recognized plate a category. Registered so that frames bearing these names
// decode and encode; this server acts on none of them.
//
// Commands without a codec of their own travel by field list. Those with one write:
//
//   TCommCommandLPRPlate                Bytes "Data" (the plate's field-list block) |
//                                       Bytes "LPRLists" (string array) |
//                                       Integer "RegistrationError"
//   TCommCommandSetLPRPlate             Integer "ClientID" | Bytes "Data" (the plate)
//   TCommCommandLPRPlateImportFromFile  Bytes "Data" (the imported plates, not compressed)
//   TCommCommandLPRPlatesDataList       Bytes "Data" (the plates, not compressed)
//   TCommCommandLPRPlateCategoryGroup   Bytes "Data" (the group's block) | Integer
//                                       "RegistrationError"
//   TCommCommandSetLPRPlateCategoryGroup  Bytes "Data" (the group's block)
//
// The two with a registration result read it first and their data only when it loaded.
// The set, import and data-list commands load whatever their payload holds (absent values
// empty, "ClientID" 0) and answer True unless reading raised. Saves answer False when
// writing raised.
#pragma once

#include <cstdint>
#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/string_array.h"
#include "model/lpr/lpr_plate_categories.h"
#include "model/lpr/lpr_plate_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

QRV_ENUM(TLPRPlateCategoryRegistrationStatus, uint8_t, crOK, crErrorSaving, crErrorDeleting, crDuplicatedID,
         crNoRights);

class TCommCommandGetLPRPlateNames : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlateNames, TCommCommand);
};

class TCommCommandLPRPlateNames : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPlateNames, TCommCommand,
             QRV_F(Plates));
  TCommCommandLPRPlateNames() = default;
  explicit TCommCommandLPRPlateNames(String plates) : Plates(std::move(plates)) {}
  String Plates;  // opaque plate names
};

class TCommCommandGetLPRPlatesDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlatesDataList, TCommCommand);
};

class TCommCommandGetLPRPlate : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlate, TCommCommand,
             QRV_F(LicensePlate));
  TCommCommandGetLPRPlate() = default;
  explicit TCommCommandGetLPRPlate(String licensePlate) : LicensePlate(std::move(licensePlate)) {}
  String LicensePlate;
};

// Loading reads the Integer "RegistrationError", then "Data" (absent: empty) and, only
// when the plate loaded, "LPRLists"; the answer is the last load's.
class TCommCommandLPRPlate : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRPlate, TCommCommandRegistrationResult,
             QRV_F(Data),
             QRV_UNSUPPORTED_F(LPRLists));
  TCommCommandLPRPlate() = default;
  TCommCommandLPRPlate(const TLPRPlateData& data, const TSerializableStringArray& lprLists,
                       TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), Data(data), LPRLists(lprLists) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRPlateData Data;
  TSerializableStringArray LPRLists;  // the plate lists the plate is on
};

class TCommCommandSetLPRPlate : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRPlate, TCommCommand,
             QRV_F(ClientID),
             QRV_F(Data));
  TCommCommandSetLPRPlate() = default;
  TCommCommandSetLPRPlate(int32_t clientID, const TLPRPlateData& data) : ClientID(clientID), Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  int32_t ClientID = 0;
  TLPRPlateData Data;
};

class TCommCommandLPRPlateImportFromFile : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPlateImportFromFile, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRPlateImportFromFile() = default;
  explicit TCommCommandLPRPlateImportFromFile(const TLPRPlateImportFromFileList& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRPlateImportFromFileList Data;
};

class TCommCommandLPRPlatesDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPlatesDataList, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRPlatesDataList() = default;
  explicit TCommCommandLPRPlatesDataList(const TLPRPlateDataList& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRPlateDataList Data;
};

class TCommCommandDelLPRPlates : public TCommCommand {
  QRV_OBJECT(TCommCommandDelLPRPlates, TCommCommand,
             QRV_F(LicensePlates));
  TCommCommandDelLPRPlates() = default;
  explicit TCommCommandDelLPRPlates(String licensePlates) : LicensePlates(std::move(licensePlates)) {}
  String LicensePlates;  // opaque plate names
};

class TCommCommandGetLPRPlateCategoryGroupByCategoryText : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlateCategoryGroupByCategoryText, TCommCommand,
             QRV_F(CategoryText));
  TCommCommandGetLPRPlateCategoryGroupByCategoryText() = default;
  explicit TCommCommandGetLPRPlateCategoryGroupByCategoryText(String categoryText)
      : CategoryText(std::move(categoryText)) {}
  String CategoryText;
};

class TCommCommandLPRPlateCategoryGroupByCategoryText : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPlateCategoryGroupByCategoryText, TCommCommand,
             QRV_F(GroupName),
             QRV_F(GroupDescription));
  TCommCommandLPRPlateCategoryGroupByCategoryText() = default;
  TCommCommandLPRPlateCategoryGroupByCategoryText(String groupName, String groupDescription)
      : GroupName(std::move(groupName)), GroupDescription(std::move(groupDescription)) {}
  String GroupName;
  String GroupDescription;
};

// By field list: "ClientID" before the base's "RegistrationError" (the value's name).
class TCommCommandLPRPlateOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRPlateOK, TCommCommandRegistrationResult,
             QRV_F(ClientID));
  TCommCommandLPRPlateOK() = default;
  TCommCommandLPRPlateOK(int32_t clientID, TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), ClientID(clientID) {}
  int32_t ClientID = 0;
};

class TCommCommandGetLPRPlateCategoryGroups : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlateCategoryGroups, TCommCommand);
};

class TCommCommandLPRPlateCategoryGroups : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandLPRPlateCategoryGroups, TCommCommandObjectDescriptionList);
};

class TCommCommandGetLPRPlateCategoryGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRPlateCategoryGroup, TCommCommand,
             QRV_F(Name));
  TCommCommandGetLPRPlateCategoryGroup() = default;
  explicit TCommCommandGetLPRPlateCategoryGroup(String name) : Name(std::move(name)) {}
  String Name;
};

class TCommCommandLPRPlateCategoryGroup : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRPlateCategoryGroup, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRPlateCategoryGroup() = default;
  TCommCommandLPRPlateCategoryGroup(const TLPRPlateCategoryGroupData& data, TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRPlateCategoryGroupData Data;
};

class TCommCommandSetLPRPlateCategoryGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRPlateCategoryGroup, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandSetLPRPlateCategoryGroup() = default;
  explicit TCommCommandSetLPRPlateCategoryGroup(const TLPRPlateCategoryGroupData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRPlateCategoryGroupData Data;
};

class TCommCommandDelLPRPlateCategoryGroups : public TCommCommand {
  QRV_OBJECT(TCommCommandDelLPRPlateCategoryGroups, TCommCommand,
             QRV_F(Names));
  TCommCommandDelLPRPlateCategoryGroups() = default;
  explicit TCommCommandDelLPRPlateCategoryGroups(String names) : Names(std::move(names)) {}
  String Names;  // opaque group names
};

// A plain command, not a registration result: its status travels as the value's name
// ("crDuplicatedID").
class TCommCommandLPRPlateCategoryGroupOK : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPlateCategoryGroupOK, TCommCommand,
             QRV_F(ClientID),
             QRV_F(RegistrationStatus),
             QRV_F(DuplicatedID),
             QRV_F(DuplicatedIDCategory));
  TCommCommandLPRPlateCategoryGroupOK() = default;
  TCommCommandLPRPlateCategoryGroupOK(int32_t clientID, TLPRPlateCategoryRegistrationStatus registrationStatus,
                                      String duplicatedID, String duplicatedIDCategory)
      : ClientID(clientID),
        RegistrationStatus(registrationStatus),
        DuplicatedID(std::move(duplicatedID)),
        DuplicatedIDCategory(std::move(duplicatedIDCategory)) {}
  int32_t ClientID = 0;
  TLPRPlateCategoryRegistrationStatus RegistrationStatus = crOK;
  String DuplicatedID;
  String DuplicatedIDCategory;
};

class TCommCommandSetLPRCategoryToPlate : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRCategoryToPlate, TCommCommand,
             QRV_F(ClientID),
             QRV_F(Data));
  TCommCommandSetLPRCategoryToPlate() = default;
  TCommCommandSetLPRCategoryToPlate(int32_t clientID, const TSetLPRCategoryToPlateData& data)
      : ClientID(clientID), Data(data) {}
  int32_t ClientID = 0;
  TSetLPRCategoryToPlateData Data;
};

}  // namespace ostravix
