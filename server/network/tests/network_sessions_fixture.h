// Control clients of a server object whose sessions run the scripted decoder and engine
// of the sessions' tests (the scripted engine stands in for both engine types, so a VCA
// configuration makes its Initialize raise).
#pragma once

#include <string>

#include "server/network/tests/network_test_support.h"
#include "server/sessions/tests/session_fakes.h"

namespace ostravix::testing_support {

// A frame for the named session, with FrameData bytes of the given size.
inline std::string InputFrame(const String& Name, size_t Size) {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = Name;
  frame.FrameType = 1;
  frame.FrameData = TPayloadBytes(TBytes(Size, 0x5A));
  return FrameText(frame);
}

// Control clients with the scripted engine standing in for the QRVAnalytics one.
class NetworkSessionsFixture : public NetworkServerFixture {
protected:
  NetworkSessionsFixture() {
    test::CurrentScript() = &script_;
    test::ScriptedEngine::InitializeResult() = aeOK;
    decoders_.Install(vdJPEGNative, &test::kScriptedDecoderClass);
  }
  ~NetworkSessionsFixture() override {
    server_.reset();
    test::CurrentScript() = nullptr;
  }

  static std::string Create(const String& Name, const TAnalyticsEngineConfigurationData& Data) {
    TCommCommandAnalyticsCreateSession create(Name, Data);
    return FrameText(create);
  }
  static std::string CreateRaw(const String& Name, int32_t EngineType, const TBytes& Data) {
    TCommParams params;
    params.CreateStringParam("Name", Name);
    params.CreateIntegerParam("EngineType", EngineType);
    params.CreateBytesParam("Data", Data);
    const TBytes bytes = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsCreateSession>(), &params);
    return std::string(bytes.begin(), bytes.end());
  }
  // Sends the frame and answers the names and codes of the one answer it brings.
  std::string Ask(TestPeer& peer, const std::string& frame) {
    const size_t before = peer.frames.size();
    peer.Send(frame);
    EXPECT_TRUE(peer.WaitFrames(before + 1));
    if (peer.frames.size() <= before) return "";
    const ReceivedFrame& f = peer.frames[before];
    return f.Text("Name") + " " + f.Text("ResponseCode") + f.Text("OK") + " " + f.Text("SessionErrorCode");
  }

  test::SessionScript script_;
  ScopedEngineFactory quorvane_{atQuorvane, test::MakeScriptedEngine};
  ScopedEngineFactory vca_{atVCA, test::MakeScriptedEngine};
  test::ScopedDecoderTable decoders_;
};

}  // namespace ostravix::testing_support
