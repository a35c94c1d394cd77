// TOstravixNetworkInterfaceClientConnection: one client of the analytics server. It
// challenges the client as soon as it connects, checks the login answer, grants an
// authentication level, dispatches each received command by that level, answers health and
// configuration requests and runs the client's analytics sessions, whose results it sends.
//
// Login: Auth is the upper-case MD5 hex of "admin:" + the administrator password + ":" + HA1
// for an administrator, of "::" + HA1 otherwise, where HA1 is the MD5 hex of NOnce + CNOnce.
// A refused login is answered 3 s later; a login that arrives while that answer is pending
// is not checked, counts as refused and starts the 3 s again (one answer for both), so each
// guess costs 3 s. While the administrator password is empty only loopback peers may log in
// as administrator; while it is unreadable nobody may.
//
// Only the commands the connection's level is served are loaded: login and pong at any
// level, and those of the granted level; a frame of any other name (the server's own answers
// and notices among them) is dropped unanswered before its command is made. The create-
// session, whose configuration is costly to read, is loaded apart (protocol_connection.h)
// and handled on the service thread once loaded, in its order. (The set-config is read in
// place: only an administrator, who knows the password, sends it.) Until a login
// is granted frames are limited to 64 KiB; a granted level brings the server's limit from
// the next frame on.
//
// A create-session whose configuration is beyond one session's limits (zone_limits.h: its
// zones, counters and object classes, and any list its read refused for its size) is
// answered crcErrorCreatingConfigData. So is one whose name is longer than
// kMaxSessionNameLength: the request itself cannot make a session. One beyond the session
// caps (analytics_sessions_manager.h) is answered crcErrorInitializingSession with seError:
// the request is sound, the server cannot start another session now (the client may try
// again once sessions have gone). So is one that the memory budget does not admit (it is
// claimed at what its configuration holds when fed, session_memory.h, until it is), and
// one that would take its address beyond its share of the budget (each of the address's
// sessions is claimed at that figure on the share until it is freed). A
// large frame refused for the budget (protocol_connection.h; a frame for one of the
// connection's sessions that fits the pending buffer the session holds is served) is
// answered sidErrorSessionError with seError when it was for a session,
// crcErrorInitializingSession with seError when it was a create-session
// (crcErrorSessionAlreadyExists when its name is taken).
// The lines a client provokes, saying why, go through the connection's line throttle.
//
// Threads: everything runs on the service thread except the session handlers, which run on
// the session scheduler's threads and only build and send their command (a send is one
// atomic enqueue on the socket). Freeing the connection, or ClearSessions, frees the
// sessions first and waits for their running turns, so no handler sends afterwards; no
// session of a connection that goes or clears starts a turn (its answer would go nowhere),
// so the wait is for one turn at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/protocol/protocol_connection.h"
#include "core/threading/shared_timer.h"
#include "server/commands/analytics_network_commands.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/network/client_address.h"
#include "server/sessions/analytics_sessions_manager.h"

namespace ostravix {

class TOstravixNetworkInterface;

class TOstravixNetworkInterfaceClientConnection : public TCustomQuorvaneProtocolServerClientConnection {
public:
  // The largest frame a client may send before it has logged in.
  static constexpr size_t kLoginMaxFrameSize = 65536;
  // The delay of a refused login's answer, in milliseconds.
  static constexpr int kLoginRefusalDelay = 3000;

  // Sends the challenge at once. Owner gives the server object, the options and the frame
  // limit of logged-in clients (its MaxFrameSize now).
  TOstravixNetworkInterfaceClientConnection(DataSocket* ClientSocket, TOstravixNetworkInterface& Owner);
  ~TOstravixNetworkInterfaceClientConnection() override;

  const String& NOnce() const { return nOnce_; }
  TOstravixAuthenticationLevel AuthenticationLevel() const { return level_; }
  // Milliseconds since the last pong (or the creation), wrap-safe.
  uint32_t TicksSinceLastPong() const;
  // A refused login's answer is waiting for its delay.
  bool LoginRefusalPending() const { return loginTimer_->Enabled(); }
  // Without a level for longer than the login deadline (pongs do not count).
  bool LoginOverdue() const;
  // Closes the connection to make room for another; Leaving tells it was.
  void MakeRoom();
  bool Leaving() const { return leaving_; }

  // The address it connects from, shared with the other connections from there.
  TClientAddress& ClientAddress() const { return *address_; }
  // Gives up its place in the address's entry, as it is released.
  void ReleaseClientAddress() { address_.Release(); }

  int SessionCount() const { return sessions_->Count(); }
  // Frees every session, waiting for the turns already running (none starts). Service
  // thread.
  void ClearSessions();
  // No session starts a turn from now on (analytics_sessions_manager.h).
  void WithdrawSessions();

  // The frame limit for logged-in clients; MaxFrameSize follows the level.
  void SetGrantedMaxFrameSize(size_t Size);

  void SendLoginRequired();
  void SendLoginResponse();
  void SendServerHealth();
  void SendServerConfig();

protected:
  bool CommandAdmitted(std::string_view Command) const override;
  bool CommandLoadedApart(std::string_view Command) const override;
  bool FrameRefused(std::string_view Command, std::span<const uint8_t> Block) override;
  void CommCommandReceived(TCommCommand& Command) override;
  void FrameRefusedForMemory(const String& Command, TCommParams& Leading, size_t Size) override;
  bool RoomKeptFor(const String& Command, TCommParams& Leading, size_t Size) override;
  void LargeBufferGivenBack() override;

private:
  // A command a level is served.
  struct TServedCommand;
  // The level's entry for the name; nullptr when the level is not served it.
  const TServedCommand* ServedCommand(std::string_view Command) const;
  void SetLevel(TOstravixAuthenticationLevel Level);
  void HandleLogin(const TCommCommandAnalyticsLogin& Login);
  bool LoginAnswerMatches(const TCommCommandAnalyticsLogin& Login) const;
  // A control login that would take a connection kept for administrators: closed.
  void RefuseForRoom();
  void OnLoginTimer();
  void HandleAdminCommand(TCommCommand& Command);
  void HandleControlCommand(TCommCommand& Command);
  void HandleSetServerConfig(const TOstravixConfig& Config, bool ResetPassword);
  void HandleCreateSession(TCommCommand& Command);
  bool ZonesWithinLimits(const TCommCommandAnalyticsCreateSession& Request);
  // The answer's code, and a line on stderr, for a session the manager refused.
  TAnalyticsCreateSessionResponseCode ReportRefusal(const String& Name, TSessionRefusal Refusal);
  void HandleSessionInputData(const TCommCommandAnalyticsSessionInputData& Command);
  // A name longer than any session's, in a command naming a session: answered as a name no
  // session has, with its first kMaxSessionNameLength characters, and true. False for any
  // other name.
  bool NameOfNoSession(std::string_view Command, std::string_view Name);
  void AnswerNameOfNoSession(std::string_view Command, std::string_view Name);
  // The answer to a frame for a session this connection does not hold.
  void AnswerSessionNotFound(const String& Name);
  // Answers a frame for the session Name that the budget did not admit, with a line.
  void RefuseSessionFrame(const String& Name, size_t Size);
  // A line saying why the budget refused What.
  void ReportBudgetRefusal(const String& What);
  // The bytes of the budget the sessions of one address may claim; 0 without a budget.
  int64_t AddressMemoryShare() const;
  // A line saying that the session Name, claimed at Cost, is beyond its address's share.
  void ReportShareRefusal(const String& Name, int64_t Cost);
  void BindSession(TAnalyticsSession& Session);

  TOstravixNetworkInterface& owner_;
  TClientAddressHold address_;
  uint32_t lastPongTick_;
  uint32_t withoutLevelSince_;  // the tick it was created or lost its level at
  bool leaving_ = false;
  String nOnce_;
  TOstravixAuthenticationLevel level_ = aalNone;
  TSharedTimer* loginTimer_ = nullptr;
  // Swapped with the receive buffer for a frame handed to a session without a copy.
  std::unique_ptr<TBuffer> spareFrameBuffer_;
  std::unique_ptr<TAnalyticsSessionsManager> sessions_;
  size_t grantedMaxFrameSize_;
};

// True for 127.0.0.0/8, ::1 and IPv4-mapped 127.0.0.0/8 addresses in text form.
bool IsLoopbackAddress(std::string_view Address);

}  // namespace ostravix
