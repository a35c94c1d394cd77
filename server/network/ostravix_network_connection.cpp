#include "server/network/ostravix_network_connection.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>

#include "core/base/line_throttle.h"
#include "core/base/system_info.h"
#include "core/base/text_compare.h"
#include "core/base/text_helpers.h"
#include "core/base/utf8.h"
#include "core/net/trafego.h"
#include "model/server/version_info.h"
#include "platform/message_loop.h"
#include "platform/tick_clock.h"
#include "server/engines/zone_limits.h"
#include "server/network/input_data_answer_frame.h"
#include "server/network/login_answer.h"
#include "server/network/ostravix_network_interface.h"
#include "server/network/zone_list_frame.h"
#include "server/sessions/session_memory.h"
#include "server/sessions/session_reaper.h"
#include "server/service/ostravix.h"
#include "server/service/server_uptime.h"

namespace ostravix {

using TConnection = TOstravixNetworkInterfaceClientConnection;

namespace {

// The command itself when it is exactly of class T.
template <class T>
T* As(TCommCommand& Command) {
  return Command.CommandName() == CommandNameOf<T>() ? static_cast<T*>(&Command) : nullptr;
}

template <class T>
bool Is(const TCommCommand& Command) {
  return Command.CommandName() == CommandNameOf<T>();
}

// Constant time over the expected answer's length; a wrong length fails.
bool SameSecret(const String& Expected, const String& Given) {
  return Expected.size() == Given.size() && CRYPTO_memcmp(Expected.data(), Given.data(), Expected.size()) == 0;
}

// A client's text for a line on stderr: control characters would forge lines.
String Printable(std::string_view Text) {
  String out(Text.substr(0, 255));
  std::replace_if(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; },
                  '?');
  return out;
}

int32_t Megabytes(int64_t Bytes) { return static_cast<int32_t>(Bytes / 1024 / 1024); }

}  // namespace

bool IsLoopbackAddress(std::string_view Address) {
  const String text(Address);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

TConnection::TOstravixNetworkInterfaceClientConnection(DataSocket* ClientSocket, TOstravixNetworkInterface& Owner)
    : TCustomQuorvaneProtocolServerClientConnection(ClientSocket),
      owner_(Owner),
      address_(Owner.HoldClientAddress(ClientSocket)),
      lastPongTick_(GetTickCount()),
      withoutLevelSince_(lastPongTick_),
      nOnce_(Owner.NewToken()),
      sessions_(std::make_unique<TAnalyticsSessionsManager>(nullptr, Owner.SharedSessions(),
                                                            Owner.MaxSessionsPerConnection, address_->Sessions)),
      grantedMaxFrameSize_(Owner.MaxFrameSize) {
  // What one client costs is counted by its address, whatever connection it comes on.
  ShareLineThrottle(address_->Lines);
  LoaderGroup = address_.get();
  loginTimer_ = CreateSharedTimer();
  loginTimer_->SetInterval(kLoginRefusalDelay);
  loginTimer_->SetOnTimer([this](TSharedTimer*) { OnLoginTimer(); });
  SetLevel(aalNone);
  SendLoginRequired();
}

TConnection::~TOstravixNetworkInterfaceClientConnection() {
  FreeSharedTimer(loginTimer_);
  sessions_.reset();
}

uint32_t TConnection::TicksSinceLastPong() const { return GetTickCount() - lastPongTick_; }

bool TConnection::LoginOverdue() const {
  return level_ == aalNone && GetTickCount() - withoutLevelSince_ > TOstravixNetworkInterface::kLoginDeadline;
}

void TConnection::MakeRoom() {
  leaving_ = true;
  Close();
}

void TConnection::ClearSessions() { sessions_->ClearSessions(); }

void TConnection::WithdrawSessions() { sessions_->WithdrawSessions(); }

void TConnection::SetGrantedMaxFrameSize(size_t Size) {
  grantedMaxFrameSize_ = Size;
  SetLevel(level_);
}

void TConnection::SetLevel(TOstravixAuthenticationLevel Level) {
  if (Level == aalNone && level_ != aalNone) withoutLevelSince_ = GetTickCount();
  owner_.LevelChanged(level_, Level);
  level_ = Level;
  // Applies from the next frame: one sent right behind a granted login may be large.
  MaxFrameSize = Level == aalNone ? std::min(kLoginMaxFrameSize, grantedMaxFrameSize_) : grantedMaxFrameSize_;
}

// --- senders ------------------------------------------------------------------------------

void TConnection::SendLoginRequired() {
  TCommCommandAnalyticsLoginRequired command(nOnce_, GetProductVersionString());
  SendCommCommand(command);
}

void TConnection::SendLoginResponse() {
  TCommCommandAnalyticsLoginResponse command(level_ != aalNone, level_);
  SendCommCommand(command);
}

void TConnection::SendServerHealth() {
  TOstravixHealth health;
  TServerInfo info;
  const TCPUHealth* cpu = owner_.Server() ? owner_.Server()->CPUHealth() : nullptr;
  if (cpu) {
    health.GlobalCPUUsage = cpu->CPUUsage();
    health.GlobalMemory = static_cast<int32_t>(static_cast<uint32_t>(cpu->UsedMemory()));
    health.AverageGlobalCPUUsage = cpu->AverageCPUUsage();
    info.Usage.GlobalCPU = cpu->CPUUsage();
    info.Usage.UsedGlobalMemory = Megabytes(cpu->UsedMemory());
    // Sampled: an answer reads no /proc file, however many are asked for.
    info.Usage.UsedSystemMemory = Megabytes(cpu->WorkingSet());
    info.Usage.PhysicalMemory = Megabytes(cpu->TotalMemory());
  }
  info.UpTime = ServerUpTimeSeconds();
  info.Version = GetServerInfoVersion();
  info.ServerType = msNone;
  info.Usage.TotalConnections = owner_.GetConnectionCount();
  if (const auto traffic = TrafegoCounters()) {
    info.Usage.InputTraffic = traffic->GetInputTraffic();
    info.Usage.OutputTraffic = traffic->GetOutputTraffic();
  }
  TCommCommandOstravixHealth command(health, info);
  SendCommCommand(command);
}

void TConnection::SendServerConfig() {
  TOstravix* server = owner_.Server();
  if (!server) return;
  const TServicesAnnouncementClient* listener = server->ServicesAnnouncementClient();
  // The command leaves the administrator password out.
  TCommCommandOstravixConfig command(server->Config(),
                                     listener ? listener->GetNetworkNames(kAnalyticsServiceName) : String());
  SendCommCommand(command);
}

// --- login ----------------------------------------------------------------------------------

// Whether its class reads nested blocks or compressed values as it loads (those are
// loaded apart, off the service thread), and whether it names a session.
struct TConnection::TServedCommand {
  std::string_view Name;
  bool ReadsNested = false;
  bool NamesSession = false;

  template <class T>
  static constexpr TServedCommand Of(bool ReadsNested = false, bool NamesSession = false) {
    return {CommandNameOf<T>(), ReadsNested, NamesSession};
  }
};

const TConnection::TServedCommand* TConnection::ServedCommand(std::string_view Command) const {
  // A name the level is not served is dropped before its command is made or loaded: the
  // server's own answers and notices carry compressed lists that would be inflated for
  // nothing, and no command is made before a login is granted.
  static constexpr TServedCommand kAnyLevel[] = {
      TServedCommand::Of<TCommCommandAnalyticsLogin>(),
      TServedCommand::Of<TCommCommandAnalyticsPong>(),
  };
  static constexpr TServedCommand kAdmin[] = {
      TServedCommand::Of<TCommCommandAnalyticsGetServerConfig>(),
      TServedCommand::Of<TCommCommandAnalyticsGetServerHealth>(),
      TServedCommand::Of<TCommCommandAnalyticsSetServerConfig>(),
      TServedCommand::Of<TCommCommandAnalyticsResetAdminPassword>(),
  };
  static constexpr TServedCommand kControl[] = {
      TServedCommand::Of<TCommCommandAnalyticsGetServerHealth>(),
      TServedCommand::Of<TCommCommandAnalyticsCreateSession>(true, true),
      TServedCommand::Of<TCommCommandAnalyticsDeleteSession>(false, true),
      TServedCommand::Of<TCommCommandAnalyticsClearSessions>(),
      TServedCommand::Of<TCommCommandAnalyticsSessionInputData>(false, true),
      TServedCommand::Of<TCommCommandAnalyticsSessionSetCounter>(false, true),
  };
  const auto among = [&](std::span<const TServedCommand> Table) -> const TServedCommand* {
    const auto it = std::find_if(Table.begin(), Table.end(), [&](const TServedCommand& c) { return SameText(Command, c.Name); });
    return it != Table.end() ? &*it : nullptr;
  };
  if (const TServedCommand* any = among(kAnyLevel)) return any;
  if (level_ == aalAdmin) return among(kAdmin);
  return level_ == aalControl ? among(kControl) : nullptr;
}

// A connection closed to make room is on its way out: it is served nothing more (a login
// granted there would only be lost with it).
bool TConnection::CommandAdmitted(std::string_view Command) const {
  return !leaving_ && ServedCommand(Command) != nullptr;
}

bool TConnection::CommandLoadedApart(std::string_view Command) const {
  const TServedCommand* served = ServedCommand(Command);
  return served != nullptr && served->ReadsNested;
}

bool TConnection::FrameRefused(std::string_view Command, std::span<const uint8_t> Block) {
  const TServedCommand* served = ServedCommand(Command);
  if (served == nullptr || !served->NamesSession) return false;
  // Reading the name would copy and check it whole, and answering would send it back.
  const std::span<const uint8_t> name = TCommParams::LongestRawValue(Block.data(), Block.size(), "Name",
                                                                     uint64_t(std::max<int64_t>(MaxBlockParams, 0)));
  if (name.size() <= kMaxSessionNameBytes) return false;
  AnswerNameOfNoSession(Command, std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
  return true;
}

bool TConnection::NameOfNoSession(std::string_view Command, std::string_view Name) {
  if (Utf16Length(Name) <= kMaxSessionNameLength) return false;
  AnswerNameOfNoSession(Command, Name);
  return true;
}

void TConnection::AnswerNameOfNoSession(std::string_view Command, std::string_view Name) {
  // Its first characters, as far as a session's name goes: the name cannot be anyone's.
  const String cut(Utf16Prefix(SanitizeUtf8(Name.substr(0, kMaxSessionNameBytes + 3)), kMaxSessionNameLength));
  if (SameText(Command, CommandNameOf<TCommCommandAnalyticsCreateSession>())) {
    ReportLine("session name too long", "Session \"" + Printable(Utf16Prefix(cut, 64)) +
                                            "\" refused: its name is longer than " +
                                            std::to_string(kMaxSessionNameLength) + " characters");
    TCommCommandAnalyticsCreateSessionResponse response(cut, crcErrorCreatingConfigData, seOK);
    SendCommCommand(response);
  } else if (SameText(Command, CommandNameOf<TCommCommandAnalyticsDeleteSession>())) {
    TCommCommandAnalyticsDeleteSessionResponse response(cut, true);
    SendCommCommand(response);
  } else if (SameText(Command, CommandNameOf<TCommCommandAnalyticsSessionInputData>())) {
    AnswerSessionNotFound(cut);
  }  // a counter set for no session has no answer
}

void TConnection::HandleLogin(const TCommCommandAnalyticsLogin& Login) {
  if (!SameTextLocale(Login.Version, GetProductVersionString())) {
    Close();
    return;
  }
  // A login during a pending refusal is not checked: guesses cost the full delay each.
  const bool refusalPending = loginTimer_->Enabled();
  const bool granted = !refusalPending && LoginAnswerMatches(Login);
  if (granted && !Login.Admin && level_ != aalControl && owner_.ControlRoomTaken()) return RefuseForRoom();
  SetLevel(granted ? (Login.Admin ? aalAdmin : aalControl) : aalNone);
  loginTimer_->SetEnabled(false);
  if (granted) {
    SendLoginResponse();
  } else {
    loginTimer_->SetEnabled(true);
  }
}

bool TConnection::LoginAnswerMatches(const TCommCommandAnalyticsLogin& Login) const {
  if (!Login.Admin) return SameSecret(LoginAuth(nOnce_, Login.CNOnce, false), Login.Auth);
  const TOstravix* server = owner_.Server();
  if (!server || server->AdminPasswordUnreadable()) return false;
  const String& password = server->Config().General.AdminPassword;
  // An empty password proves nothing: only someone on this machine may use it.
  if (password.empty() && !IsLoopbackAddress(owner_.PeerAddress(ClientSocket()))) return false;
  return SameSecret(LoginAuth(nOnce_, Login.CNOnce, true, password), Login.Auth);
}

void TConnection::RefuseForRoom() {
  ReportLine("control logins at the limit",
             "Connections: " + std::to_string(owner_.MaxControlConnections()) +
                 " logged in for control, the most this server admits; the rest are kept for administrators, and a "
                 "control login beyond them closes its connection");
  Close();
}

void TConnection::OnLoginTimer() {
  loginTimer_->SetEnabled(false);
  SendLoginResponse();
}

// --- dispatch -------------------------------------------------------------------------------

void TConnection::CommCommandReceived(TCommCommand& Command) {
  if (const auto* login = As<TCommCommandAnalyticsLogin>(Command)) {
    HandleLogin(*login);
  } else if (Is<TCommCommandAnalyticsPong>(Command)) {
    lastPongTick_ = GetTickCount();
  }
  if (level_ == aalAdmin) {
    HandleAdminCommand(Command);
  } else if (level_ == aalControl) {
    HandleControlCommand(Command);
  }
}

void TConnection::HandleAdminCommand(TCommCommand& Command) {
  if (Is<TCommCommandAnalyticsGetServerConfig>(Command)) {
    SendServerConfig();
  } else if (Is<TCommCommandAnalyticsGetServerHealth>(Command)) {
    SendServerHealth();
  } else if (const auto* set = As<TCommCommandAnalyticsSetServerConfig>(Command)) {
    HandleSetServerConfig(set->ServerConfig, false);
  } else if (Is<TCommCommandAnalyticsResetAdminPassword>(Command)) {
    if (owner_.Server()) HandleSetServerConfig(owner_.Server()->Config(), true);
  }  // any other command is not served at this level
}

void TConnection::HandleSetServerConfig(const TOstravixConfig& Config, bool ResetPassword) {
  TOstravix* server = owner_.Server();
  TOstravixConfig wanted = Config;
  if (ResetPassword) {
    wanted.General.AdminPassword.clear();
    wanted.General.SaveAdminPassword = true;
  }
  const auto answer = [&](bool OK) {
    if (ResetPassword) {
      TCommCommandAnalyticsResetAdminPasswordResponse response(OK);
      SendCommCommand(response);
    } else {
      TCommCommandAnalyticsSetServerConfigResponse response(OK);
      SendCommCommand(response);
    }
  };
  if (!server || !server->CheckConfig(wanted).empty()) {
    if (server) server->SetConfig(wanted);  // says on stderr why it refuses
    return answer(false);
  }
  if (!server->RestartsListening(wanted)) return answer(server->SetConfig(wanted) == TSetConfigResult::Applied);
  // The restart frees this interface and this connection: it runs once the handler and the
  // frame loop have returned, and the answer goes first.
  answer(true);
  MessageLoop::Current().PostTask([server, wanted] {
    if (ServerInstance() == server) server->SetConfig(wanted);
  });
}

void TConnection::HandleControlCommand(TCommCommand& Command) {
  if (Is<TCommCommandAnalyticsGetServerHealth>(Command)) {
    SendServerHealth();
  } else if (Is<TCommCommandAnalyticsCreateSession>(Command)) {
    HandleCreateSession(Command);
  } else if (const auto* del = As<TCommCommandAnalyticsDeleteSession>(Command)) {
    if (NameOfNoSession(Command.CommandName(), del->Name)) return;
    if (sessions_->LocateSession(del->Name)) owner_.SessionsFreed();
    sessions_->DeleteSession(del->Name);
    TCommCommandAnalyticsDeleteSessionResponse response(del->Name, true);
    SendCommCommand(response);
  } else if (Is<TCommCommandAnalyticsClearSessions>(Command)) {
    if (sessions_->Count() > 0) owner_.SessionsFreed();
    sessions_->ClearSessions();
    TCommCommandAnalyticsClearSessionsResponse response(true);
    SendCommCommand(response);
  } else if (const auto* frame = As<TCommCommandAnalyticsSessionInputData>(Command)) {
    HandleSessionInputData(*frame);
  } else if (const auto* counter = As<TCommCommandAnalyticsSessionSetCounter>(Command)) {
    if (NameOfNoSession(Command.CommandName(), counter->Name)) return;
    if (TAnalyticsSession* session = sessions_->LocateSession(counter->Name)) {
      session->SetCounter(counter->ID, counter->Value);
    }
  }  // any other command is not served at this level
}

// --- sessions -------------------------------------------------------------------------------

void TConnection::HandleCreateSession(TCommCommand& Command) {
  auto& request = static_cast<TCommCommandAnalyticsCreateSession&>(Command);
  const auto answer = [&](TAnalyticsCreateSessionResponseCode Code, TAnalyticsSessionError Error) {
    TCommCommandAnalyticsCreateSessionResponse response(request.Name, Code, Error);
    SendCommCommand(response);
  };
  if (NameOfNoSession(Command.CommandName(), request.Name)) return;
  // An engine type that names no engine leaves the request without a configuration.
  if (!request.Data) return answer(crcErrorCreatingConfigData, seOK);
  if (!ZonesWithinLimits(request)) return answer(crcErrorCreatingConfigData, seOK);
  // Refused before any claim: a refused request must not count against the budget.
  const TSessionRefusal refusal = sessions_->Refusal(request.Name);
  if (refusal != TSessionRefusal::None) {
    const TAnalyticsCreateSessionResponseCode code = ReportRefusal(request.Name, refusal);
    return answer(code, code == crcErrorInitializingSession ? seError : seOK);
  }
  // Claimed at what it will hold once fed, until it is: sessions made while the server is
  // idle must not need more than the budget once they are fed.
  const int64_t cost = SessionMemoryCost(*request.Data);
  TMemoryShareClaim share(address_->Memory, cost, AddressMemoryShare());
  if (!share.Taken()) {
    ReportShareRefusal(request.Name, cost);
    return answer(crcErrorInitializingSession, seError);
  }
  TMemoryClaim memory(MemoryBudget, cost);
  if (!memory.Admitted()) {
    ReportBudgetRefusal("Session \"" + Printable(Utf16Prefix(request.Name, 64)) + "\"");
    return answer(crcErrorInitializingSession, seError);
  }
  TAnalyticsSession* session = sessions_->CreateSession(request.Name, request.Data->GetEngineType());
  BindSession(*session);
  TAnalyticsSessionError error = seError;
  try {
    error = session->Initialize(request.Data.get());
  } catch (...) {
    error = seError;
  }
  if (error != seOK) {
    memory.Cancel();  // never fed: it took nothing the budget should count
    sessions_->DeleteSession(request.Name);
    return answer(crcErrorInitializingSession, error);
  }
  session->HoldMemory(std::move(memory));
  session->HoldShare(std::move(share));
  if (!request.DataLoaded()) {
    ReportLine("partly loaded configuration",
               "Session \"" + Printable(request.Name) + "\" created from a configuration that did not fully load");
  }
  answer(crcOK, seOK);
}

TAnalyticsCreateSessionResponseCode TConnection::ReportRefusal(const String& Name, TSessionRefusal Refusal) {
  const String session = "Session \"" + Printable(Utf16Prefix(Name, 64)) + "\" refused: ";
  switch (Refusal) {
    case TSessionRefusal::TooMany:
      ReportLine("sessions per connection", session + "this connection holds " + std::to_string(sessions_->Count()) +
                                                " sessions, the most one connection may");
      return crcErrorInitializingSession;
    case TSessionRefusal::TooManyForClient:
      ReportLine("sessions of one address", session + "its address " + address_->Address + " holds " +
                                                std::to_string(sessions_->Client().Count) +
                                                " sessions, its share of the server's");
      return crcErrorInitializingSession;
    case TSessionRefusal::TooManyInAll: {
      const int freeing = SessionsBeingFreed();
      ReportLine("sessions in all", session + "the server holds " + std::to_string(sessions_->Tally().Count + freeing) +
                                        " sessions" +
                                        (freeing > 0 ? " (" + std::to_string(freeing) + " of them being freed)" : "") +
                                        ", the most it runs at once");
      return crcErrorInitializingSession;
    }
    default:  // the name is taken (a name too long is answered before it comes here)
      break;
  }
  return crcErrorSessionAlreadyExists;
}

bool TConnection::ZonesWithinLimits(const TCommCommandAnalyticsCreateSession& Request) {
  const String excess = ZoneLimitsExcess(*Request.Data);
  if (excess.empty()) return true;
  ReportLine("configuration beyond the limits",
             "Session \"" + Printable(Utf16Prefix(Request.Name, 64)) + "\" refused: " + excess);
  return false;
}

void TConnection::HandleSessionInputData(const TCommCommandAnalyticsSessionInputData& Command) {
  if (NameOfNoSession(CommandNameOf<TCommCommandAnalyticsSessionInputData>(), Command.Name)) return;
  TAnalyticsSession* session = sessions_->LocateSession(Command.Name);
  if (!session) return AnswerSessionNotFound(Command.Name);
  TVideoFrame frame;
  frame.Data = Command.FrameData.data();
  frame.Len = static_cast<int32_t>(Command.FrameData.size());
  frame.Timestamp = Command.Timestamp.Value;
  frame.FrameType = static_cast<uint16_t>(Command.FrameType);
  // A frame alone in the receive buffer changes hands with the buffer itself: the session
  // gives back the buffer it replaces, which the next such frame's bytes are read into
  // (unless a large frame grew it: that one goes).
  if (session->Initialized() && SwapFrameBuffer(spareFrameBuffer_)) {
    session->InputVideoFrameBuffer(frame, spareFrameBuffer_);
    spareFrameBuffer_->SetSize(0);
    if (spareFrameBuffer_->ShrinkAbove(kMaxKeptFrameBuffer)) LargeBufferGivenBack();
  } else {
    session->InputVideoFrame(frame);
  }
}

bool TConnection::RoomKeptFor(const String& Command, TCommParams& Leading, size_t Size) {
  // A camera's frame for a session of this connection, as large as the pending buffer the
  // session holds: that room was counted with the session, and the frame's buffer and the
  // one it replaces change hands. Anything larger is new memory, claimed as any frame.
  if (!SameText(Command, CommandNameOf<TCommCommandAnalyticsSessionInputData>())) return false;
  TAnalyticsSession* session = sessions_->LocateSession(Leading.ReadStringParam("Name", true));
  return session != nullptr && Size <= session->PendingRoom();
}

void TConnection::FrameRefusedForMemory(const String& Command, TCommParams& Leading, size_t Size) {
  const String name = Leading.ReadStringParam("Name", true);
  if (SameText(Command, CommandNameOf<TCommCommandAnalyticsSessionInputData>())) {
    if (sessions_->LocateSession(name)) return RefuseSessionFrame(name, Size);
    return AnswerSessionNotFound(name);
  }
  const bool create = SameText(Command, CommandNameOf<TCommCommandAnalyticsCreateSession>());
  // A taken name is the answer whatever the budget: the request could not make a session.
  if (create && sessions_->LocateSession(name)) {
    TCommCommandAnalyticsCreateSessionResponse response(name, crcErrorSessionAlreadyExists, seOK);
    SendCommCommand(response);
    return;
  }
  ReportBudgetRefusal("A frame of " + std::to_string(Size) + " bytes (" + Printable(Command) + ")");
  if (create) {
    TCommCommandAnalyticsCreateSessionResponse response(name, crcErrorInitializingSession, seError);
    SendCommCommand(response);
  }
}

void TConnection::AnswerSessionNotFound(const String& Name) {
  TCommCommandAnalyticsSessionInputDataResponse response(Name, seOK, sidErrorSessionNotFound);
  SendCommCommand(response);
}

void TConnection::RefuseSessionFrame(const String& Name, size_t Size) {
  ReportBudgetRefusal("A frame of " + std::to_string(Size) + " bytes for session \"" +
                      Printable(Utf16Prefix(Name, 64)) + "\"");
  TCommCommandAnalyticsSessionInputDataResponse response(Name, seError, sidErrorSessionError);
  SendCommCommand(response);
}

void TConnection::ReportBudgetRefusal(const String& What) {
  const TMemoryBudget* budget = MemoryBudget;
  if (!budget) return;
  ReportLine("memory budget", What + " refused: the server holds " + std::to_string(Megabytes(budget->Held())) +
                                  " MiB (sessions not yet fed counted as fed), its memory budget is " +
                                  std::to_string(Megabytes(budget->Bytes())) + " MiB");
}

int64_t TConnection::AddressMemoryShare() const {
  const TMemoryBudget* budget = MemoryBudget;
  if (!budget || !budget->Limited()) return 0;
  return budget->Bytes() / 100 * owner_.AddressMemoryShare;
}

void TConnection::ReportShareRefusal(const String& Name, int64_t Cost) {
  ReportLine("memory budget", "Session \"" + Printable(Utf16Prefix(Name, 64)) + "\" refused: its address " +
                                  address_->Address + " holds " + std::to_string(Megabytes(address_->Memory->Held())) +
                                  " MiB of sessions and this one would take " + std::to_string(Megabytes(Cost)) +
                                  " MiB more, beyond its share of the memory budget, " +
                                  std::to_string(Megabytes(AddressMemoryShare())) + " MiB");
}

void TConnection::LargeBufferGivenBack() { owner_.MemoryFreed(); }

void TConnection::BindSession(TAnalyticsSession& Session) {
  // Scheduler threads: each builds and encodes its command outside any lock; what one
  // turn reports (zone list, events, the answer) leaves as one write.
  Session.OnTurn = [this](TAnalyticsSession*, bool Begins) {
    if (Begins) {
      BeginThreadBatch();
    } else {
      EndThreadBatch();
    }
  };
  Session.OnReady = [this](TAnalyticsSession* S) {
    TCommCommandAnalyticsSessionReady command(S->Name());
    SendCommCommand(command);
  };
  Session.OnInputDataResult = [this, answers = std::make_shared<TInputDataAnswerFrame>()](
                                  TAnalyticsSession* S, TAnalyticsSessionError Error) {
    const TBytes& frame = answers->FrameOf(S->Name(), Error, Error == seOK ? sidOK : sidErrorSessionError);
    SendData(frame.data(), static_cast<int>(frame.size()));
  };
  Session.OnObjects = [this](TAnalyticsSession* S, const TAnalyticsObjectsList& List) {
    TCommCommandAnalyticsObjectsList command(S->Name(), List);
    SendCommCommand(command);
  };
  Session.OnCounters = [this](TAnalyticsSession* S, const TAnalyticsCounterList& List) {
    TCommCommandAnalyticsCounterList command(S->Name(), List);
    SendCommCommand(command);
  };
  Session.OnZones = [this, zones = std::make_shared<TZoneListFrame>()](TAnalyticsSession* S,
                                                                      const TAnalyticsZoneList& List) {
    const TBytes& frame = zones->FrameOf(S->Name(), List);
    SendData(frame.data(), static_cast<int>(frame.size()));
  };
  Session.OnEvent = [this](TAnalyticsSession* S, const TAnalyticsEvent& Event) {
    TCommCommandAnalyticsEvent command(S->Name(), Event);
    SendCommCommand(command);
  };
}

}  // namespace ostravix
