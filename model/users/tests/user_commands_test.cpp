/*
 * Tests the users command set against bytes written independently with WireBlock. Every one of the
 * 27 commands is filled with sample values, compared with its expected block and reloaded through
 * the registry by its class name. The remaining tests pin several things: the field-list layouts
 * of the user records, how enumerated values travel as their names, the compressed users list
 * beside the plain extended-info list, the order in which a user data list loads its parts, and
 * how the user, group and domain-user answers treat a missing or mistyped code. The samples set
 * fields away from their defaults, so a dropped or misread field changes the bytes.
 */
#include "model/users/user_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/base/compression.h"
#include "core/base/text_helpers.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/field_strings.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Every secret here is made up.
TDadosUsuario SampleUser() {
  // A field is set in each nested record (restrictions, login options, expiration, directory,
  // rights, resources, policies, watermark), so every nested Bytes entry differs from the block of
  // a default record. The enumerated values are later read back from the block as their names.
  TDadosUsuario user;
  user.Usuario = "ana";
  user.Senha = "made-up-password";
  user.Descricao = "Operadora";
  user.UserType = utActiveDirectory;
  user.LoginRestrictions.IPs = "10.0.0.0/8";
  user.LoginOptions.BlockAccountOnInvalidPass = {true, 3};
  user.LoginOTP = {true, "made-up-otp-key"};
  user.ContaExpiracao = {true, TDateTime(46000.5)};
  user.ActiveDirectory.Domain = "CORP";
  user.Direitos.VideoExportacao = true;
  user.Direitos.RecordingLockView = true;
  user.Recursos.ScreenShot = true;
  user.Recursos.Language = {true, "pt-BR"};
  user.Policies.LiveView = {true, 4};
  user.OwnershipIdentification.Watermark = {true, {"Ostravix", 255, 12, wpBottomRight}};
  user.AuthenticationMethod = amUsernameOrVeltrim;
  // Fingerprints travels as a Bytes entry, and the record test reads exactly these three bytes
  // back.
  user.Fingerprints = {1, 2, 3};
  return user;
}

// One field is set in each of the rights, client-feature and policy records, so the group's nested
// blocks leave their defaults too.
TUserGroupData SampleGroup() {
  TUserGroupData group;
  group.Group = "Operadores";
  group.Users = "ana,bob";
  group.Rights.CamerasStatus = true;
  group.ClientFeatures.NaoFechar = true;
  group.Policies.PTZ.LockPriority = 5;
  return group;
}

// Both nested records are filled, so the Data entry of the options commands carries non-default
// Security and LDAP blocks.
TUsersOptions SampleOptions() {
  TUsersOptions options;
  options.Security = {true, false, true, 24};
  options.LDAP = {true, "sync", "made-up-ldap-password", 60};
  return options;
}

// The group sample's object name has a non-ASCII letter. That name enters the legacy rights text,
// whose lengths count UTF-16 units rather than bytes.
TExtendedUserInfo SampleUserInfo() { return {"ana", "Operadores", {{{urCameraPlayback, "q1", "Entrada"}}}}; }
TExtendedUserGroupInfo SampleGroupInfo() { return {"Operadores", {{{urMaps, "m1", "Térreo"}}}}; }

// Writes a list in the layout the list classes read: an Integer "CO" holding the item count, then
// each item as Bytes under "REC0", "REC1" and so on, counting from zero. For example, two items
// give CO 2, REC0 and REC1. An empty vector gives a block with only CO 0.
TBytes ListBlock(const std::vector<TBytes>& items) {
  WireBlock block;
  block.Integer("CO", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.Bytes("REC" + std::to_string(i), items[i]);
  return block.Build();
}

// User and group lists travel compressed: the list block of serialized records goes through
// CompressBytes. The extended-info lists beside them are sent as plain list blocks.
TBytes Users() { return CompressBytes(ListBlock({SerializeRecord(SampleUser())})); }
TBytes Groups() { return CompressBytes(ListBlock({SerializeRecord(SampleGroup())})); }

// When the bytes do not parse, a test failure is recorded and the test goes on with whatever was
// read, so one bad case does not stop a table.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// Each case pairs a registered class name, a command filled by its lambda, and the exact bytes its
// params must produce. Cases without a lambda pin the defaults. The group list request sends
// ExtendedInfo as the text "False", and the change-password request sends Reason as
// "crWeakPassword". Booleans always travel as "True" or "False" strings.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetUserDataList",
       MakeCommand<TCommCommandGetUserDataList>([](auto& c) { c.ExtendedInfo = true; }),
       WireBlock().String("ExtendedInfo", "True").Build()},
      {"TCommCommandUserDataList", MakeCommand<TCommCommandUserDataList>([](auto& c) {
         c.Users.Add(SampleUser());
         c.ExtendedInfo.Add(SampleUserInfo());
       }),
       WireBlock().Bytes("Users", Users()).Bytes("ExtendedInfo", ListBlock({SampleUserInfo().Serialize()})).Build()},
      {"TCommCommandGetUserNames", MakeCommand<TCommCommandGetUserNames>(), WireBlock().Build()},
      {"TCommCommandUserNames", MakeCommand<TCommCommandUserNames>([](auto& c) { c.Users = "ana,bob"; }),
       WireBlock().String("Users", "ana,bob").Build()},
      {"TCommCommandGetUser", MakeCommand<TCommCommandGetUser>([](auto& c) { c.Name = "ana"; }),
       WireBlock().String("Name", "ana").Build()},
      {"TCommCommandUser", MakeCommand<TCommCommandUser>([](auto& c) {
         c.Data = SampleUser();
         // The user and group answers write RegistrationError as an Integer, here
         // reObjectAlreadyExists as 1. The options answer instead writes its code as a String
         // name.
         c.RegistrationError = reObjectAlreadyExists;
       }),
       WireBlock().Bytes("Data", SerializeRecord(SampleUser())).Integer("RegistrationError", 1).Build()},
      {"TCommCommandUserErrorWeakPassword",
       MakeCommand<TCommCommandUserErrorWeakPassword>([](auto& c) { c.User = "ana"; }),
       WireBlock().String("User", "ana").Build()},
      {"TCommCommandUserRequestChangePassword", MakeCommand<TCommCommandUserRequestChangePassword>(),
       WireBlock().String("Reason", "crWeakPassword").Build()},
      {"TCommCommandUserWeakPasswordNotification", MakeCommand<TCommCommandUserWeakPasswordNotification>(),
       WireBlock().Build()},
      {"TCommCommandSetUsers", MakeCommand<TCommCommandSetUsers>([](auto& c) { c.Users.Add(SampleUser()); }),
       WireBlock().Bytes("Users", Users()).Build()},
      {"TCommCommandBlockUser", MakeCommand<TCommCommandBlockUser>([](auto& c) { c.User = "ana"; }),
       WireBlock().String("User", "ana").Build()},
      {"TCommCommandUserPolicies",
       MakeCommand<TCommCommandUserPolicies>([](auto& c) { c.Data = SampleUser().Policies; }),
       WireBlock().Bytes("Data", SerializeRecord(SampleUser().Policies)).Build()},
      {"TCommCommandUserWatermark", MakeCommand<TCommCommandUserWatermark>([](auto& c) {
         c.Data = SampleUser().OwnershipIdentification.Watermark;
       }),
       WireBlock().Bytes("Data", SerializeRecord(SampleUser().OwnershipIdentification.Watermark)).Build()},
      {"TCommCommandGetUserGroupDataList", MakeCommand<TCommCommandGetUserGroupDataList>(),
       WireBlock().String("ExtendedInfo", "False").Build()},
      {"TCommCommandUserGroupDataList", MakeCommand<TCommCommandUserGroupDataList>([](auto& c) {
         c.Groups.Add(SampleGroup());
         c.ExtendedInfo.Add(SampleGroupInfo());
       }),
       WireBlock().Bytes("Groups", Groups()).Bytes("ExtendedInfo", ListBlock({SampleGroupInfo().Serialize()})).Build()},
      {"TCommCommandGetUserGroupNames", MakeCommand<TCommCommandGetUserGroupNames>(), WireBlock().Build()},
      {"TCommCommandUserGroupNames",
       MakeCommand<TCommCommandUserGroupNames>([](auto& c) { c.UserGroups = "Operadores"; }),
       WireBlock().String("UserGroups", "Operadores").Build()},
      {"TCommCommandGetUserGroup", MakeCommand<TCommCommandGetUserGroup>([](auto& c) { c.Name = "Operadores"; }),
       WireBlock().String("Name", "Operadores").Build()},
      {"TCommCommandUserGroup", MakeCommand<TCommCommandUserGroup>([](auto& c) {
         c.Data = SampleGroup();
         // reNoRights goes out as the Integer 10.
         c.RegistrationError = reNoRights;
       }),
       WireBlock().Bytes("Data", SerializeRecord(SampleGroup())).Integer("RegistrationError", 10).Build()},
      {"TCommCommandSetUserGroups", MakeCommand<TCommCommandSetUserGroups>([](auto& c) { c.Groups.Add(SampleGroup()); }),
       WireBlock().Bytes("Groups", Groups()).Build()},
      {"TCommCommandUserGroupsOK", MakeCommand<TCommCommandUserGroupsOK>(), WireBlock().Build()},
      {"TCommCommandGetDomainUserDataList", MakeCommand<TCommCommandGetDomainUserDataList>([](auto& c) {
         // All four request fields travel as plain String entries, password included, with no
         // compression.
         c.Domain = "CORP";
         c.Username = "admin";
         c.Password = "made-up-domain-password";
         c.Filter = "a*";
       }),
       WireBlock()
           .String("Domain", "CORP")
           .String("Username", "admin")
           .String("Password", "made-up-domain-password")
           .String("Filter", "a*")
           .Build()},
      {"TCommCommandDomainUserDataList", MakeCommand<TCommCommandDomainUserDataList>([](auto& c) {
         // adError goes out as the Integer 1. The List entry is compressed like the users list,
         // and each item is a field-list block of three strings.
         c.Error = adError;
         c.List.Add({"ana", "Ana Lima", "Operadora"});
       }),
       WireBlock()
           .Integer("Error", 1)
           .Bytes("List", CompressBytes(ListBlock({WireBlock()
                                                       .String("UserName", "ana")
                                                       .String("FullName", "Ana Lima")
                                                       .String("Description", "Operadora")
                                                       .Build()})))
           .Build()},
      {"TCommCommandGetUsersOptions", MakeCommand<TCommCommandGetUsersOptions>(), WireBlock().Build()},
      {"TCommCommandSetUsersOptions", MakeCommand<TCommCommandSetUsersOptions>([](auto& c) { c.Data = SampleOptions(); }),
       WireBlock().Bytes("Data", SerializeRecord(SampleOptions())).Build()},
      {"TCommCommandSetUsersOptionsOK",
       MakeCommand<TCommCommandSetUsersOptionsOK>([](auto& c) { c.RegistrationError = reErrorSavingObject; }),
       WireBlock().String("RegistrationError", "reErrorSavingObject").Build()},
      {"TCommCommandUsersOptions", MakeCommand<TCommCommandUsersOptions>([](auto& c) { c.Data = SampleOptions(); }),
       WireBlock().Bytes("Data", SerializeRecord(SampleOptions())).Build()},
  };
}

// The scoped registry keeps these registrations from leaking into other tests. The count ties the
// case list to 27, the same number of commands the library registers in the next test.
TEST(UserCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 27u);
}

// Inside the scoped registry only this library is registered, so the mapping holds exactly its 27
// commands. A second call throws ECommandAlreadyRegistered instead of replacing the entries.
TEST(UserCommandsTest, RegistrationTwiceIsRefused) {
  ScopedCommandRegistry registry;
  RegisterUsersLibraryCommands();
  EXPECT_EQ(CommandMapping()->Count(), 27);
  EXPECT_THROW(RegisterUsersLibraryCommands(), ECommandAlreadyRegistered);
}

// Pins the order and wire type of every field in each field-list record, so a reordered or retyped
// field changes what a peer reads. Enumerated and Boolean fields show as String because they
// travel as names or "True"/"False". Nested records show as Bytes. The expiration date is a
// Double, and the watermark colour and size are Integers.
TEST(UserRecordsTest, FieldListLayoutsArePinned) {
  EXPECT_EQ(FieldWireLayout<TDadosUsuario>(),
            "Usuario:String Senha:String SalvarSenha:String Descricao:String Memo:String UserType:String "
            "LoginRestrictions:Bytes LoginOptions:Bytes LoginOTP:Bytes ContaOpcoes:Bytes ContaExpiracao:Bytes "
            "ActiveDirectory:Bytes Direitos:Bytes Recursos:Bytes Policies:Bytes OwnershipIdentification:Bytes "
            "AuthenticationMethod:String Fingerprints:Bytes");
  EXPECT_EQ(FieldWireLayout<TUserGroupData>(),
            "Group:String Description:String Users:String LoginRestrictions:Bytes Rights:Bytes ClientFeatures:Bytes "
            "Policies:Bytes");
  EXPECT_EQ(FieldWireLayout<TRecursosUsuario>(),
            "GravacaoLocal:String ScreenShot:String ConfigDesabilitar:String ForceFullScreen:String "
            "ForceHideControls:String DisableContextMenus:String DisablePrintScreen:String NaoFechar:String "
            "NaoMinimizar:String BloquearEstacao:String Inactivity:Bytes Language:Bytes Settings:Bytes");
  EXPECT_EQ(FieldWireLayout<TUserPolicies>(),
            "IgnoreGroupPolicies:String PTZ:Bytes LiveView:Bytes MediaPlayback:Bytes MediaExporting:Bytes "
            "AccessLimit:Bytes");
  EXPECT_EQ(FieldWireLayout<TUserOwnershipIdentificationWatermarkText>(),
            "Text:String Color:Integer Size:Integer Position:String");
  EXPECT_EQ(FieldWireLayout<TDadosUsuarioExpiracao>(), "Expira:String DataExpiracao:Double");
  EXPECT_EQ(FieldWireLayout<TUserLoginRestrictions>(), "Schedule:Bytes IPs:String");
  EXPECT_EQ(FieldWireLayout<TUserClientFeatureSettings>(),
            "CustomSettings:String SettingsData:Bytes IgnoreGroups:String");
  EXPECT_EQ(FieldWireLayout<TUsersOptions>(), "Security:Bytes LDAP:Bytes");
  EXPECT_EQ(FieldWireLayout<TUsersOptionsSecurity>(),
            "EnforceStrongPasswords:String ForceChangeWeakPassword:String OTPCache:String OTPCacheHours:Integer");
  EXPECT_EQ(FieldWireLayout<TUsersOptionsLDAP>(),
            "Synchronization:String Username:String Password:String Interval:Integer");
  EXPECT_EQ(FieldWireLayout<TDomainUserData>(), "UserName:String FullName:String Description:String");
}

// The rights record is its own transcription, not the order of TDireitoUsuario.
TEST(UserRecordsTest, RightsAreFortySixStringsInTheRecordsOwnOrder) {
  // A space is appended so the last field also ends in a space and is pushed by the loop. Without
  // it the final field would be lost.
  const TStringArray fields = [] {
    TStringArray split;
    String layout = FieldWireLayout<TDireitosUsuario>() + " ";
    for (size_t pos = 0, space; (space = layout.find(' ', pos)) != String::npos; pos = space + 1) {
      split.push_back(layout.substr(pos, space - pos));
    }
    return split;
  }();
  // The record has 46 String fields, while the enumeration has 47 values and puts
  // LogServidorVisualizacao at 29 rather than at the record's position 20. Code must therefore go
  // by field name, never index the record by the enumeration.
  ASSERT_EQ(fields.size(), 46u);
  for (const String& field : fields) EXPECT_TRUE(field.ends_with(":String")) << field;
  EXPECT_EQ(fields[0], "VideoExportacao:String");
  EXPECT_EQ(fields[20], "LogServidorVisualizacao:String");
  EXPECT_EQ(fields[30], "AnalyticsConfigurationsConfig:String");
  EXPECT_EQ(fields[45], "RecordingLockView:String");
  static_assert(EnumCount<TDireitoUsuario>() == 47);
  static_assert(tduLogServidorVisualizacao == 29);
}

TEST(UserRecordsTest, UserTravelsWithValueNamesAndReadsBack) {
  // Inside the user block the enumerated fields read as their value names. The nested rights block
  // writes every right, so one left false still reads "False" instead of being absent.
  const TBytes bytes = SerializeRecord(SampleUser());
  TCommParams block = Block(bytes);
  EXPECT_EQ(block.ReadStringParam("UserType"), "utActiveDirectory");
  EXPECT_EQ(block.ReadStringParam("AuthenticationMethod"), "amUsernameOrVeltrim");
  EXPECT_EQ(block.ReadBytesParam("Fingerprints"), (TBytes{1, 2, 3}));
  TCommParams rights = Block(block.ReadBytesParam("Direitos"));
  EXPECT_EQ(rights.ReadStringParam("VideoExportacao"), "True");
  EXPECT_EQ(rights.ReadStringParam("VideoMotionSearch"), "False");

  // Reading the same bytes back must give a record equal to the sample in every field, nested ones
  // included.
  TDadosUsuario read;
  EXPECT_TRUE(DeserializeRecord(read, bytes));
  EXPECT_EQ(read, SampleUser());
}

// The Users bytes begin with 0x78 0x9c, the usual zlib header, which shows they are compressed.
// ExtendedInfo begins with the block version byte 1, so it is a plain parameter block.
TEST(UserDataListTest, UsersTravelCompressedAndExtendedInfoPlain) {
  TCommCommandUserDataList command;
  command.Users.Add(SampleUser());
  command.ExtendedInfo.Add(SampleUserInfo());
  TCommParams& params = command.GetParams();
  const auto users = params.ReadBytesView("Users");
  ASSERT_GE(users.size(), 2u);
  EXPECT_EQ(users[0], 0x78);
  EXPECT_EQ(users[1], 0x9c);
  const auto extended = params.ReadBytesView("ExtendedInfo");
  ASSERT_FALSE(extended.empty());
  EXPECT_EQ(extended[0], 0x01);
}

// ExtendedInfo is replaced only once the users have loaded. Each case starts with the sample item
// in it. In the first case the compressed users block claims CO 1 with no REC0, so the users fail
// and the sample item stays. In the second, bytes that are not zlib read as an empty users list,
// the load succeeds and the other item replaces the sample. With no keys at all, the load succeeds
// and ExtendedInfo ends empty.
TEST(UserDataListTest, ExtendedInfoIsReadOnlyAfterTheUsersLoad) {
  const TBytes otherInfo = ListBlock({TExtendedUserInfo{"zoe", "", {}}.Serialize()});
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int users;
    const char* firstInfo;  // the first extended item's user afterwards
  };
  const Case cases[] = {
      {"users that fail leave the extended info alone",
       WireBlock().Bytes("Users", CompressBytes(WireBlock().Integer("CO", 1).Build())).Bytes("ExtendedInfo", otherInfo).Build(),
       false, 0, "ana"},
      {"users that are not zlib read as none",
       WireBlock().Bytes("Users", {1, 2, 3}).Bytes("ExtendedInfo", otherInfo).Build(), true, 0, "zoe"},
      {"no keys at all", WireBlock().Build(), true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandUserDataList command;
    command.ExtendedInfo.Add(SampleUserInfo());
    TCommParams params = Block(c.block);
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Users.Count(), c.users);
    if (c.firstInfo == nullptr) {
      EXPECT_EQ(command.ExtendedInfo.Count(), 0);
    } else {
      ASSERT_EQ(command.ExtendedInfo.Count(), 1);
      EXPECT_EQ(command.ExtendedInfo[0].User, c.firstInfo);
    }
  }
}

// The broken item's rights text has CO 1 and a REC1 whose RT "x" is not a number, so its rights
// fail. Loading stops at that item, keeps the first item read and fails the command.
TEST(UserDataListTest, ExtendedInfoStopsAtTheFirstItemWhoseRightsFail) {
  const TBytes broken = WireBlock()
                            .String("User", "bob")
                            .String("SystemObjectsRights", CompressTextToBase64(PackStringList(TStringArray{
                                                                "CO:1", "REC1:" + PackStringList(TStringArray{"RT:x"})})))
                            .Build();
  TCommCommandUserDataList command;
  TCommParams params = Block(WireBlock()
                                 .Bytes("Users", CompressBytes(ListBlock({})))
                                 .Bytes("ExtendedInfo", ListBlock({SampleUserInfo().Serialize(), broken}))
                                 .Build());
  EXPECT_FALSE(command.LoadParams(params));
  ASSERT_EQ(command.ExtendedInfo.Count(), 1);
  EXPECT_EQ(command.ExtendedInfo[0], SampleUserInfo());
}

// The items are sent unsorted, with names that differ only in case. The loaded list is sorted
// ignoring case and keeps every duplicate. Equal names may come in either order, so they are
// checked with SameTextLocale.
TEST(UserDataListTest, ReceivedExtendedInfoIsSortedAndKeepsNamesEqualIgnoringCase) {
  std::vector<TBytes> items;
  for (const char* user : {"bob", "Alice", "Bob", "Élodie", "élodie"}) items.push_back(TExtendedUserInfo{user, "", {}}.Serialize());
  TCommCommandUserDataList command;
  TCommParams params =
      Block(WireBlock().Bytes("Users", CompressBytes(ListBlock({}))).Bytes("ExtendedInfo", ListBlock(items)).Build());
  EXPECT_TRUE(command.LoadParams(params));
  ASSERT_EQ(command.ExtendedInfo.Count(), 5);
  EXPECT_EQ(command.ExtendedInfo[0].User, "Alice");
  EXPECT_TRUE(SameTextLocale(command.ExtendedInfo[1].User, "BOB") && SameTextLocale(command.ExtendedInfo[2].User, "BOB"));
  EXPECT_TRUE(SameTextLocale(command.ExtendedInfo[3].User, "ÉLODIE") &&
              SameTextLocale(command.ExtendedInfo[4].User, "ÉLODIE"));
}

// The user answer needs RegistrationError as an Integer before it reads Data. A missing code, or a
// code sent as a String name, fails the load and leaves Data at its default. The group answer
// without a code fails the same way.
TEST(UserCommandTest, NeedsTheCodeAsAnIntegerBeforeItReadsTheUser) {
  const TBytes data = SerializeRecord(SampleUser());
  const TBytes blocks[] = {
      WireBlock().Bytes("Data", data).Build(),
      WireBlock().Bytes("Data", data).String("RegistrationError", "reNone").Build(),
  };
  for (const TBytes& bytes : blocks) {
    TCommCommandUser command;
    TCommParams params = Block(bytes);
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data, TDadosUsuario{});
  }
  TCommCommandUserGroup group;
  TCommParams params = Block(WireBlock().Bytes("Data", SerializeRecord(SampleGroup())).Build());
  EXPECT_FALSE(group.LoadParams(params));
  EXPECT_EQ(group.Data, TUserGroupData{});
}

// The default code reNone goes out as its name. Layout: version 01, count 1, name length 0x11 =
// 17, "RegistrationError", type 08 (String), value length 6, "reNone". That is 1+4+1+17+1+4+6 = 34
// bytes.
TEST(SetUsersOptionsOKTest, SendsTheCodeAsItsName) {
  TCommCommandSetUsersOptionsOK command;
  const TBytes bytes = command.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBytes(R"(01 01 00 00 00 11 "RegistrationError" 08 06 00 00 00 "reNone")"));
  EXPECT_EQ(bytes.size(), 34u);
}

// This command does not derive from TCommCommandOK. Its block is only the version byte 1 and a
// count of 0.
TEST(UserGroupsOKTest, IsAPlainCommandWithoutParameters) {
  static_assert(!std::is_base_of_v<TCommCommandOK, TCommCommandUserGroupsOK>);
  TCommCommandUserGroupsOK command;
  EXPECT_EQ(command.GetParams().ToBytes(), WireBytes("01 00 00 00 00"));
}

// Error must be an Integer. When it is missing or sent as a String, the load fails before List is
// read, leaving Error at adOk and List empty. For 257 = 0x101 only the low byte 1 is kept, which
// is adError. A missing List still loads, with an empty list.
TEST(DomainUserDataListTest, NeedsAnIntegerErrorAndKeepsItsLowByte) {
  const TBytes list = CompressBytes(ListBlock({SerializeRecord(TDomainUserData{"ana", "", ""})}));
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    TActiveDirectoryError error;
    int count;
  };
  const Case cases[] = {
      {"no Error", WireBlock().Bytes("List", list).Build(), false, adOk, 0},
      {"Error as a String", WireBlock().String("Error", "adError").Bytes("List", list).Build(), false, adOk, 0},
      {"low byte", WireBlock().Integer("Error", 257).Bytes("List", list).Build(), true, adError, 1},
      {"no List", WireBlock().Integer("Error", 0).Build(), true, adOk, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandDomainUserDataList command;
    TCommParams params = Block(c.block);
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Error, c.error);
    EXPECT_EQ(command.List.Count(), c.count);
  }
}

// The list keeps insertion order until SetSorted(true). It then sorts ignoring case, which puts
// "Carla" after "bob".
TEST(DomainUserDataListTest, StaysInInsertionOrderUntilSorted) {
  TDomainUserDataList list;
  for (const char* name : {"bob", "Carla", "ana"}) list.Add({name, "", ""});
  EXPECT_EQ(list[0].UserName, "bob");
  list.SetSorted(true);
  EXPECT_EQ(list[0].UserName, "ana");
  EXPECT_EQ(list[1].UserName, "bob");
  EXPECT_EQ(list[2].UserName, "Carla");
}

}  // namespace
}  // namespace ostravix
