// The built program itself, run inside a network namespace of the test's own (loopback
// only), with a private registry and the announcement switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/base/module_info.h"
#include "server/tests/program_process.h"
#include "server/tests/tls_program_folder.h"

namespace ostravix {
namespace {

using namespace testing_support;

int LinesWith(const std::string& Text, const std::string& A, const std::string& B) {
  std::istringstream lines(Text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    count += line.find(A) != std::string::npos && line.find(B) != std::string::npos;
  }
  return count;
}

class DaemonTest : public ::testing::Test, protected ProgramRegistry {};

struct StopCase {
  const char* name;
  int signal;
  bool storedPort;  // else the default ports
};

class DaemonStopTest : public DaemonTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DaemonStopTest, ListensOnceReadyAndExitsCleanlyOnTheSignal) {
  const StopCase& c = GetParam();
  const std::string refused = InPrivateNetwork([&] {
    int32_t port = kDefaultOstravixTCPPort;
    if (c.storedPort) StorePorts(port = FreePorts(1)[0]);
    Daemon daemon(Folder());
    ASSERT_TRUE(daemon.Started());
    ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
    EXPECT_TRUE(Accepts(port));
    if (!c.storedPort) {
      EXPECT_FALSE(Accepts(kDefaultOstravixSSLPort));
    }
    EXPECT_EQ(daemon.Stop(c.signal), 0) << daemon.Errors();
    EXPECT_EQ(daemon.Notification(), "STOPPING=1");
    EXPECT_FALSE(Accepts(port));
    EXPECT_EQ(LinesWith(daemon.Errors(), "Cannot listen", ""), 0) << daemon.Errors();
  });
  if (!refused.empty()) GTEST_SKIP() << "the program's test needs a network namespace: " << refused;
}

INSTANTIATE_TEST_SUITE_P(Cases, DaemonStopTest,
                         ::testing::Values(StopCase{"TermOnAStoredPort", SIGTERM, true},
                                           StopCase{"InterruptOnTheDefaultPorts", SIGINT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeldPortCase {
  const char* name;
  bool tls;  // the TLS port is held, the TCP port free; else the TCP port is held
};

void PrintTo(const HeldPortCase& c, std::ostream* os) { *os << c.name; }

class DaemonHeldPortTest : public DaemonTest, public ::testing::WithParamInterface<HeldPortCase> {};

// Listening is all or nothing: one held port leaves the server reachable by nobody. It
// says why and fails its start, without telling the service manager it is ready, so the
// unit's restart policy tries again.
TEST_P(DaemonHeldPortTest, AServerThatListensOnNoPortSaysWhyAndFailsItsStart) {
  const HeldPortCase& c = GetParam();
  // The TLS port is tried only with the certificate and key in the program folder. Made on
  // the test's thread: OpenSSL's per-thread state of the network's thread would outlive it.
  const TestPki pki;
  const TlsProgramFolder program(pki);
  const std::string refused = InPrivateNetwork([&] {
    const TestSocket holder(0, true);
    const int32_t free = FreePorts(1)[0];
    DaemonOptions options;
    if (c.tls) {
      StorePorts(free, holder.Port(), true);
      options.ProgramFolder = program.Path();
    } else {
      StorePorts(holder.Port());
    }
    Daemon daemon(Folder(), options);
    ASSERT_TRUE(daemon.Started());
    EXPECT_EQ(daemon.Wait(), 1) << daemon.Errors();
    EXPECT_EQ(daemon.Notification(0), "");
    const std::string errors = daemon.Errors();
    EXPECT_EQ(LinesWith(errors, "Cannot listen", "port " + std::to_string(holder.Port())), 1) << errors;
    EXPECT_EQ(LinesWith(errors, "Service failed on start: it listens on no port", ""), 1) << errors;
    EXPECT_EQ(LinesWith(errors, "Server started", ""), 0) << errors;
  });
  if (!refused.empty()) GTEST_SKIP() << "the program's test needs a network namespace: " << refused;
}

INSTANTIATE_TEST_SUITE_P(Cases, DaemonHeldPortTest,
                         ::testing::Values(HeldPortCase{"TCPPort", false}, HeldPortCase{"TLSPort", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// TLS switched on before the certificate is in the program folder: the daemon starts on
// the TCP port alone and says which file is missing, instead of opening a TLS port whose
// every handshake fails.
TEST_F(DaemonTest, TLSWithoutItsCertificateStartsOnTheTCPPortAloneAndSaysWhy) {
  const std::string refused = InPrivateNetwork([&] {
    const std::vector<int32_t> ports = FreePorts(2);
    StorePorts(ports[0], ports[1], true);
    Daemon daemon(Folder());
    ASSERT_TRUE(daemon.Started());
    ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
    EXPECT_TRUE(Accepts(ports[0]));
    EXPECT_FALSE(Accepts(ports[1]));
    EXPECT_EQ(LinesWith(daemon.Errors(), "TLS port " + std::to_string(ports[1]) + " stays closed: the certificate ",
                        GetApplicationFolder() + "SSLCert is missing"),
              1)
        << daemon.Errors();
    EXPECT_EQ(daemon.Stop(SIGTERM), 0) << daemon.Errors();
  });
  if (!refused.empty()) GTEST_SKIP() << "the program's test needs a network namespace: " << refused;
}

// A wrong argument is named, with one line pointing at --help, instead of the usage.
TEST(DaemonArgumentsTest, AWrongArgumentIsNamedWithAPointerToHelp) {
  struct Case {
    const char* arguments;
    const char* said;
  } cases[] = {
      {"--no-such-option", "unknown option --no-such-option"},
      {"--version --bogus", "unknown option --bogus"},
      {"--help --version", "--help and --version go alone"},
  };
  const std::string program = GetApplicationFolder() + "ostravix";
  for (const Case& c : cases) {
    const std::string command = "'" + program + "' " + c.arguments + " 2>&1";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string text;
    char block[256];
    while (size_t n = std::fread(block, 1, sizeof block, output)) text.append(block, n);
    const int status = pclose(output);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.arguments;
    EXPECT_EQ(LinesWith(text, c.said, ""), 1) << text;
    EXPECT_EQ(LinesWith(text, "ostravix --help", ""), 1) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
}

}  // namespace
}  // namespace ostravix
