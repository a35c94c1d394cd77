/*
 * Tests how the peer shows and edits a server configuration. ServerConfigToJson renders a
 * defaulted TOstravixConfig as ordered JSON under wire names with the password masked.
 * ApplyConfigAssignments turns NAME=VALUE strings into typed fields, and SettableConfigFields
 * lists what those assignments may name. Every test and case starts from Defaults(), so no test
 * depends on another's edits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/peer/peer_server_config.h"

namespace ostravix::peer {
namespace {

using nlohmann::ordered_json;

// Gives a fresh config with SetDefaults applied; callers take it by value, so each case edits its
// own copy.
TOstravixConfig Defaults() {
  TOstravixConfig c;
  c.SetDefaults();
  return c;
}

TEST(PeerServerConfig, ShowsEveryFieldByWireNameWithItsTypeAndMasksAPassword) {
  TOstravixConfig c = Defaults();
  c.TCP.SSL.UseSSL = true;
  std::vector<std::string> masked;
  // The password is empty here, so nothing is masked and masked stays empty; comparing the exact
  // dump also pins the key order, which ordered_json keeps as inserted.
  const ordered_json shown = ServerConfigToJson(c, masked);
  EXPECT_EQ(shown.dump(),
            R"({"General":{"Network":"Quorvane Analytics","AdminPassword":"","SaveAdminPassword":false},)"
            R"("TCP":{"Port":8610,"SSL":{"UseSSL":true,"Port":8410,"CipherList":"","CryptoGroups":"",)"
            R"("MinVersion":"sslVerTLS1_2","MaxVersion":"sslVerMax"}}})");
  EXPECT_TRUE(masked.empty());

  // Once the password is non-empty, its value becomes kMaskedSecret, its dotted path is reported
  // in masked, and the secret text appears nowhere in the dump.
  c.General.AdminPassword = "hunter2";
  const ordered_json leaked = ServerConfigToJson(c, masked);
  EXPECT_EQ(leaked["General"]["AdminPassword"], kMaskedSecret);
  EXPECT_EQ(masked, std::vector<std::string>{"General.AdminPassword"});
  EXPECT_EQ(leaked.dump().find("hunter2"), std::string::npos);
}

TEST(PeerServerConfig, SetsFieldsByPathOrUniqueNameInTheirOwnTypes) {
  TOstravixConfig c = Defaults();
  std::string error;
  // Names match regardless of case (tcp.ssl.usessl), and a bare field name works when only one
  // field has it. Only the first '=' splits, so CryptoGroups keeps its trailing "=x", and an empty
  // value is accepted for a string field.
  ASSERT_TRUE(ApplyConfigAssignments(c,
                                     {"Network=Site B", "tcp.ssl.usessl=TRUE", "TCP.Port=9000", "CipherList=",
                                      "MinVersion=sslVerTLS1_2", "MaxVersion=5", "CryptoGroups=P-256:X25519=x"},
                                     error))
      << error;
  EXPECT_EQ(c.General.Network, "Site B");
  EXPECT_TRUE(c.TCP.SSL.UseSSL);
  EXPECT_EQ(c.TCP.Port, 9000);
  // Setting TCP.Port=9000 leaves the nested TCP.SSL.Port at its default.
  EXPECT_EQ(c.TCP.SSL.Port, 8410);
  EXPECT_EQ(c.TCP.SSL.CipherList, "");
  EXPECT_EQ(c.TCP.SSL.MinVersion, sslVerTLS1_2);
  // A number is accepted for the version field: MaxVersion=5 lands on sslVerTLS1_3, while
  // MinVersion was given by its enumerator name.
  EXPECT_EQ(c.TCP.SSL.MaxVersion, sslVerTLS1_3);
  EXPECT_EQ(c.TCP.SSL.CryptoGroups, "P-256:X25519=x");

  // Both ends of the port range, 1 and 65535, are accepted.
  ASSERT_TRUE(ApplyConfigAssignments(c, {"TCP.Port=1", "TCP.SSL.Port=65535"}, error)) << error;
  EXPECT_EQ(c.TCP.Port, 1);
  EXPECT_EQ(c.TCP.SSL.Port, 65535);
}

TEST(PeerServerConfig, RefusesWhatIsNoFieldOrNotOfItsTypeWithoutQuotingTheValue) {
  struct TCase {
    const char* Assignment;
    const char* ErrorPart;
  } cases[] = {
      {"Colour=red", "no field Colour (the fields: General.Network, TCP.Port,"},
      {"NetworkNames=x", "no field NetworkNames"},
      {"General=x", "no field General"},
      {"Port=hunter2", "Port names TCP.Port and TCP.SSL.Port: give the whole path"},
      // A port is named by its range, whatever its type on the wire would hold.
      {"TCP.Port=hunter2", "TCP.Port takes a port, 1 to 65535"},
      {"TCP.Port=abc", "TCP.Port takes a port, 1 to 65535"},
      {"TCP.Port=99999999999", "TCP.Port takes a port, 1 to 65535"},
      {"TCP.Port=0", "TCP.Port takes a port, 1 to 65535"},
      {"TCP.Port=65536", "TCP.Port takes a port, 1 to 65535"},
      {"TCP.SSL.Port=-1", "TCP.SSL.Port takes a port, 1 to 65535"},
      {"UseSSL=hunter2", "TCP.SSL.UseSSL takes true or false"},
      {"MinVersion=hunter2", "takes one of sslVerMax, sslVerSSL3, sslVerTLS1, sslVerTLS1_1, sslVerTLS1_2, sslVerTLS1_3"},
      {"MinVersion=6", "TCP.SSL.MinVersion takes one of"},
      {"AdminPassword=hunter2", "General.AdminPassword is not set by name: --new-password-file FILE"},
      {"General.SaveAdminPassword=true", "General.SaveAdminPassword is not set by name"},
      {"hunter2", "config set takes NAME=VALUE"},
      {"=hunter2", "config set takes NAME=VALUE"},
  };
  // Each case starts from fresh defaults and must fail, and its error must name the problem
  // without quoting the value. The config must also still equal its copy from before, so a refused
  // assignment changes nothing.
  for (const TCase& c : cases) {
    TOstravixConfig config = Defaults();
    const TOstravixConfig before = config;
    std::string error;
    EXPECT_FALSE(ApplyConfigAssignments(config, {c.Assignment}, error)) << c.Assignment;
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    EXPECT_EQ(config, before) << c.Assignment;
  }
}

TEST(PeerServerConfig, OffersEveryFieldButThePasswords) {
  // The list keeps the fields' order and leaves out General.AdminPassword and
  // General.SaveAdminPassword, the two that assignments refuse by name.
  EXPECT_EQ(SettableConfigFields(),
            (std::vector<std::string>{"General.Network", "TCP.Port", "TCP.SSL.UseSSL", "TCP.SSL.Port",
                                      "TCP.SSL.CipherList", "TCP.SSL.CryptoGroups", "TCP.SSL.MinVersion",
                                      "TCP.SSL.MaxVersion"}));
}

}  // namespace
}  // namespace ostravix::peer
