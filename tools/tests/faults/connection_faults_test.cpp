// Connections that never log in, wrong logins in a loop, and the TLS port against the
// running program.
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdio>

#include "server/tests/tls_program_folder.h"
#include "tools/tests/faults/fault_test_support.h"

namespace ostravix::faults {
namespace {

// The unit's LimitNOFILE (packaging/ostravix.service).
constexpr rlim_t kUnitOpenFiles = 65536;

TEST_F(FaultTest, AThousandConnectionsThatNeverLogInAreClosedByTheKeepAlive) {
  constexpr int kSilent = 1000;
  const OpenFilesLimit limit(4 * kSilent);
  if (limit.Current() < rlim_t(kSilent + 200)) {
    GTEST_SKIP() << "this process may open only " << limit.Current() << " files";
  }
  InOwnNetwork([&] {
    DaemonOptions options;
    options.OpenFiles = kUnitOpenFiles;
    ASSERT_TRUE(StartDaemon(options));
    ASSERT_GE(Server().OpenFiles(), rlim_t(kSilent + 200)) << "the daemon's open-files limit";
    // A client that answers the pings outlives the silent ones.
    std::string error;
    auto live = LoggedInClient(Port(), error);
    ASSERT_NE(live, nullptr) << error;
    const std::vector<double> calm = HealthSeconds(*live, 5);
    ASSERT_FALSE(calm.empty());
    const int before = Server().OpenDescriptors();

    const auto opened = TPeerClock::now();
    std::vector<pollfd> silent;
    for (int i = 0; i < kSilent; ++i) {
      const int fd = ConnectTo(Port());
      ASSERT_GE(fd, 0) << "connection " << i;
      fcntl(fd, F_SETFL, O_NONBLOCK);
      silent.push_back(pollfd{fd, POLLIN, 0});
    }
    const auto deadline = opened + std::chrono::seconds(45);
    while (Server().OpenDescriptors() < before + kSilent && TPeerClock::now() < deadline) {
      std::this_thread::sleep_for(Ms(50));
    }
    EXPECT_GE(Server().OpenDescriptors(), before + kSilent) << "the daemon did not take every connection";
    const double allTaken = SecondsSince(opened);

    // Each ends when the server closes it; what it sent before (challenge, pings) is read away.
    const auto closesBy = TPeerClock::now() + std::chrono::seconds(45);
    std::vector<double> closedAfter;
    while (closedAfter.size() < silent.size() && TPeerClock::now() < closesBy) {
      if (poll(silent.data(), silent.size(), 200) <= 0) continue;
      for (pollfd& p : silent) {
        if (p.fd < 0 || p.revents == 0) continue;
        uint8_t block[4096];
        const ssize_t n = recv(p.fd, block, sizeof block, 0);
        if (n > 0 || (n < 0 && errno == EAGAIN)) continue;
        closedAfter.push_back(SecondsSince(opened));
        close(p.fd);
        p.fd = -1;
      }
    }
    for (const pollfd& p : silent) {
      if (p.fd >= 0) close(p.fd);
    }
    std::sort(closedAfter.begin(), closedAfter.end());
    ASSERT_EQ(closedAfter.size(), silent.size()) << "connections left open 45 s after the last was taken";
    // Closed by the first keep-alive after 30 s without a pong, which comes within 35 s of
    // each connection's start; the last started by allTaken. The median is judged, with a
    // margin from the calm health answers, so that a busy machine's scheduler does not decide.
    EXPECT_GE(closedAfter.front(), 29.5);
    EXPECT_LE(Median(closedAfter), allTaken + 35 + LatencyBound(Median(calm), 1.0))
        << "the last closed after " << closedAfter.back() << " s";

    int after = Server().OpenDescriptors();
    for (const auto until = TPeerClock::now() + Ms(5000); after != before && TPeerClock::now() < until;) {
      std::this_thread::sleep_for(Ms(50));
      after = Server().OpenDescriptors();
    }
    std::printf("silent connections: %d taken in %.1f s, closed between %.1f and %.1f s (median %.1f s); daemon "
                "descriptors %d before, %d after; open-files limit %llu\n",
                kSilent, allTaken, closedAfter.front(), closedAfter.back(), Median(closedAfter), before, after,
                (unsigned long long)Server().OpenFiles());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(live->RequestHealth()) << "the client that answers pings was closed";
    ExpectCleanStop();
  });
}

TEST_F(FaultTest, WrongLoginsCostEachClientThreeSecondsAndTheServerAlmostNothing) {
  constexpr int kClients = 10, kRounds = 3;
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon());
    std::string error;
    auto probe = LoggedInClient(Port(), error);
    ASSERT_NE(probe, nullptr) << error;
    const std::vector<double> calm = HealthSeconds(*probe, 5);
    ASSERT_FALSE(calm.empty());
    probe.reset();
    std::this_thread::sleep_for(Ms(1000));  // past the start-up's own work
    // What the server costs with nobody connected (its health sampler, the keep-alive), for
    // the report.
    const double cpuIdleFrom = Server().CpuSeconds();
    std::this_thread::sleep_for(Ms(3000));
    const double cpuBefore = Server().CpuSeconds();
    const double idle = (cpuBefore - cpuIdleFrom) / 3;
    const auto start = TPeerClock::now();
    std::vector<std::vector<double>> refusals(kClients);
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&, i] {
        TPeerClient client(Quiet(), TPeerClock::now(), std::chrono::seconds(20));
        auto challenge = client.Connect("127.0.0.1", uint16_t(Port()), errors[i])
                             ? client.WaitFor(CommandNameOf<TCommCommandAnalyticsLoginRequired>())
                             : std::nullopt;
        if (!challenge) {
          errors[i] += " no challenge";
          return;
        }
        TCommCommandAnalyticsLogin login;
        login.CNOnce = "guess";
        login.Version = challenge->Params.ReadStringParam("Version", true);
        for (int round = 0; round < kRounds; ++round) {
          login.Auth = "0123456789ABCDEF0123456789ABCDE" + std::to_string(round);
          const auto sent = TPeerClock::now();
          auto answer = client.Connection().Send(login)
                            ? client.WaitFor(CommandNameOf<TCommCommandAnalyticsLoginResponse>())
                            : std::nullopt;
          if (!answer || answer->Params.ReadStringParam("OK", true) != "False") {
            errors[i] = "round " + std::to_string(round) + ": no refusal";
            return;
          }
          refusals[i].push_back(SecondsSince(sent));
        }
      });
    }
    for (std::thread& t : clients) t.join();
    const double wall = SecondsSince(start);
    const double cpu = Server().CpuSeconds() - cpuBefore;
    std::vector<double> all;
    for (int i = 0; i < kClients; ++i) {
      EXPECT_EQ(errors[i], "") << "client " << i;
      all.insert(all.end(), refusals[i].begin(), refusals[i].end());
    }
    std::sort(all.begin(), all.end());
    std::printf("wrong logins: %d clients x %d refusals, each %.2f to %.2f s (median %.2f s; health %.3f s calm); "
                "server CPU %.3f s over %.1f s (%.2f%%; %.2f%% idle)\n",
                kClients, kRounds, all.empty() ? 0 : all.front(), Max(all), Median(all), Median(calm), cpu, wall,
                100 * cpu / wall, 100 * idle);
    ASSERT_FALSE(all.empty());
    // Never early; late only by what a busy machine adds, judged on the median.
    EXPECT_GE(all.front(), 2.95);
    EXPECT_LT(Median(all), 3.0 + LatencyBound(Median(calm), 1.0)) << "the longest took " << Max(all) << " s";
    EXPECT_LT(cpu / wall, std::max(0.05, 3 * idle));
    ExpectCleanStop();
  });
}

// --- TLS ----------------------------------------------------------------------------------

struct HandshakeCase {
  const char* name;
  const char* options;
  bool completes;
};

// Runs `openssl s_client` against Port with Options; answers whether it completed a
// handshake, with its output in Output.
bool OpensslHandshake(int32_t Port, const std::string& RootCert, const std::string& Options, std::string& Output) {
  const std::string command = "openssl s_client -brief -connect 127.0.0.1:" + std::to_string(Port) + " -CAfile '" +
                              RootCert + "' -verify_return_error " + Options + " </dev/null 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  char block[512];
  while (size_t n = std::fread(block, 1, sizeof block, out)) Output.append(block, n);
  const int status = pclose(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FaultTest, TheTlsPortSpeaksTls12And13OnlyAndPlainBytesCloseOnlyTheirConnection) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl program (scripts/setup.sh)";
  const TestPki pki;
  const TlsProgramFolder folder(pki);
  useTls_ = true;
  InOwnNetwork([&] {
    DaemonOptions options;
    options.ProgramFolder = folder.Path();
    ASSERT_TRUE(StartDaemon(options));
    const HandshakeCase cases[] = {
        {"TLS 1.2", "-tls1_2", true},
        {"TLS 1.3", "-tls1_3", true},
        // The client is allowed the old version and its ciphers; the server must refuse.
        {"TLS 1.1", "-tls1_1 -cipher DEFAULT@SECLEVEL=0", false},
    };
    for (const HandshakeCase& c : cases) {
      std::string output;
      EXPECT_EQ(OpensslHandshake(TlsPort(), pki.Path("SSLRootCert"), c.options, output), c.completes)
          << c.name << ":\n" << output;
      if (c.completes) {
        EXPECT_NE(output.find(std::string("TLSv1.") + c.name[6]), std::string::npos) << output;
      } else {
        // The server's refusal, not a client that would not try.
        EXPECT_NE(output.find("alert protocol version"), std::string::npos) << output;
      }
    }

    // A TLS client and a plain one, logged in before the plain bytes arrive.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, pki.Path("SSLRootCert").c_str(), nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    WirePeer tls(TlsPort(), 0, context);
    ASSERT_TRUE(tls.Connected());
    std::string error;
    auto plain = LoggedInClient(Port(), error);
    ASSERT_NE(plain, nullptr) << error;

    WirePeer intruder(TlsPort());
    ASSERT_TRUE(intruder.Connected());
    ASSERT_TRUE(intruder.Send(HealthRequest()));
    TPeerReceived r;
    size_t size = 0;
    // Closed for the bytes, before the keep-alive (30 s) could have closed it.
    EXPECT_FALSE(intruder.Read(r, size, Ms(25000))) << "the TLS port answered plain bytes";
    EXPECT_TRUE(intruder.Closed()) << "the connection of the plain bytes was not closed";

    EXPECT_TRUE(tls.LogIn()) << "the TLS client was not served";
    ASSERT_TRUE(tls.Send(HealthRequest()));
    EXPECT_TRUE(tls.ReadUntil(CommandNameOf<TCommCommandOstravixHealth>(), r, size));
    EXPECT_TRUE(plain->RequestHealth());
    SSL_CTX_free(context);
    ExpectCleanStop();
  });
}

}  // namespace
}  // namespace ostravix::faults
