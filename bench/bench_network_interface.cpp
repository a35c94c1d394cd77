// Frames into one analytics session through the network interface on loopback: a logged-in
// client sends 100 KB TCommCommandAnalyticsSessionInputData frames to one session, whose
// decoder and engine do nothing, in lockstep: each frame only after the answer to the one
// before. A session keeps one pending frame and never answers one that a newer frame
// replaced, so frames sent ahead would be answered only in part (13.8-41.2 of 64 when they
// were), while a reference answers them all; in lockstep ours answers every frame, and a
// missing answer fails the run. What is measured is the interface's share of the frame
// road: reading, cutting, loading the command, the session's copy of the frame, the
// hand-off to the session's thread and the answer it sends. CPU time is the whole
// process's: the client, the service thread, the session workers. Two references, with the
// same client on the same loopback in the same run, in the same lockstep:
// - a plain recv loop that reads the same bytes and discards them, answering one byte when
//   a frame's bytes are in. Goal: at least 0.8x its throughput, in CPU time at most 1.25x.
// - the same loop answering each frame, as the protocol asks, with the answer frame ours
//   sends, which the client reads and decodes as it does ours. Against it ours is the cost
//   of the interface alone: frames cut and loaded, and each handed to the session's thread
//   and answered from there. Goal: 1.25x.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/bench_compare.h"
#include "bench/private_registry.h"
#include "core/config/crypt.h"
#include "core/net/socket_server.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/threading/shared_timer.h"
#include "model/server/version_info.h"
#include "platform/tests/loop_thread.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/input_data_answer_frame.h"
#include "server/network/ostravix_network_interface.h"
#include "server/sessions/analytics_sessions_manager.h"
#include "video/decoders/video_decoder.h"

using namespace ostravix;

namespace {

using testing_support::LoopThread;

constexpr int kFramesPerBatch = 64;
// Far beyond any answer's way on loopback: only a lost answer waits this long.
constexpr int kAnswerPatienceSeconds = 10;
constexpr size_t kFrameBytes = 100 * 1024;
constexpr char kNOnce[] = "00112233445566778899AABBCCDDEEFF";

// Needs more data, every time: the session answers OK without a picture or an engine call.
// The frames are H.264 frames other than key frames, as a decoder waiting for its picture
// sees them; on a key frame "needs more data" would count as a failure, and the session's
// decoder would be made anew (with its activation read from the registry) every few frames.
constexpr uint16_t kFrameType = 301;
class NoOpDecoder : public TVideoDecoder {
public:
  static bool GetDecoderActivated() { return true; }
  static TVideoFrameTypes GetSupportedFrames() {
    static constexpr uint16_t frames[] = {kFrameType};
    return frames;
  }
  static TVideoDecoderType GetDecoderType() { return vdJPEGNative; }
  bool IsReady() override { return true; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame&, TFastDIB*) override { return drNotEnoughData; }
};
constexpr TVideoDecoderClass kNoOpDecoderClass = VideoDecoderClassOf<NoOpDecoder>("NoOpDecoder");

class NoOpEngine : public TAnalyticsEngine {
public:
  NoOpEngine() : TAnalyticsEngine(atQuorvane) {}
  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData*) override {
    Configuration()->Width = 320;
    Configuration()->Height = 240;
    SetInitialized();
    return aeOK;
  }
  TAnalyticsEngineError InputData(TAnalyticsInputData&) override { return aeOK; }
};

void SetUpProcess() {
  static const bool done = [] {
    bench::UsePrivateRegistry();
    RegisterAnalyticsNetworkCommands();
    RegisterAnalyticsEngine(atQuorvane, [] { return std::unique_ptr<TAnalyticsEngine>(new NoOpEngine()); });
    SetVideoDecoderClass(vdJPEGNative, &kNoOpDecoderClass);
    CreateSharedTimerEngine(true);
    CreateSessionScheduler();
    return true;
  }();
  (void)done;
}

std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::string Text(TCommCommand& command) { return Text(EncodeCommandFrame(command)); }

std::string InputFrame(const String& name) {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = name;
  frame.FrameType = kFrameType;
  frame.FrameData = TBytes(kFrameBytes, 0x5A);
  return Text(frame);
}

// A blocking loopback client.
class Client {
public:
  explicit Client(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const timeval patience{kAnswerPatienceSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(fd_); }

  bool Send(const std::string& bytes) {
    for (size_t done = 0; ok_ && done < bytes.size();) {
      const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) ok_ = false;
      done += size_t(n > 0 ? n : 0);
    }
    return ok_;
  }
  // Reads frames until one named `name` carries "Name" = `session`.
  bool WaitFor(std::string_view name, std::string_view session) {
    uint8_t block[65536];
    while (ok_) {
      String command;
      TCommParams params;
      int64_t n;
      while ((n = DecodeCommandFrame(buffer_.data(), buffer_.size(), command, params)) > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + n);
        if (command == name && (session.empty() || params.ReadStringParam("Name", true) == session)) return true;
      }
      if (n < 0) return false;
      const ssize_t got = recv(fd_, block, sizeof block, 0);
      if (got <= 0) return ok_ = false;
      buffer_.insert(buffer_.end(), block, block + got);
    }
    return false;
  }
  bool ReadBytes(size_t count) {
    uint8_t block[64];
    for (size_t got = 0; ok_ && got < count;) {
      const ssize_t n = recv(fd_, block, std::min(sizeof block, count - got), 0);
      if (n <= 0) return ok_ = false;
      got += size_t(n);
    }
    return ok_;
  }

private:
  int fd_ = -1;
  bool ok_ = false;
  TBytes buffer_;
};

const std::string& SessionFrame() {
  static const std::string frame = InputFrame("Camera 1");
  return frame;
}

// A batch of kFramesPerBatch frames, each sent once the answer to the one before is in.
void RunClient(benchmark::State& state, Client& client, const std::function<bool()>& awaitAnswer) {
  const std::string& frame = SessionFrame();
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerBatch; ++i) {
      if (!client.Send(frame) || !awaitAnswer()) {
        state.SkipWithError("connection broke or an answer was lost");
        return;
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFramesPerBatch * int64_t(frame.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * kFramesPerBatch);
}

void BM_NetworkInterfaceSessionFrames(benchmark::State& state) {
  SetUpProcess();
  (void)SessionFrame();
  LoopThread serverThread;
  std::unique_ptr<TOstravixNetworkInterface> server;
  const uint16_t port = serverThread.OnOwner([&] {
    TOstravixNetworkInterfaceOptions options;
    options.TokenSource = [] { return String(kNOnce); };
    server = std::make_unique<TOstravixNetworkInterface>(nullptr, options);
    server->SetActive(true);
    return server->SocketServer().ListenerPort(0);
  });
  {
    Client client(port);
    TCommCommandAnalyticsLogin login;
    login.CNOnce = "BENCH";
    login.Auth = TCrypt::Hash("::" + TCrypt::Hash(String(kNOnce) + "BENCH", kHashMD5), kHashMD5);
    login.Version = GetProductVersionString();
    TCommCommandAnalyticsCreateSession create("Camera 1", TAnalyticsEngineConfigurationDataQuorvane());
    if (!client.Send(Text(login)) || !client.WaitFor("TCommCommandAnalyticsLoginResponse", "") ||
        !client.Send(Text(create)) || !client.WaitFor("TCommCommandAnalyticsCreateSessionResponse", "")) {
      state.SkipWithError("no session");
    } else {
      RunClient(state, client,
                [&] { return client.WaitFor("TCommCommandAnalyticsSessionInputDataResponse", "Camera 1"); });
    }
  }
  serverThread.OnOwner([&] {
    server.reset();
    return 0;
  });
}
BENCHMARK(BM_NetworkInterfaceSessionFrames)->UseRealTime()->MeasureProcessCPUTime();

// A plain loopback server for the references: it reads whatever comes into one block and
// drops it. Received gets each read's byte count and appends what to send back, which
// leaves in one send once the read pass is over.
void RunRecvLoop(benchmark::State& state, const std::function<void(size_t, TBytes&)>& Received,
                 const std::function<bool(Client&)>& AwaitAnswer) {
  SetUpProcess();
  LoopThread serverThread;
  std::unique_ptr<TSocketServer> server;
  TBytes replies;
  const uint16_t port = serverThread.OnOwner([&] {
    server = std::make_unique<TSocketServer>();
    server->OnClientConnect = [&](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      c->OnDataAvailable = [&](DataSocket* s, uint16_t) {
        static uint8_t block[65536];
        int n;
        while ((n = s->Receive(block, sizeof block)) > 0) Received(size_t(n), replies);
        if (!replies.empty()) s->Send(replies.data(), int(replies.size()));
        replies.clear();
      };
    };
    server->StartListen();
    return server->ListenerPort(0);
  });
  {
    Client client(port);
    RunClient(state, client, [&] { return AwaitAnswer(client); });
  }
  serverThread.OnOwner([&] {
    server.reset();
    return 0;
  });
}

// Calls Answer each time a whole session frame's bytes are in.
std::function<void(size_t, TBytes&)> EachFrame(const std::function<void(TBytes&)>& Answer) {
  return [Answer, intoFrame = size_t(0)](size_t n, TBytes& replies) mutable {
    for (intoFrame += n; intoFrame >= SessionFrame().size(); intoFrame -= SessionFrame().size()) Answer(replies);
  };
}

// The reference: the bytes read and dropped, one byte back per frame.
void BM_PlainRecvLoop(benchmark::State& state) {
  RunRecvLoop(state, EachFrame([](TBytes& replies) { replies.push_back('!'); }),
              [](Client& client) { return client.ReadBytes(1); });
}
BENCHMARK(BM_PlainRecvLoop)->UseRealTime()->MeasureProcessCPUTime();

// The reference that answers: each frame's answer goes back once its last byte is in.
void BM_AnsweringRecvLoop(benchmark::State& state) {
  TInputDataAnswerFrame answers;
  const TBytes& answer = answers.FrameOf("Camera 1", seOK, sidOK);
  RunRecvLoop(state, EachFrame([&](TBytes& replies) { replies.insert(replies.end(), answer.begin(), answer.end()); }),
              [](Client& client) { return client.WaitFor("TCommCommandAnalyticsSessionInputDataResponse", "Camera 1"); });
}
BENCHMARK(BM_AnsweringRecvLoop)->UseRealTime()->MeasureProcessCPUTime();

bench::CompareAtStart comparePlain("BM_NetworkInterfaceSessionFrames", "BM_PlainRecvLoop", 1.25);
bench::CompareAtStart compareAnswering("BM_NetworkInterfaceSessionFrames", "BM_AnsweringRecvLoop", 1.25);

}  // namespace
