// The built `ostravix-peer` against the built `ostravix` with its TLS port on, in a network
// namespace of the test's own, with a certificate made for the test: frames streamed over
// TLS, certificates that must be refused, and the configuration changed and read back by
// an administrator over TLS.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "server/tests/program_process.h"
#include "server/tests/tls_program_folder.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::peer {
namespace {

using namespace testing_support;
using nlohmann::json;

constexpr int kPeerPatienceMs = 60000;

struct TProgramRun {
  int Exit = -1;
  std::string Out, Err;
  std::vector<json> Lines;

  // The first line of Command (null when none came).
  json Named(const std::string& Command) const {
    for (const json& line : Lines) {
      if (line.value("command", "") == Command) return line;
    }
    return nullptr;
  }
};

class PeerAgainstDaemon : public ::testing::Test, protected ProgramRegistry {
protected:
  // Runs Body with the daemon listening on a TCP port and a TLS port, inside a network
  // namespace of the test's own; stops the daemon after it.
  void WithDaemon(const std::function<void()>& Body) {
    const std::string refused = InPrivateNetwork([&] {
      const std::vector<int32_t> ports = FreePorts(2);
      port_ = ports[0];
      tlsPort_ = ports[1];
      StorePorts(port_, tlsPort_, true);
      DaemonOptions options;
      options.ProgramFolder = program_.Path();
      Daemon daemon(Folder(), options);
      ASSERT_TRUE(daemon.Started());
      ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
      Body();
      EXPECT_EQ(daemon.Stop(SIGTERM), 0) << daemon.Errors();
    });
    if (!refused.empty()) GTEST_SKIP() << "the daemon's tests need a network namespace: " << refused;
  }

  // The options of a TLS connection to the daemon that trusts the test's CA.
  std::vector<std::string> Tls() const {
    return {"--tls", "--port", std::to_string(tlsPort_), "--ca", pki_.Path("SSLRootCert")};
  }

  // Runs the built peer with Args (and Environment's "NAME=value" entries) to its end.
  TProgramRun Peer(std::vector<std::string> Args, const std::vector<std::string>& Environment = {}) const {
    const std::string out = Folder() + "/peer.out", err = Folder() + "/peer.err";
    TProgramRun run;
    const pid_t pid = SpawnProgram("ostravix-peer", Args, "", out, err, Environment);
    EXPECT_GT(pid, 0);
    run.Exit = pid > 0 ? WaitForExit(pid, kPeerPatienceMs) : -1;
    if (run.Exit == kStillRunning) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    run.Out = FileText(out);
    run.Err = FileText(err);
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) run.Lines.push_back(json::parse(line, nullptr, false));
    return run;
  }

  const TestPki pki_;
  const TlsProgramFolder program_{pki_};
  int32_t port_ = 0;
  int32_t tlsPort_ = 0;
};

std::vector<std::string> Joined(std::vector<std::string> Args, const std::vector<std::string>& More) {
  Args.insert(Args.end(), More.begin(), More.end());
  return Args;
}

TEST_F(PeerAgainstDaemon, StreamsFramesOverTlsWithTheServersCertificateChecked) {
  test::TTempFolder frames("ostravix_peer_daemon_frames");
  test::MakeJpegFolder(frames, 5, 320, 240);
  WithDaemon([&] {
    const TProgramRun r = Peer(Joined({"stream", "--folder", frames.Path().string(), "--lockstep", "--linger", "0"}, Tls()));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Named("TCommCommandAnalyticsLoginResponse")["OK"], "True") << r.Out;
    EXPECT_EQ(r.Named("TCommCommandAnalyticsCreateSessionResponse")["ResponseCode"], "crcOK") << r.Out;
    const json& summary = r.Lines.back();
    EXPECT_EQ(summary["frames_sent"], 5) << r.Out;
    EXPECT_EQ(summary["responses"], json({{"sidOK", 5}})) << r.Out;
  });
}

TEST_F(PeerAgainstDaemon, RefusesACertificateItCannotTrustAndSaysWhenItChecksNone) {
  const TestPki stranger;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Exit;
    const char* ErrPart;
  };
  WithDaemon([&] {
    const std::string port = std::to_string(tlsPort_);
    const TCase cases[] = {
        {"the test's CA", {"--ca", pki_.Path("SSLRootCert")}, 0, ""},
        {"the certificate's DNS name", {"--ca", pki_.Path("SSLRootCert"), "--host", "localhost"}, 0, ""},
        {"another CA", {"--ca", stranger.Path("SSLRootCert")}, 2, "certificate verify failed"},
        {"the system's trust store", {}, 2, "certificate verify failed"},
        {"an address the certificate does not name", {"--ca", pki_.Path("SSLRootCert"), "--host", "127.0.0.2"}, 2,
         "IP address mismatch"},
        {"no check", {"--tls-insecure"}, 0, "--tls-insecure: the server's certificate is not checked"},
        {"the plain TCP port", {"--ca", pki_.Path("SSLRootCert"), "--port", std::to_string(port_)}, 2,
         "answered in the clear with the analytics protocol, not with TLS: this is a plain port; leave out --tls"},
    };
    for (const TCase& c : cases) {
      const TProgramRun r = Peer(Joined({"login", "--tls", "--port", port}, c.Args));
      EXPECT_EQ(r.Exit, c.Exit) << c.Name << ": " << r.Err;
      EXPECT_NE(r.Err.find(c.ErrPart), std::string::npos) << c.Name << ": " << r.Err;
      EXPECT_EQ(r.Named("TCommCommandAnalyticsLoginResponse").is_null(), c.Exit != 0) << c.Name << ": " << r.Out;
    }
  });
}

// A plain client on the TLS port learns so as soon as the port turns its pong away: with an
// answer timeout far beyond the test's patience, waiting it out would fail the test.
TEST_F(PeerAgainstDaemon, APlainClientOnTheTlsPortIsToldWhichPortIsWhich) {
  WithDaemon([&] {
    const TProgramRun r = Peer({"login", "--port", std::to_string(tlsPort_), "--answer-timeout", "3600"});
    EXPECT_EQ(r.Exit, 2) << r.Err;
    EXPECT_NE(r.Err.find("if this is its TLS port, connect with --tls (the plain port is the server's TCP.Port"),
              std::string::npos)
        << r.Err;
  });
}

TEST_F(PeerAgainstDaemon, AnAdministratorChangesTheConfigurationOverTlsAndReadsItBack) {
  WithDaemon([&] {
    // A new server's password is empty; it is given so from the machine itself.
    const std::vector<std::string> admin = {"OSTRAVIX_ADMIN_PASSWORD="};
    const TProgramRun set =
        Peer(Joined({"config", "set", "--admin", "Network=Site B", "tcp.ssl.cipherlist=HIGH:!aNULL"}, Tls()), admin);
    ASSERT_EQ(set.Exit, 0) << set.Err;
    EXPECT_EQ(set.Named("TCommCommandAnalyticsSetServerConfigResponse")["OK"], "True") << set.Out;

    const TProgramRun get = Peer(Joined({"config", "get", "--admin"}, Tls()), admin);
    ASSERT_EQ(get.Exit, 0) << get.Err;
    const json answer = get.Named("TCommCommandOstravixConfig");
    ASSERT_TRUE(answer.is_object()) << get.Out;
    const json& config = answer["ServerConfig"];
    EXPECT_EQ(config["General"]["Network"], "Site B") << answer;
    EXPECT_EQ(config["General"]["AdminPassword"], "") << answer;
    EXPECT_EQ(config["TCP"]["SSL"]["UseSSL"], true) << answer;
    EXPECT_EQ(config["TCP"]["SSL"]["Port"], tlsPort_) << answer;
    EXPECT_EQ(config["TCP"]["SSL"]["CipherList"], "HIGH:!aNULL") << answer;
    EXPECT_TRUE(answer.contains("NetworkNames")) << answer;
    EXPECT_FALSE(answer.contains("masked")) << answer;

    // A name that is no field is refused before anything is sent.
    const TProgramRun wrong = Peer(Joined({"config", "set", "--admin", "Colour=red"}, Tls()), admin);
    EXPECT_EQ(wrong.Exit, 2);
    EXPECT_NE(wrong.Err.find("no field Colour"), std::string::npos) << wrong.Err;
    EXPECT_TRUE(wrong.Out.empty()) << wrong.Out;
  });
}

TEST(PeerProgram, HelpShowsTlsAndTheAdministratorVerbs) {
  const ProgramRegistry registry;
  const std::string out = registry.Folder() + "/help.out", err = registry.Folder() + "/help.err";
  const pid_t pid = SpawnProgram("ostravix-peer", {"--help"}, "", out, err);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForExit(pid, kPeerPatienceMs), 0);
  const std::string help = FileText(out);
  for (const char* part : {"--tls", "--ca FILE", "--tls-insecure", "config get", "config set NAME=VALUE",
                           "TCP.SSL.UseSSL", "reset-password", "--password-file /dev/null", "own rate",
                           "exit status:", "  3  stream and load: frames were sent and not one was analysed"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.find("General.AdminPassword"), std::string::npos) << "a password field is not set by name";
}

}  // namespace
}  // namespace ostravix::peer
