/*
 * Exercises the server object TOstravix on loopback: its creation, the global state it sets up and
 * undoes, listening and announcing, and SetConfig with its results Applied, Refused and
 * RolledBack. The ServerObjectTest fixture reserves three free ports and stores the first two as
 * the TCP and TLS ports, with TLS off. It also provides the ServerObjectScope, test certificate
 * files and SSL settings. Helpers compare what the announcement sender holds with what a
 * configuration should announce, and wait until the interface counts a new client. Parameterized
 * suites cover kinds of configuration change and spoiled key files, and two small tests cover
 * engine library bindings and the uptime counter.
 */
#include "server/service/ostravix.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/library_init.h"
#include "core/config/crypt.h"
#include "core/tests/tls_test_support.h"
#include "core/i18n/localization.h"
#include "core/protocol/command_mapping.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"
#include "server/commands/analytics_network_commands.h"
#include "server/service/engine_libraries.h"
#include "server/service/ostravix_config_store.h"
#include "server/service/server_uptime.h"
#include "server/tests/service_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

// What the announcement sender holds, as "network|service|port" lines.
std::vector<std::string> Announced(const TOstravix& server) {
  // Builds one line per announced service in the sender's order, so the comparison also checks the
  // order.
  std::vector<std::string> lines;
  const TAnnouncedServicesList& services = server.ServicesAnnouncementServer()->Services();
  for (int i = 0; i < services.Count(); ++i) {
    const TAnnouncedService* s = services.Items(i);
    lines.push_back(s->Network + "|" + s->Service + "|" + std::to_string(s->Port));
  }
  return lines;
}

// The expected list always has one TCP entry, plus a TLS entry with " @SECURE" after the service
// name when UseSSL is set. For example, network "Site B" with ports 9100 and 9101 gives "Site
// B|<service>|9100" and "Site B|<service> @SECURE|9101".
std::vector<std::string> AnnouncedFor(const TOstravixConfig& c) {
  std::vector<std::string> lines{c.General.Network + "|" + kAnalyticsServiceName + "|" + std::to_string(c.TCP.Port)};
  if (c.TCP.SSL.UseSSL) {
    lines.push_back(c.General.Network + "|" + kAnalyticsServiceName + " @SECURE|" + std::to_string(c.TCP.SSL.Port));
  }
  return lines;
}

// True when the peer closed the connection (end of stream within patience), after
// whatever it sent before (the challenge).
bool ClosedByPeer(int fd) {
  // Reads and discards data until recv returns 0, an orderly close that gives true, or an error
  // that gives false. A poll that fails or waits 20 s without data also gives false.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) return false;
    char block[4096];
    const ssize_t n = recv(fd, block, sizeof block, 0);
    if (n <= 0) return n == 0;
  }
}

class ServerObjectTest : public ::testing::Test {
protected:
  // TCP on the first port; the second is the TLS port, with TLS off.
  ServerObjectTest() : ports_(FreePorts(3)) { StorePorts(ports_[0], ports_[1]); }
  // Clients are closed and the loop is drained before scope_ and the other members are destroyed.
  ~ServerObjectTest() override {
    for (int fd : clients_) close(fd);
    DrainLoop();
  }

  static TOstravixOptions Options() {
    TOstravixOptions options;
    options.AnnouncementAddresses = {"127.0.0.1"};
    // The first two CPU sources return fixed zeros and the other two are left empty, so CPU health
    // does not depend on the machine.
    options.CPUSources = {[] { return 0; }, [] { return int64_t(0); }, {}, {}};
    return options;
  }

  // A client the interface has accepted.
  int Connect(TOstravix& server, int32_t port) {
    const int fd = ConnectTo(port);
    // A failed connect (negative fd) is not kept for closing.
    if (fd >= 0) clients_.push_back(fd);
    const int count = server.NetworkInterface()->GetConnectionCount() + 1;
    // Pumps the loop until the interface counts one more connection, so the checks that follow see
    // the client as accepted.
    EXPECT_TRUE(PumpUntil([&] { return server.NetworkInterface()->GetConnectionCount() == count; }));
    return fd;
  }

  // Reads what the registry holds now, apart from the server's in-memory copy.
  static TOstravixConfig Stored() { return LoadOstravixConfig().Config; }

  ServerObjectScope scope_;
  // The certificate and key a TLS port needs, in a keys folder of the test's own.
  TestPki pki_;
  // Members are built in declaration order, so pki_ exists before ssl_ takes its folder. The
  // constructor body stores the ports only after every member, scope_ included, is built.
  ScopedSslSettings ssl_{pki_.Folder()};
  std::vector<int32_t> ports_;
  std::vector<int> clients_;
};

TEST_F(ServerObjectTest, CreationListensAndAnnouncesAndDestructionUndoesEverything) {
  // Starts from language index 0, so the later check shows that creation chooses a language
  // itself.
  SetActiveLanguageIndex(0);
  {
    // Stores a network name only under the old 32-bit key path. Creation must move it to the
    // current key and delete the old key.
    TConfig old;
    old.Open("Software\\Wow6432Node\\Quorvane Analytics\\Config", true);
    old.OpenSection("General", true);
    old.WriteString("Network", "Moved from the 32-bit node");
  }
  auto server = std::make_unique<TOstravix>(Options());
  EXPECT_EQ(ServerInstance(), server.get());
  EXPECT_EQ(server->Config().General.Network, "Moved from the 32-bit node");
  EXPECT_FALSE(Registry(HKEY_LOCAL_MACHINE).KeyExists("Software\\Wow6432Node\\Quorvane Analytics"));
  EXPECT_GE(GetActiveLanguageIndex(), 1);
  // Creation sets the process-wide TCP/IP configuration, takes one user of the libraries and
  // builds the command mapping. The checks after the reset show that destruction undoes each of
  // these.
  EXPECT_EQ(TCPIPConfig().KeyPath, "Software\\Quorvane Analytics");
  EXPECT_EQ(TCPIPConfig().DefaultThreadedSocketsCount, 10);
  EXPECT_EQ(Libraries().UserCount(), 1);
  EXPECT_NE(CommandMapping(), nullptr);

  ASSERT_NE(server->NetworkInterface(), nullptr);
  EXPECT_TRUE(server->Listening());
  EXPECT_TRUE(server->NetworkInterface()->Active());
  EXPECT_EQ(server->NetworkInterface()->SSLPort, 0);
  EXPECT_TRUE(Accepts(ports_[0]));
  EXPECT_EQ(Announced(*server), AnnouncedFor(server->Config()));
  EXPECT_TRUE(server->ServicesAnnouncementClient()->Listening());
  EXPECT_NE(server->CPUHealth(), nullptr);

  server.reset();
  EXPECT_EQ(ServerInstance(), nullptr);
  EXPECT_FALSE(Accepts(ports_[0]));
  EXPECT_EQ(Libraries().UserCount(), 0);
  EXPECT_EQ(CommandMapping(), nullptr);
}

TEST_F(ServerObjectTest, ADuplicateCommandClassFailsTheCreationAndLeavesNothingBehind) {
  // The registry already holds the class when the deferred initialization registers it.
  RegisterCommCommand<TCommCommandAnalyticsPing>();
  EXPECT_THROW(TOstravix server(Options()), ECommandAlreadyRegistered);
  EXPECT_EQ(ServerInstance(), nullptr);
  EXPECT_FALSE(Accepts(ports_[0]));
  EXPECT_EQ(Libraries().UserCount(), 0);
  EXPECT_EQ(CommandMapping(), nullptr);
}

TEST_F(ServerObjectTest, APortThatCannotListenIsReportedAndLeavesTheServerNotListening) {
  // A socket of the test's holds the TCP port, so the server's listen fails. Construction still
  // succeeds, and the server remains the instance.
  const TestSocket holder(uint16_t(ports_[0]), true);
  ::testing::internal::CaptureStderr();
  TOstravix server(Options());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(server.Listening());
  EXPECT_FALSE(server.NetworkInterface()->Active());
  EXPECT_NE(errors.find("Cannot listen on TCP port " + std::to_string(ports_[0])), std::string::npos) << errors;
  EXPECT_EQ(ServerInstance(), &server);
}

struct SetConfigCase {
  const char* name;
  // The change gets the fixture's three ports, so a case can move a port to the unused third one.
  std::function<void(TOstravixConfig&, const std::vector<int32_t>& ports)> change;
  bool restarts;
};

class SetConfigTest : public ServerObjectTest, public ::testing::WithParamInterface<SetConfigCase> {};

TEST_P(SetConfigTest, AChangeIsAppliedAnnouncedAndStored) {
  TOstravix server(Options());
  // One client is connected before the change, so the connection count afterwards shows whether
  // the interface was replaced.
  const int client = Connect(server, ports_[0]);
  TOstravixConfig wanted = server.Config();
  GetParam().change(wanted, ports_);

  EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_EQ(server.Config(), wanted);
  EXPECT_EQ(Stored(), wanted);
  EXPECT_EQ(Announced(server), AnnouncedFor(wanted));
  EXPECT_TRUE(server.NetworkInterface()->Active());
  EXPECT_EQ(server.NetworkInterface()->Port, wanted.TCP.Port);
  EXPECT_EQ(server.NetworkInterface()->SSLPort, wanted.TCP.SSL.GetPort());
  // A restart is a new interface: the old one's connections are gone.
  EXPECT_EQ(server.NetworkInterface()->GetConnectionCount(), GetParam().restarts ? 0 : 1);
  if (GetParam().restarts) {
    // After a restart the old interface closes the client's connection, which the client sees as
    // end of stream.
    EXPECT_TRUE(ClosedByPeer(client));
  }
  EXPECT_TRUE(Accepts(wanted.TCP.Port));
  if (wanted.TCP.SSL.UseSSL) {
    EXPECT_TRUE(Accepts(wanted.TCP.SSL.Port));
  }
}

// Switching TLS on and moving the TCP port restart the interface. The network name, the cipher
// list and the TLS port with TLS off are applied in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetConfigTest,
    ::testing::Values(
        SetConfigCase{"NetworkName", [](TOstravixConfig& c, auto&) { c.General.Network = "Site B"; }, false},
        SetConfigCase{"TLSOnWithTheSamePorts", [](TOstravixConfig& c, auto&) { c.TCP.SSL.UseSSL = true; }, true},
        SetConfigCase{"CipherListOnly", [](TOstravixConfig& c, auto&) { c.TCP.SSL.CipherList = "HIGH:!aNULL"; },
                      false},
        SetConfigCase{"TLSPortWithTLSOff", [](TOstravixConfig& c, auto& p) { c.TCP.SSL.Port = p[2]; }, false},
        SetConfigCase{"TCPPort", [](TOstravixConfig& c, auto& p) { c.TCP.Port = p[2]; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped minimum is TLS 1.2: switching TLS on with the stored defaults raises
// nothing, so no line says the stored range reaches below it (a stored older range is
// still raised and said, core/net/tests/ssl_sockets_test.cpp).
TEST_F(ServerObjectTest, TheShippedTlsSettingsNeedNoRaisingAndSayNothing) {
  TOstravix server(Options());
  TOstravixConfig wanted = server.Config();
  EXPECT_EQ(wanted.TCP.SSL.MinVersion, sslVerTLS1_2);
  EXPECT_EQ(wanted.TCP.SSL.MaxVersion, sslVerMax);
  wanted.TCP.SSL.UseSSL = true;
  TSSLSettings::ResetRangeReport();
  testing::internal::CaptureStderr();
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_TRUE(Accepts(ports_[1]));
  // A context made after the switch takes the applied minimum, which is TLS1_2_VERSION in
  // OpenSSL's terms.
  const auto context = TSSLContextFactory::CreateSSLContext();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("stored protocol range"), std::string::npos) << printed;
  EXPECT_EQ(context->MinVersion(), TLS1_2_VERSION);
}

TEST_F(ServerObjectTest, TLSSettingsReachTheSocketLayerOnlyWhenTheInterfaceRestarts) {
  TOstravix server(Options());
  TOstravixConfig wanted = server.Config();
  wanted.TCP.SSL.CipherList = "HIGH:!aNULL";
  wanted.TCP.SSL.MinVersion = sslVerTLS1_3;
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  // With TLS off, the new cipher list and minimum are applied to the configuration only. The
  // process-wide TSSLSettings keep their earlier values until switching TLS on restarts the
  // interface.
  EXPECT_EQ(TSSLSettings::CipherList, "");
  EXPECT_EQ(TSSLSettings::MinVersion, sslVerTLS1_2);

  wanted.TCP.SSL.UseSSL = true;
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_EQ(TSSLSettings::CipherList, "HIGH:!aNULL");
  EXPECT_EQ(TSSLSettings::MinVersion, sslVerTLS1_3);
  EXPECT_TRUE(Accepts(ports_[1]));
}

TEST_F(ServerObjectTest, ThePasswordChangesOnlyWhenTheConfigurationSaysSo) {
  TOstravix server(Options());
  TOstravixConfig wanted = server.Config();
  wanted.General.AdminPassword = "secret";
  wanted.General.SaveAdminPassword = true;
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_EQ(server.Config().General.AdminPassword, "secret");
  EXPECT_EQ(Stored().General.AdminPassword, "secret");

  // With SaveAdminPassword false, the current password stays whatever the config holds. Setting it
  // true below replaces the password, even with an empty one.
  wanted.General.AdminPassword = "";
  wanted.General.SaveAdminPassword = false;
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_EQ(server.Config().General.AdminPassword, "secret");
  EXPECT_EQ(Stored().General.AdminPassword, "secret");

  wanted.General.SaveAdminPassword = true;
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_EQ(server.Config().General.AdminPassword, "");
  EXPECT_EQ(Stored().General.AdminPassword, "");
}

TEST_F(ServerObjectTest, AConfigurationWithUnusablePortsIsRefusedAndChangesNothing) {
  TOstravix server(Options());
  Connect(server, ports_[0]);
  const TOstravixConfig before = server.Config();
  // The registry file text is kept, so each case can show that a refused change wrote nothing.
  const std::string hive = TempRegistry::FileText(HKEY_LOCAL_MACHINE);
  const std::vector<std::function<void(TOstravixConfig&)>> changes = {
      [](TOstravixConfig& c) { c.TCP.Port = 0; },
      [](TOstravixConfig& c) { c.TCP.Port = 70000; },
      [](TOstravixConfig& c) { c.TCP.SSL.UseSSL = true, c.TCP.SSL.Port = c.TCP.Port; },
      [](TOstravixConfig& c) { c.TCP.SSL.UseSSL = true, c.TCP.SSL.Port = 0; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    TOstravixConfig wanted = before;
    // A network change that would be applied on its own, so any change seen afterwards would come
    // from a partial apply.
    wanted.General.Network = "Never stored";
    changes[i](wanted);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::Refused) << i;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Configuration refused"), std::string::npos) << i;
    EXPECT_EQ(server.Config(), before) << i;
    EXPECT_EQ(Announced(server), AnnouncedFor(before)) << i;
    EXPECT_EQ(server.NetworkInterface()->GetConnectionCount(), 1) << i;
    EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), hive) << i;
  }
}

TEST_F(ServerObjectTest, NewPortsThatCannotListenAreRolledBack) {
  TOstravix server(Options());
  Connect(server, ports_[0]);
  const TOstravixConfig before = server.Config();
  const std::string hive = TempRegistry::FileText(HKEY_LOCAL_MACHINE);
  // The third port is held, so the new TCP port cannot listen. The TLS port would be free, yet it
  // must be closed again after the rollback.
  const TestSocket holder(uint16_t(ports_[2]), true);
  TOstravixConfig wanted = before;
  wanted.TCP.Port = ports_[2];
  wanted.TCP.SSL.UseSSL = true;
  wanted.TCP.SSL.Port = ports_[1];
  wanted.TCP.SSL.CipherList = "HIGH:!aNULL";

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::RolledBack);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("rolled back"), std::string::npos) << errors;
  EXPECT_EQ(server.Config(), before);
  EXPECT_TRUE(server.NetworkInterface()->Active());
  EXPECT_TRUE(Accepts(ports_[0]));
  EXPECT_FALSE(Accepts(ports_[1]));
  // The cipher list that the attempt pushed into TSSLSettings is restored as well.
  EXPECT_EQ(TSSLSettings::CipherList, "");
  EXPECT_EQ(Announced(server), AnnouncedFor(before));
  EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), hive);
}

TEST_F(ServerObjectTest, AnUnreadableStoredPasswordRefusesAdministratorsAndIsNeverOverwritten) {
  // A password encrypted under another seed is stored before the server starts.
  const String foreign = StoreUnreadableAdminPassword(scope_.Registry());
  const auto storedPassword = [] {
    TConfig general;
    general.Open(kOstravixConfigKey, false);
    general.OpenSection("General", false);
    return general.ReadString("AdminPassword", "");
  };

  ::testing::internal::CaptureStderr();
  TOstravix server(Options());
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(server.AdminPasswordUnreadable());
  EXPECT_EQ(server.Config().General.AdminPassword, "");
  // Neither a plain save nor a SetConfig that does not ask to save the password overwrites the
  // foreign value.
  server.SaveConfig();
  EXPECT_EQ(storedPassword(), foreign);
  TOstravixConfig wanted = server.Config();
  wanted.General.Network = "Site C";
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_TRUE(server.AdminPasswordUnreadable());
  EXPECT_EQ(storedPassword(), foreign);

  wanted.General.AdminPassword = "new";
  wanted.General.SaveAdminPassword = true;
  // Explicitly saving a new password replaces the foreign value and clears the unreadable flag.
  ASSERT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_FALSE(server.AdminPasswordUnreadable());
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue(storedPassword()), "new");
}

// What keeps the TLS port closed, and the words that name it.
struct KeyFileCase {
  const char* name;
  std::function<void(const TestPki&)> spoil;
  const char* file;
  const char* said;
};

// Each case spoils the fixture's key folder. The expected message is the file's path followed by
// said.
const KeyFileCase kKeyFileCases[] = {
    {"CertificateMissing", [](const TestPki& p) { p.Remove("SSLCert"); }, "SSLCert", " is missing"},
    {"KeyMissing", [](const TestPki& p) { p.Remove("SSLKey"); }, "SSLKey", " is missing"},
    {"CertificateNotAFile",
     [](const TestPki& p) {
       p.Remove("SSLCert");
       std::filesystem::create_directory(p.Path("SSLCert"));
     },
     "SSLCert", " is not a file"},
    {"CertificateNotPEM", [](const TestPki& p) { p.Write("SSLCert", "not a certificate\n"); }, "SSLCert",
     " does not load: "},
    {"KeyOfAnotherCertificate",
     [](const TestPki& p) {
       const TestPki other;
       // The key comes from a second, separate test PKI, so it is well formed but does not match
       // the fixture's certificate.
       std::filesystem::copy_file(other.Path("SSLKey"), p.Path("SSLKey"),
                                  std::filesystem::copy_options::overwrite_existing);
     },
     "SSLKey", " does not belong to the certificate "},
    // An EC key beside an RSA certificate loads into a slot of its own: only the check of
    // the pair sees that they do not belong together.
    {"KeyOfAnotherKind",
     [](const TestPki& p) {
       // Copying a certificate made for an RSA key over the fixture's certificate leaves the
       // fixture's own key beside it.
       const TestPki rsa(TestPki::ServerKey::Rsa);
       std::filesystem::copy_file(rsa.Path("SSLCert"), p.Path("SSLCert"),
                                  std::filesystem::copy_options::overwrite_existing);
     },
     "SSLKey", " does not belong to the certificate "},
};

// Lets gtest print a case by its name rather than the struct's bytes, which include a
// std::function.
void PrintTo(const KeyFileCase& c, std::ostream* os) { *os << c.name; }

class KeyFileTest : public ServerObjectTest, public ::testing::WithParamInterface<KeyFileCase> {};

// Switching TLS on while no handshake could succeed is refused, naming the file and what
// is wrong with it; the TLS port stays closed and is not announced.
TEST_P(KeyFileTest, SwitchingTLSOnIsRefusedNamingTheFile) {
  TOstravix server(Options());
  GetParam().spoil(pki_);
  const TOstravixConfig before = server.Config();
  TOstravixConfig wanted = before;
  wanted.TCP.SSL.UseSSL = true;
  // CheckConfig reports the problem without applying anything.
  EXPECT_FALSE(server.CheckConfig(wanted).empty());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::Refused);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Configuration refused: TLS cannot start: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(pki_.Path(GetParam().file) + GetParam().said), std::string::npos) << errors;
  EXPECT_EQ(server.Config(), before);
  EXPECT_FALSE(server.TLSListening());
  EXPECT_FALSE(Accepts(ports_[1]));
  EXPECT_EQ(Announced(server), AnnouncedFor(before));
}

// Stored with TLS on, the server starts without its TLS port, says why, and serves the TCP
// port alone; once the files are mended, the same configuration sent again opens it.
TEST_P(KeyFileTest, AtStartTheTCPPortServesAloneUntilTheFilesLoad) {
  // The third argument stores TLS as on, so the server tries to open the TLS port at start.
  StorePorts(ports_[0], ports_[1], true);
  // Good copies of both files are kept in a subfolder before they are spoiled, so they can be
  // restored later.
  const std::string mended = pki_.Folder() + "/mended";
  std::filesystem::create_directory(mended);
  for (const char* name : {"SSLCert", "SSLKey"}) std::filesystem::copy_file(pki_.Path(name), mended + "/" + name);
  GetParam().spoil(pki_);

  ::testing::internal::CaptureStderr();
  TOstravix server(Options());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("TLS port " + std::to_string(ports_[1]) + " stays closed: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(pki_.Path(GetParam().file) + GetParam().said), std::string::npos) << errors;
  EXPECT_TRUE(server.Listening());
  EXPECT_FALSE(server.TLSListening());
  EXPECT_TRUE(Accepts(ports_[0]));
  EXPECT_FALSE(Accepts(ports_[1]));
  TOstravixConfig tcpOnly = server.Config();
  tcpOnly.TCP.SSL.UseSSL = false;
  // Only the TCP entry is announced, as if TLS were off.
  EXPECT_EQ(Announced(server), AnnouncedFor(tcpOnly));

  // Another change while the files are still wrong is applied; the port stays closed.
  TOstravixConfig wanted = server.Config();
  wanted.General.Network = "Site D";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(server.TLSListening());

  for (const char* name : {"SSLCert", "SSLKey"}) {
    // remove_all is used because a spoiled certificate may be a directory.
    std::filesystem::remove_all(pki_.Path(name));
    std::filesystem::copy_file(mended + "/" + name, pki_.Path(name));
  }
  // The same configuration still counts as a restart, because TLS is wanted but not listening.
  EXPECT_TRUE(server.RestartsListening(wanted));
  EXPECT_EQ(server.SetConfig(wanted), TSetConfigResult::Applied);
  EXPECT_TRUE(server.TLSListening());
  EXPECT_TRUE(Accepts(ports_[1]));
  EXPECT_EQ(Announced(server), AnnouncedFor(wanted));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFileTest, ::testing::ValuesIn(kKeyFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineLibrariesTest, AFailingBindingIsReportedAndTheOthersStillRun) {
  // The list is the process's: these stay in it, harmless once the first has failed once.
  static bool failed = false;
  static int laterRuns = 0;
  AddEngineLibraryBinding([] {
    if (!std::exchange(failed, true)) throw std::runtime_error("libVCA5Lib.so not found");
  });
  AddEngineLibraryBinding([] { ++laterRuns; });
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(BindEngineLibraries());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("libVCA5Lib.so not found"), std::string::npos) << errors;
  // A count of one shows that the second binding ran after the first one threw.
  EXPECT_EQ(laterRuns, 1);
}

TEST(ServerUpTimeTest, CountsPastTheWrapOfTheThirtyTwoBitTickCount) {
  const uint64_t processStart = ServerStartTick();
  FakeTickClock clock(123456);
  {
    ScopedTickClock scoped(clock);
    MarkServerStartTick();
    clock.Advance(1999);
    EXPECT_EQ(ServerUpTimeSeconds(), 1u);
    // The total advance is 50 days, 4320000000 ms. From a start of 123456 this passes 2^32 =
    // 4294967296 ms, yet the uptime is the full 4320000 seconds.
    clock.Advance(50ull * 24 * 3600 * 1000 - 1999);
    EXPECT_EQ(ServerUpTimeSeconds(), 4320000u);
  }
  // Restores the process's real start tick, so later tests see the true uptime.
  SetServerStartTick(processStart);
}

}  // namespace
}  // namespace ostravix
