// The peer end to end against the real analytics network interface in this process: the
// server object on the test thread's loop and fake clock, sessions running the scripted
// engine on pictures that the native JPEG decoder makes from what the peer sends. The peer
// runs on a thread of its own while the test thread serves.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/tests/tls_test_support.h"
#include "server/network/tests/network_sessions_fixture.h"
#include "tools/tests/peer_run_support.h"
#include "tools/tests/peer_test_media.h"
#include "video/decoders/video_decoder_jpeg.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;
using test::TPeerRun;
using testing_support::NetworkSessionsFixture;

constexpr TVideoDecoderClass kNativeJpeg = VideoDecoderClassOf<TVideoDecoderJPEGNative>("TVideoDecoderJPEGNative");

class PeerAgainstInterface : public NetworkSessionsFixture {
protected:
  PeerAgainstInterface() { decoders_.Install(vdJPEGNative, &kNativeJpeg); }

  // Runs the peer while the test thread serves. The first time the connection is seen it
  // is pinged; a refused login's delay is passed on the fake clock as soon as it starts.
  TPeerRun Run(std::vector<std::string> Args, const char* EnvPassword = nullptr) {
    sessionCounts_.clear();
    pinged_ = false;
    TPeerRun run;
    std::atomic<bool> done = false;
    std::thread peer([&] {
      run = test::RunPeerOn(static_cast<uint16_t>(server_->Config().TCP.Port), std::move(Args), EnvPassword);
      done = true;
    });
    EXPECT_TRUE(testing_support::PumpUntil([&] {
      Watch();
      return done.load();
    }));
    peer.join();
    EXPECT_TRUE(testing_support::PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
    return run;
  }

  // Each frame was decoded and handed to the engine at its analysis size.
  void ExpectPicturesAnalysed(int Frames) const {
    const auto pictures = script_.Pictures();
    ASSERT_EQ(pictures.size(), static_cast<size_t>(Frames));
    for (const auto& p : pictures) {
      EXPECT_EQ(p.width, 320);
      EXPECT_EQ(std::abs(p.height), 240);
    }
  }

  // The connection's session counts in the order seen, while it lived.
  std::vector<int> sessionCounts_;
  int refusalsPassed_ = 0;

private:
  void Watch() {
    TOstravixNetworkInterfaceClientConnection* connection = Connection();
    if (connection == nullptr) return;
    if (!pinged_) {
      Interface().KeepAlive();
      pinged_ = true;
    }
    const int sessions = connection->SessionCount();
    if (sessionCounts_.empty() || sessionCounts_.back() != sessions) sessionCounts_.push_back(sessions);
    if (connection->LoginRefusalPending()) {
      Advance(TOstravixNetworkInterfaceClientConnection::kLoginRefusalDelay);
      ++refusalsPassed_;
    }
  }

  bool pinged_ = false;
};

// Checks a lockstep stream of Frames frames into one session: created, every frame
// answered sidOK in its own line, the summary agreeing, the session deleted while the
// connection was still open.
void ExpectLockstepStream(const TPeerRun& r, const std::vector<int>& sessionCounts, int Frames) {
  ASSERT_EQ(r.Exit, kPeerExitOk) << r.Err;
  const auto created = r.Named("TCommCommandAnalyticsCreateSessionResponse");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["ResponseCode"], "crcOK");
  EXPECT_EQ(created[0]["SessionErrorCode"], "seOK");

  const auto answers = r.Named("TCommCommandAnalyticsSessionInputDataResponse");
  ASSERT_EQ(answers.size(), static_cast<size_t>(Frames));
  for (const auto& a : answers) {
    EXPECT_EQ(a["Name"], "Cam1");
    EXPECT_EQ(a["ResponseCode"], "sidOK");
    EXPECT_EQ(a["SessionErrorCode"], "seOK");
  }

  const auto deleted = r.Named("TCommCommandAnalyticsDeleteSessionResponse");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0]["OK"], "True");
  EXPECT_EQ(sessionCounts, std::vector<int>({0, 1, 0}));

  const json& summary = r.Summary();
  EXPECT_EQ(summary["command"], "summary");
  EXPECT_EQ(summary["frames_sent"], Frames);
  EXPECT_EQ(summary["frames_answered"], Frames);
  EXPECT_EQ(summary["frames_unanswered"], 0);
  EXPECT_EQ(summary["responses"], json({{"sidOK", Frames}}));
  EXPECT_EQ(summary["pongs_sent"], 1);
  EXPECT_EQ(summary["exit"], kPeerExitOk);
}

TEST_F(PeerAgainstInterface, JpegFolderInLockstepGivesOneSidOkLinePerFrame) {
  test::TTempFolder folder("ostravix_peer_interface_folder");
  test::MakeJpegFolder(folder, 20, 32, 24);
  const TPeerRun r = Run({"stream", "--folder", folder.Path().string(), "--lockstep", "--session", "Cam1"});
  ExpectLockstepStream(r, sessionCounts_, 20);
  ExpectPicturesAnalysed(20);
}

TEST_F(PeerAgainstInterface, VideoInLockstepGivesOneSidOkLinePerFrame) {
  test::TTempFolder folder("ostravix_peer_interface_video");
  constexpr int kFrames = 8;
  ASSERT_TRUE(test::MakeVideo(folder / "clip.mkv", 64, 48, kFrames));
  const TPeerRun r = Run({"stream", "--video", folder / "clip.mkv", "--lockstep", "--session", "Cam1"});
  ExpectLockstepStream(r, sessionCounts_, kFrames);
  ExpectPicturesAnalysed(kFrames);
}

TEST_F(PeerAgainstInterface, AdministratorLoginIsGrantedOrRefusedAfterTheDelay) {
  SetPassword("secret");
  struct TCase {
    const char* Password;
    int Exit;
    const char* Ok;
    const char* Level;
    int RefusalsPassed;
  } cases[] = {
      {"secret", kPeerExitOk, "True", "aalAdmin", 0},
      {"guess", kPeerExitRefused, "False", "aalNone", 1},
  };
  for (const auto& c : cases) {
    refusalsPassed_ = 0;
    const TPeerRun r = Run({"login", "--admin"}, c.Password);
    EXPECT_EQ(r.Exit, c.Exit) << c.Password << ": " << r.Err;
    const auto answers = r.Named("TCommCommandAnalyticsLoginResponse");
    ASSERT_EQ(answers.size(), 1u) << c.Password;
    EXPECT_EQ(answers[0]["OK"], c.Ok) << c.Password;
    EXPECT_EQ(answers[0]["Level"], c.Level) << c.Password;
    EXPECT_EQ(refusalsPassed_, c.RefusalsPassed) << c.Password;
    EXPECT_EQ(r.Summary()["exit"], c.Exit) << c.Password;
    EXPECT_EQ(r.Out.find(c.Password), std::string::npos) << c.Password;
    EXPECT_EQ(r.Err.find(c.Password), std::string::npos) << c.Password;
  }
}

// The administrator's verbs against the server's own configuration handling.
TEST_F(PeerAgainstInterface, ConfigSetChangesFieldsByNameAndKeepsThePasswordThatConfigGetNeverShows) {
  SetPassword("secret");
  const TPeerRun set = Run({"config", "set", "--admin", "Network=Site B", "TCP.SSL.CryptoGroups=P-256"}, "secret");
  ASSERT_EQ(set.Exit, kPeerExitOk) << set.Err;
  const auto answers = set.Named("TCommCommandAnalyticsSetServerConfigResponse");
  ASSERT_EQ(answers.size(), 1u) << set.Out;
  EXPECT_EQ(answers[0]["OK"], "True");
  EXPECT_EQ(server_->Config().General.Network, "Site B");
  EXPECT_EQ(server_->Config().TCP.SSL.CryptoGroups, "P-256");
  EXPECT_EQ(server_->Config().General.AdminPassword, "secret");

  const TPeerRun get = Run({"config", "get", "--admin"}, "secret");
  ASSERT_EQ(get.Exit, kPeerExitOk) << get.Err;
  const auto configs = get.Named("TCommCommandOstravixConfig");
  ASSERT_EQ(configs.size(), 1u) << get.Out;
  EXPECT_EQ(configs[0]["ServerConfig"]["General"]["Network"], "Site B");
  EXPECT_EQ(configs[0]["ServerConfig"]["TCP"]["Port"], server_->Config().TCP.Port);
  EXPECT_EQ(configs[0]["ServerConfig"]["TCP"]["SSL"]["CryptoGroups"], "P-256");
  for (const TPeerRun* r : {&set, &get}) {
    EXPECT_EQ(r->Out.find("secret"), std::string::npos) << r->Out;
    EXPECT_EQ(r->Err.find("secret"), std::string::npos) << r->Err;
  }
}

// The key files only the server sees: when it refuses, the peer lists its rules.
TEST_F(PeerAgainstInterface, AChangeTheServerRefusesListsItsRules) {
  SetPassword("secret");
  test::TTempFolder keys("ostravix_peer_no_keys");
  testing_support::ScopedSslSettings ssl(keys.Path().string());
  const TOstravixConfig before = server_->Config();

  const TPeerRun tls = Run({"config", "set", "--admin", "TCP.SSL.UseSSL=true"}, "secret");
  EXPECT_EQ(tls.Exit, kPeerExitRefused) << tls.Err;
  const auto answers = tls.Named("TCommCommandAnalyticsSetServerConfigResponse");
  ASSERT_EQ(answers.size(), 1u) << tls.Out;
  EXPECT_EQ(answers[0]["OK"], "False");
  for (const char* rule : {"the server refused the configuration: it refuses", "outside 1 to 65535",
                           "equal to the TCP port", "SSLCert", "SSLKey", "docs/operations.md"}) {
    EXPECT_NE(tls.Err.find(rule), std::string::npos) << rule << ": " << tls.Err;
  }
  EXPECT_EQ(server_->Config(), before);
}

TEST_F(PeerAgainstInterface, ANewPasswordComesFromItsFileAndResetPasswordEmptiesIt) {
  SetPassword("secret");
  test::TTempFolder folder("ostravix_peer_new_password");
  std::ofstream(folder / "new") << "n3w secret\n";
  const TPeerRun set = Run({"config", "set", "--admin", "--new-password-file", folder / "new"}, "secret");
  ASSERT_EQ(set.Exit, kPeerExitOk) << set.Err;
  EXPECT_EQ(server_->Config().General.AdminPassword, "n3w secret");
  EXPECT_EQ(set.Out.find("n3w"), std::string::npos) << set.Out;
  EXPECT_EQ(Run({"login", "--admin"}, "n3w secret").Exit, kPeerExitOk);

  const TPeerRun reset = Run({"reset-password", "--admin"}, "n3w secret");
  ASSERT_EQ(reset.Exit, kPeerExitOk) << reset.Err;
  EXPECT_EQ(reset.Named("TCommCommandAnalyticsResetAdminPasswordResponse").size(), 1u) << reset.Out;
  EXPECT_EQ(server_->Config().General.AdminPassword, "");
  EXPECT_EQ(Run({"login", "--admin"}, "").Exit, kPeerExitOk);
}

// A port rule the peer checks itself against the server's configuration: it names the
// rule broken and sends nothing. (A port out of range is refused before connecting.)
TEST_F(PeerAgainstInterface, AChangeThePortRulesRefuseExitsAsARefusalWithNothingSent) {
  const TOstravixConfig before = server_->Config();
  const TPeerRun r = Run({"config", "set", "--admin", "TCP.SSL.UseSSL=true",
                          "TCP.SSL.Port=" + std::to_string(before.TCP.Port)},
                         "");
  EXPECT_EQ(r.Exit, kPeerExitRefused) << r.Err;
  EXPECT_TRUE(r.Named("TCommCommandAnalyticsSetServerConfigResponse").empty()) << r.Out;
  EXPECT_NE(r.Err.find("the server would refuse the configuration: the TLS port must differ from the TCP port; "
                       "nothing was sent"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(server_->Config(), before);
}

// The peer's own check of a port's range, before it connects: exit 2 and the range.
TEST_F(PeerAgainstInterface, APortOutOfRangeIsRefusedWithItsRangeBeforeConnecting) {
  const TPeerRun r = Run({"config", "set", "--admin", "TCP.Port=abc"}, "");
  EXPECT_EQ(r.Exit, kPeerExitFailed) << r.Err;
  EXPECT_NE(r.Err.find("TCP.Port takes a port, 1 to 65535"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Interface().GetConnectionCount(), 0);
}

// Files named .jpg that hold no JPEG: the server answers each seErrorDecoding, and the run
// says so on stderr and exits 3, so that a script sees that nothing was analysed.
TEST_F(PeerAgainstInterface, AFolderOfFilesThatAreNoJpegExitsThreeAndSaysWhy) {
  test::TTempFolder folder("ostravix_peer_interface_not_jpeg");
  for (int i = 0; i < 3; ++i) {
    const std::string text = "not a picture " + std::to_string(i);
    test::WriteFile(folder / ("frame_" + std::to_string(i) + ".jpg"), TBytes(text.begin(), text.end()));
  }
  const TPeerRun r = Run({"stream", "--folder", folder.Path().string(), "--lockstep"});
  EXPECT_EQ(r.Exit, kPeerExitNothingAnalysed) << r.Err;
  EXPECT_EQ(r.Summary()["responses"], json({{"sidErrorSessionError", 3}}));
  EXPECT_EQ(r.Summary()["exit"], kPeerExitNothingAnalysed);
  EXPECT_EQ(r.Err,
            "ostravix-peer: 3 of 3 frames failed with sidErrorSessionError/seErrorDecoding: the server could not "
            "decode them (not pictures of their frame type, or of a codec it does not decode)\n"
            "ostravix-peer: no frame was analysed\n");
}

}  // namespace
}  // namespace ostravix::peer
