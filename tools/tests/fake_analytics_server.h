// A stand-in for the analytics server on a loopback port, for the peer's end-to-end tests
// before the real interface is at hand: one connection, served on its own thread with the
// project's frame codec and command classes. It pings first, challenges with a fixed
// NOnce, checks the login answer, and answers create-session, frames, delete-session and
// health as the protocol says.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/base/text_compare.h"
#include "core/config/crypt.h"
#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"

namespace ostravix::peer::test {

// A socket listening on a free port of Address (host order; a loopback address) for one
// client at a time; Port is set to the port.
inline int ListenOnLoopback(uint16_t& Port, uint32_t Address = INADDR_LOOPBACK) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(Address);
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  listen(listener, 1);
  socklen_t len = sizeof(addr);
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  Port = ntohs(addr.sin_port);
  return listener;
}

class TFakeAnalyticsServer {
public:
  static constexpr char kNOnce[] = "00112233445566778899AABBCCDDEEFF";
  static constexpr char kVersion[] = "9.9.9";

  struct TSettings {
    String AdminPassword;        // what an administrator login must prove
    bool RefuseSession = false;  // create-session answers crcErrorInitializingSession
    bool SilentSessions = false;  // create-session is never answered
    TBytes EventPicture;         // when set, each frame's answer is followed by an event with it
    std::set<size_t> Replaced;   // frames (0 first) never answered, as if a newer one replaced them
    std::set<size_t> Failed;     // frames answered sidErrorSessionError / seErrorDecoding
    bool FailedAsOk = false;     // ... or sidOK / seErrorDecoding, as a broken server might
    TOstravixHealth Health = [] {     // what the health answer says
      TOstravixHealth health;
      health.GlobalCPUUsage = 5;
      return health;
    }();
    int32_t TotalConnections = 1;     // the health answer's connection count
    int Connections = 1;              // clients served, one after another
    uint32_t Address = INADDR_LOOPBACK;
  };

  // What the server saw, read after Join.
  struct TSeen {
    int Pongs = 0;
    bool LoginAdmin = false;
    int EngineType = -1;
    bool ConfigurationLoaded = false;
    std::vector<TBytes> Frames;
    std::vector<int32_t> FrameTypes;
    std::vector<String> Commands;
  };

  explicit TFakeAnalyticsServer(TSettings settings) : settings_(std::move(settings)) {
    listener_ = ListenOnLoopback(port_, settings_.Address);
    thread_ = std::thread([this] { Serve(); });
  }

  ~TFakeAnalyticsServer() {
    shutdown(listener_, SHUT_RDWR);
    Join();
    close(listener_);
  }

  uint16_t Port() const { return port_; }
  // Waits until the peer has gone.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  const TSeen& Seen() const { return seen_; }

private:
  void Send(TCommCommand& command) {
    const TBytes frame = EncodeCommandFrame(command);
    send(client_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }

  void Serve() {
    for (int i = 0; i < settings_.Connections && ServeOne(); ++i) {
    }
  }

  bool ServeOne() {
    client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0) return false;
    const TBytes ping = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsPing>(), nullptr);
    send(client_, ping.data(), ping.size(), MSG_NOSIGNAL);
    TCommCommandAnalyticsLoginRequired challenge(kNOnce, kVersion);
    Send(challenge);
    TBytes buffer;
    uint8_t block[65536];
    bool open = true;
    while (open) {
      const ssize_t n = recv(client_, block, sizeof(block), 0);
      if (n <= 0) break;
      buffer.insert(buffer.end(), block, block + n);
      size_t offset = 0;
      while (open) {
        String name;
        TCommParams params;
        const int64_t used = DecodeCommandFrame(buffer.data() + offset, buffer.size() - offset, name, params);
        if (used <= 0) {
          open = used == 0;
          break;
        }
        offset += static_cast<size_t>(used);
        Handle(name, params);
      }
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(offset));
    }
    close(client_);
    return true;
  }

  template <class T>
  static bool Is(const String& name) {
    return SameText(name, CommandNameOf<T>());
  }

  void Handle(const String& name, TCommParams& params) {
    seen_.Commands.push_back(name);
    if (Is<TCommCommandAnalyticsPong>(name)) {
      ++seen_.Pongs;
    } else if (Is<TCommCommandAnalyticsLogin>(name)) {
      TCommCommandAnalyticsLogin login;
      login.LoadParams(params);
      const String ha1 = TCrypt::Hash(String(kNOnce) + login.CNOnce, kHashMD5);
      const String prefix = login.Admin ? "admin:" + settings_.AdminPassword + ":" : String("::");
      const bool ok = login.Version == kVersion && login.Auth == TCrypt::Hash(prefix + ha1, kHashMD5);
      seen_.LoginAdmin = login.Admin;
      TCommCommandAnalyticsLoginResponse answer(ok, ok ? (login.Admin ? aalAdmin : aalControl) : aalNone);
      Send(answer);
    } else if (Is<TCommCommandAnalyticsCreateSession>(name)) {
      TCommCommandAnalyticsCreateSession request;
      seen_.ConfigurationLoaded = request.LoadParams(params);
      seen_.EngineType = request.Data ? request.Data->GetEngineType() : -1;
      if (settings_.SilentSessions) return;
      TCommCommandAnalyticsCreateSessionResponse answer(
          request.Name, settings_.RefuseSession ? crcErrorInitializingSession : crcOK,
          settings_.RefuseSession ? seLibraryError : seOK);
      Send(answer);
      if (!settings_.RefuseSession) {
        TCommCommandAnalyticsSessionReady ready(request.Name);
        Send(ready);
      }
    } else if (Is<TCommCommandAnalyticsSessionInputData>(name)) {
      TCommCommandAnalyticsSessionInputData frame;
      frame.LoadParams(params);
      const size_t index = seen_.Frames.size();
      seen_.Frames.emplace_back(frame.FrameData.Data().begin(), frame.FrameData.Data().end());
      seen_.FrameTypes.push_back(frame.FrameType);
      if (settings_.Replaced.contains(index)) return;
      const bool failed = settings_.Failed.contains(index);
      TCommCommandAnalyticsSessionInputDataResponse answer(
          frame.Name, failed ? seErrorDecoding : seOK, failed && !settings_.FailedAsOk ? sidErrorSessionError : sidOK);
      Send(answer);
      if (!settings_.EventPicture.empty()) {
        TAnalyticsEventAbandonedObject event;
        event.ID = static_cast<int32_t>(seen_.Frames.size());
        event.FJPEGData = settings_.EventPicture;
        TCommCommandAnalyticsEvent command(frame.Name, event);
        Send(command);
      }
    } else if (Is<TCommCommandAnalyticsDeleteSession>(name)) {
      TCommCommandAnalyticsDeleteSession request;
      request.LoadParams(params);
      TCommCommandAnalyticsDeleteSessionResponse answer(request.Name, true);
      Send(answer);
    } else if (Is<TCommCommandAnalyticsGetServerHealth>(name)) {
      TServerInfo info;
      info.Usage.TotalConnections = settings_.TotalConnections;
      TCommCommandOstravixHealth answer(settings_.Health, info);
      Send(answer);
    }
  }

  TSettings settings_;
  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  TSeen seen_;
};

}  // namespace ostravix::peer::test
