/*
 * Checks how the server configuration is loaded from the registry, stored back and validated. Each
 * fixture test gets a fresh temporary registry. It writes raw values into a section of the config
 * key with Section, then calls LoadOstravixConfig or SaveOstravixConfig and reads the stored
 * values back. The cases cover the defaults on an empty registry, a plain administrator password
 * that is encrypted on load, a password encrypted under another seed, stored values the server
 * cannot use, and the port rules of CheckOstravixConfig.
 */
#include "server/service/ostravix_config_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/config/config.h"
#include "core/config/crypt.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

class OstravixConfigStoreTest : public ::testing::Test {
protected:
  // Opens the config key and one of its sections, creating both if absent, and returns the TConfig
  // by value so a caller can chain one read or write on it.
  static TConfig Section(const char* name) {
    TConfig store;
    store.Open(kOstravixConfigKey, true);
    store.OpenSection(name, true);
    return store;
  }
  static String StoredPassword() { return Section("General").ReadString("AdminPassword", "<none>"); }

  // Lives as long as the fixture, so values stored by one test never reach another.
  TempRegistry registry_;
};

TEST_F(OstravixConfigStoreTest, AnEmptyRegistryGivesTheDefaultsAndStoresTheEmptyPassword) {
  const TLoadedOstravixConfig loaded = LoadOstravixConfig();
  TOstravixConfig expected;
  expected.SetDefaults();
  EXPECT_EQ(loaded.Config, expected);
  EXPECT_EQ(loaded.Config.General.Network, "Quorvane Analytics");
  EXPECT_EQ(loaded.Config.TCP.Port, 8610);
  // GetPort gives 0 while TLS is off, even though the TLS port itself defaults to 8410.
  EXPECT_EQ(loaded.Config.TCP.SSL.GetPort(), 0);
  // Shipped at TLS 1.2, the least the server speaks, so no raised range is reported.
  EXPECT_EQ(loaded.Config.TCP.SSL.MinVersion, sslVerTLS1_2);
  EXPECT_FALSE(loaded.AdminPasswordUnreadable);
  // Loading an empty registry also writes the empty password back in its stored form, so a value
  // now exists where none was written.
  EXPECT_EQ(StoredPassword(), "4-EV1:");
}

TEST_F(OstravixConfigStoreTest, APlainPasswordIsUsedAndStoredEncrypted) {
  // The password is written in plain text. The first load returns it as is and rewrites it
  // encrypted.
  Section("General").WriteString("AdminPassword", "secret");
  EXPECT_EQ(LoadOstravixConfig().Config.General.AdminPassword, "secret");
  const String stored = StoredPassword();
  EXPECT_TRUE(TSimpleConfigCrypt::IsValueEncryted(stored)) << stored;
  EXPECT_EQ(stored, TSimpleConfigCrypt::EncryptValue("secret"));
  // A second load decrypts the stored form to the same password and does not rewrite it, so the
  // encryption happens once.
  EXPECT_EQ(LoadOstravixConfig().Config.General.AdminPassword, "secret");
  EXPECT_EQ(StoredPassword(), stored);
}

TEST_F(OstravixConfigStoreTest, APasswordStoredUnderAnotherSeedIsUnreadableAndLeftAsStored) {
  // The seed file sits in the registry's folder. The environment variable points the crypt at it
  // only while the foreign value is encrypted, so the load below uses the usual seed.
  const std::string seedFile = registry_.Dir() + "/other-seed";
  std::ofstream(seedFile) << "Other12345\n";
  setenv("OSTRAVIX_CONFIG_SEED_FILE", seedFile.c_str(), 1);
  const String foreign = TSimpleConfigCrypt::EncryptValue("a long administrator password");
  unsetenv("OSTRAVIX_CONFIG_SEED_FILE");
  Section("General").WriteString("AdminPassword", foreign);

  ::testing::internal::CaptureStderr();
  const TLoadedOstravixConfig loaded = LoadOstravixConfig();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(loaded.AdminPasswordUnreadable);
  EXPECT_EQ(loaded.Config.General.AdminPassword, "");
  EXPECT_NE(errors.find("administrator password cannot be decrypted"), std::string::npos) << errors;
  // The password contains "long". Its absence from stderr shows that the message never quotes the
  // value.
  EXPECT_EQ(errors.find("long"), std::string::npos) << "never a password on stderr";
  EXPECT_EQ(StoredPassword(), foreign);

  // Saving the loaded config, which holds an empty password, still leaves the foreign stored value
  // untouched.
  SaveOstravixConfig(loaded.Config, false);
  EXPECT_EQ(StoredPassword(), foreign);
}

struct StoredValueCase {
  const char* name;
  const char* value;  // an integer
  bool useSSL;
  int32_t tcpPort, tlsPort;  // stored (0: not stored)
  int32_t expectTcpPort, expectTlsPort;
  TSSLVersionMethod expectMin, expectMax;
  int reports;  // lines on stderr
};

class StoredValuesTest : public OstravixConfigStoreTest, public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredValuesTest, StoredValuesTheServerCannotUseKeepTheirDefaults) {
  const StoredValueCase& c = GetParam();
  TConfig tcp = Section("TCP");
  tcp.WriteBoolean("SSL_UseSSL", c.useSSL);
  if (c.tcpPort) tcp.WriteInteger("Port", c.tcpPort);
  if (c.tlsPort) tcp.WriteInteger("SSL_Port", c.tlsPort);
  // An empty name writes no extra value. The text is parsed with atoi, so only integers mean
  // anything here.
  if (*c.name) tcp.WriteInteger(c.name, std::atoi(c.value));

  ::testing::internal::CaptureStderr();
  const TOstravixConfig loaded = LoadOstravixConfig().Config;
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.TCP.Port, c.expectTcpPort);
  EXPECT_EQ(loaded.TCP.SSL.Port, c.expectTlsPort);
  EXPECT_EQ(loaded.TCP.SSL.MinVersion, c.expectMin);
  EXPECT_EQ(loaded.TCP.SSL.MaxVersion, c.expectMax);
  // Each report is one line, so counting newlines counts reports.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.reports) << errors;
}

// In the last case, TLS is on with TCP port 8410 and TLS port -1. The TLS port is reported and
// takes its default of 8410, which now equals the TCP port. The TCP port is then reported and
// falls back to 8610, giving two lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValuesTest,
    ::testing::Values(
        // An older minimum stored is read as stored: the TLS context raises it, with its line.
        StoredValueCase{"SSL_MinVersion", "1", false, 0, 0, 8610, 8410, sslVerSSL3, sslVerMax, 0},
        StoredValueCase{"SSL_MinVersion", "5", false, 0, 0, 8610, 8410, sslVerTLS1_3, sslVerMax, 0},
        StoredValueCase{"SSL_MinVersion", "9", false, 0, 0, 8610, 8410, sslVerTLS1_2, sslVerMax, 1},
        StoredValueCase{"SSL_MaxVersion", "-1", false, 0, 0, 8610, 8410, sslVerTLS1_2, sslVerMax, 1},
        StoredValueCase{"", "", false, 9000, 9001, 9000, 9001, sslVerTLS1_2, sslVerMax, 0},
        StoredValueCase{"Port", "0", false, 0, 0, 8610, 8410, sslVerTLS1_2, sslVerMax, 1},
        StoredValueCase{"Port", "70000", false, 0, 0, 8610, 8410, sslVerTLS1_2, sslVerMax, 1},
        // Without TLS its port is not used, so it is not checked.
        StoredValueCase{"", "", false, 9000, 70000, 9000, 70000, sslVerTLS1_2, sslVerMax, 0},
        StoredValueCase{"", "", true, 9000, 70000, 9000, 8410, sslVerTLS1_2, sslVerMax, 1},
        StoredValueCase{"", "", true, 9000, 9000, 8610, 8410, sslVerTLS1_2, sslVerMax, 1},
        // Equal only once the TLS port took its default.
        StoredValueCase{"", "", true, 8410, -1, 8610, 8410, sslVerTLS1_2, sslVerMax, 2}));

// SaveAdminPassword tells the save what to do and is not a stored setting, so a load returns it as
// false.
TEST_F(OstravixConfigStoreTest, SavedValuesReadBackAndTheFlagIsNeverStored) {
  TOstravixConfig saved;
  saved.SetDefaults();
  saved.General.Network = "Site B";
  saved.General.AdminPassword = "pässword";
  saved.General.SaveAdminPassword = true;
  saved.TCP.Port = 9100;
  saved.TCP.SSL = {true, 9101, "HIGH:!aNULL", "X25519", sslVerTLS1_2, sslVerTLS1_3};
  SaveOstravixConfig(saved, true);

  TOstravixConfig expected = saved;
  expected.General.SaveAdminPassword = false;
  EXPECT_EQ(LoadOstravixConfig().Config, expected);
  EXPECT_FALSE(Section("General").ValueExists("SaveAdminPassword"));
  // The minimum version is stored as its integer value, which is 4 for sslVerTLS1_2.
  EXPECT_EQ(Section("TCP").ReadInteger("SSL_MinVersion", -1), 4);
}

// Both ports must lie in 1..65535. The TLS port is checked only when UseSSL is set, and it must
// then differ from the TCP port. For example, 8610 for both is usable with TLS off and refused
// with TLS on.
TEST(CheckOstravixConfigTest, PortsMustBeUsableAndDistinct) {
  struct Case {
    int32_t tcp;
    bool useSSL;
    int32_t tls;
    bool usable;
  };
  const Case cases[] = {
      {8610, false, 8410, true}, {1, false, 0, true},      {65535, true, 1, true},   {0, false, 8410, false},
      {70000, false, 8410, false}, {-5, false, 8410, false}, {8610, true, 0, false}, {8610, true, 65536, false},
      {8610, true, 8610, false},  {8610, false, 8610, true},
  };
  for (const Case& c : cases) {
    TOstravixConfig config;
    config.SetDefaults();
    config.TCP.Port = c.tcp;
    config.TCP.SSL.UseSSL = c.useSSL;
    config.TCP.SSL.Port = c.tls;
    EXPECT_EQ(CheckOstravixConfig(config).empty(), c.usable) << c.tcp << " " << c.useSSL << " " << c.tls;
  }
}

}  // namespace
}  // namespace ostravix
