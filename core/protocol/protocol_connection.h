// TCustomQuorvaneProtocolServerClientConnection: one accepted client of the command
// protocol. It reads the socket into a receive buffer, cuts command frames from it, turns
// each frame into a command object and hands it to the virtual handlers; and it encodes
// and sends commands.
//
// Threads: the socket's events, and with them receiving, frame cutting and dispatch, run
// on the socket's owner thread; so does the loading of every command but those loaded apart
// (below). SendCommand, SendCommCommand, SendData, IsConnected and
// Close may be called from any thread: a send is one atomic enqueue on the socket (or into
// the data event's batch, under the connection's own send lock), and no lock of the server
// is taken.
//
// Lifetime: the connection manager frees the connection when its socket disconnects. A
// handler never has the connection freed under it: Close is a delayed close, and a release
// that happens while frames are being dispatched is carried out once the dispatch is over
// (no further frame of that pass is dispatched). A release while a frame is loaded apart
// does not wait for the load: its result is dropped. The connection never touches its
// socket again once destroyed, so the socket may be freed first.
//
// Malformed input (a frame that cannot be decoded, a length above MaxFrameSize, a receive
// buffer that grows past MaxFrameSize, blocks over MaxFrameParams or MaxBlockParams,
// compressed values that inflate past MaxFrameInflate) discards what was received and
// closes the connection; whatever arrives before that close takes effect is ignored.
//
// Turns: connections share the socket's thread, so one data event dispatches at most
// kMaxFramesPerTurn frames, and no further frame once kMaxTurnMs have passed; nor does it
// read on past that time (what is left waits in the socket for the next event). Complete
// frames beyond that wait in the receive buffer for the connection's next turn, posted to
// the thread's loop behind the other sockets' events; meanwhile the socket is paused (no
// data event, nothing read, a peer's close held back), so the buffer does not grow and
// frames keep their order. Each turn sends its own batch.
//
// A peer that does not read what it is sent: once more than MaxUnsentBytes wait in the
// socket to be sent to it, its frames wait too (left unread in the socket, which is not
// paused, so that the peer's going is seen at once) until the socket has written it down
// to half of that. So a client that pipelines requests and
// never reads the answers holds no more than about MaxUnsentBytes of them, and costs no
// thread time, instead of filling the socket's send queue (64 MiB) with answers.
//
// Loading apart: a command whose loading may cost more than a turn (CommandLoadedApart: one
// that reads nested blocks or compressed values) is decoded and loaded on the connection's
// own worker of the command loader (command_loader.h), under the same bounds, while the
// socket's thread serves the other connections. The frame is cut and its name judged on
// the socket's thread; the receive buffer then goes to the worker as it is (nothing is
// copied) and comes back with the loaded command, which is dispatched on the socket's
// thread in a turn of its own, followed by the frames behind it. Meanwhile the connection
// reads and dispatches nothing (the socket is paused, as for a turn), so frames keep their
// order; and the connections of one client (LoaderGroup) hold at most one loader thread
// between them. A frame over a bound there is malformed, as anywhere. Without the command
// loader every command loads in place.
//
// Receiving reads straight into the receive buffer's free space, and frames are cut after
// each read. Once a frame's name and block length are in, the buffer reserves all the frame
// needs before it can be cut (within MaxFrameSize): N + L + 14, or its length field + 8 when
// that is more. So a large frame is not copied again as it arrives read by read;
// the reads of a large frame (kReceiveBlockSize or more) stop one byte past its end, and a
// read before a frame's head is in takes as much as the last large frame, so that in a
// stream of like frames each comes in one read and ends the buffer (or nearly). The byte
// past the end makes a read that drains the socket come back short, which ends the data
// event without another read. No read takes more than kMaxRead. A handler may then take
// the buffer itself (SwapFrameBuffer) instead of copying the payload.
//
// Large frames: a frame that needs more than kSmallFrameSize, and more room than the receive
// buffer holds, is judged by what it needs (above: a length field that understates its block
// hides nothing) once its first kRefusalLeadBytes are in, before the buffer makes room for
// the rest. One of a command the connection is not served (CommandAdmitted), or
// one the owner keeps no room for (RoomKeptFor) when MemoryBudget admits no more
// (memory_budget.h), is refused: FrameRefusedForMemory is called at once with what its
// first bytes hold, and its N + L + 14 bytes are dropped as they arrive (what follows is the
// next frame's, whatever its length field said). One admitted holds a claim on the budget,
// for what it needs, until it is dispatched or the connection is released. Once a frame is done, a receive buffer grown past
// kMaxKeptFrameBuffer is given back (LargeBufferGivenBack follows), so one large frame
// leaves no memory behind, and frames of ordinary size reuse the buffer without judgement.
//
// Sending while a data event is handled: every frame sent on the connection, from any
// thread, joins the event's batch, and the batch goes to the socket as one send (one write,
// or one run of TLS records) once the event's frames are dispatched. Order is kept: frames
// leave in the order their sends were called, each whole, and none sent afterwards can pass
// the batch. A batch the socket refuses (a full send queue) is dropped whole, like sends to
// a closed socket.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "core/threading/buffer.h"
#include "core/threading/worker_execute_thread.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/param_budget.h"
#include "core/protocol/command_frame.h"
#include "core/base/exceptions.h"
#include "core/base/inflate_budget.h"
#include "core/base/line_throttle.h"
#include "core/base/memory_budget.h"
#include "core/base/types.h"
#include "platform/data_socket.h"

namespace ostravix {

class EClientSocketNotProvided : public Exception {
public:
  EClientSocketNotProvided() : Exception("Client socket not provided") {}
};

class TCustomQuorvaneProtocolServerClientConnection {
public:
  using TConnection = TCustomQuorvaneProtocolServerClientConnection;

  // Bytes taken from the socket per read, unless a large frame's rest is wanted; reads per
  // data event (the socket layer's bound).
  static constexpr int kReceiveBlockSize = 65536;
  static constexpr int kMaxReadsPerEvent = 16;
  // A batch that grows past this goes out at once (keeping its place in the order).
  static constexpr size_t kMaxSendBatch = 256 * 1024;
  // The most one read takes, of a large frame's rest or on the strength of the last large
  // frame's size: a data event then holds the socket's thread for kMaxReadsPerEvent such
  // reads at most, and the other connections' events come between.
  static constexpr size_t kMaxRead = 256 * 1024;
  // The most bytes behind a frame that SwapFrameBuffer copies to hand the frame over.
  static constexpr size_t kMaxMovedTail = 16 * 1024;

  // Binds the socket's data, send and exception events, so it is made on the socket's
  // owner thread. Raises EClientSocketNotProvided for nullptr.
  explicit TCustomQuorvaneProtocolServerClientConnection(DataSocket* ClientSocket);
  virtual ~TCustomQuorvaneProtocolServerClientConnection();
  TCustomQuorvaneProtocolServerClientConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  // Not owned: the socket server owns it.
  DataSocket* ClientSocket() const { return clientSocket_; }

  // The largest frame accepted from the peer. The owner may change it at any time on the
  // socket's thread (a handler may, say, raise it once the peer has logged in); the change
  // applies from the next frame, never to one whose bytes have begun to arrive. At most
  // kLargestFrameSize counts.
  size_t MaxFrameSize = kDefaultMaxCommandFrameSize;
  // The receive buffer counts in int and keeps room for one read behind a frame.
  static constexpr size_t kLargestFrameSize = size_t{INT_MAX} - kReceiveBlockSize;
  // The most parameters that a frame's blocks may hold, the nested blocks its command reads
  // as it loads included, and that any one of them may hold (TParamBudget); a frame over
  // either is malformed. The owner may change them on the socket's thread.
  int64_t MaxFrameParams = kDefaultMaxCommandFrameParams;
  int64_t MaxBlockParams = kDefaultMaxCommandBlockParams;
  // The most bytes that a frame's compressed values may inflate to together as its command
  // loads (TInflateBudget); a frame over it is malformed. The owner may change it on the
  // socket's thread.
  size_t MaxFrameInflate = kDefaultMaxCommandFrameInflate;
  // What one turn (see above) may dispatch.
  static constexpr int kMaxFramesPerTurn = 64;
  // Unsent bytes beyond which the peer's frames wait for it to read (above). The owner may
  // change it on the socket's thread.
  static constexpr size_t kDefaultMaxUnsentBytes = size_t(4) << 20;
  size_t MaxUnsentBytes = kDefaultMaxUnsentBytes;
  static constexpr uint32_t kMaxTurnMs = 5;
  // Frames up to this size are never refused at their head (above); what a refused frame's
  // judgement waits for (its name, and a session's name at the start of its block).
  static constexpr size_t kSmallFrameSize = kReceiveBlockSize;
  static constexpr size_t kRefusalLeadBytes = 4096;
  // The budget that frames needing room are admitted under; none (nullptr): all are. The
  // owner sets it on the socket's thread, and keeps it alive as long as the connection.
  TMemoryBudget* MemoryBudget = nullptr;

  // Every bound that one received frame is read under, as the connection's settings say:
  // open on the calling thread for the object's life, around the frame's decoding and the
  // loading of its command. A frame that exceeds one is malformed. Whoever must judge a
  // frame as the connection does (a test's reference decoding) opens the same.
  class TFrameBudget {
  public:
    explicit TFrameBudget(const TConnection& Settings);
    TFrameBudget(int64_t MaxFrameParams, int64_t MaxBlockParams, size_t MaxFrameInflate);
    bool Exceeded() const;

  private:
    TParamBudget params_;
    TInflateBudget inflate_;
  };

  // Events; the default handlers fire them when set. Params views the receive buffer and
  // is valid during the call only. A handler must not read a peer's block itself (a nested
  // block out of Params or a command's Bytes, or a compressed value): the budgets that bound
  // such reads (MaxFrameParams, MaxBlockParams, MaxFrameInflate) are open only while the
  // frame is decoded and its command loads, so what a handler needs is read by LoadParams.
  std::function<void(TConnection* Sender, const String& Command, TCommParams& Params)> OnCommand;
  std::function<void(TConnection* Sender, TCommCommand& Command)> OnCommCommand;
  std::function<void(TConnection* Sender, int BytesSent)> OnSendData;
  std::function<void(TConnection* Sender, uint16_t ErrCode)> OnDataSent;

  bool IsConnected() const { return clientSocket_->State() == ssConnected; }

  // Sends one frame while the socket is connected; nothing otherwise, silently. Answers
  // whether the frame was taken (false also when the socket's send queue is full; a frame
  // joining a data event's batch is taken).
  bool SendCommand(std::string_view Command, const TCommParams* Params);
  // The command's name with its GetParams block; the caller keeps the command.
  bool SendCommCommand(TCommCommand& Command);
  // The class's name alone: a frame without a parameter block.
  bool SendCommCommand(const TCommCommandClass& Command);
  template <class T>
  bool SendCommCommand() {
    return SendCommCommand(TCommCommandClass::Of<T>());
  }
  // Raw bytes while connected.
  bool SendData(const void* Data, int Len);

  // What the calling thread sends on this connection from BeginThreadBatch to the matching
  // EndThreadBatch leaves at the end as one write (one TLS record run), in order, joining
  // a data event's batch when one is open: for a worker whose turn sends notifications
  // and then an answer. Other threads' sends are not held back. Pairs nest. A thread holds
  // one connection's batch at a time: while it does, its sends on another connection go
  // out at once. A held frame counts as taken, and a refused write drops the batch whole,
  // as a data event's batch. On the socket's thread the batch leaves under the send lock,
  // as every send there does, since the write may fire OnSendData and its handler may send;
  // from any other thread it keeps its place by the write-order lock alone, and no handler
  // runs on that write.
  void BeginThreadBatch();
  void EndThreadBatch();
  // Closes once control is back in the socket's loop; the disconnect follows.
  void Close();

  // Bytes received and not yet cut into frames (while a frame is loaded apart, those behind
  // it are with it).
  int PendingBytes() const { return receiveBuffer_->GetSize(); }

  // The lines this peer provokes (ReportLine while its commands load and are dispatched)
  // go through it; the owner flushes it now and then. The owner may give the connection
  // one it shares with others (a client's connections), on the socket's thread.
  TLineThrottle& LineThrottle() { return *lineThrottle_; }
  void ShareLineThrottle(std::shared_ptr<TLineThrottle> Throttle) { lineThrottle_ = std::move(Throttle); }
  // The group whose turns this connection's loads share on the command loader
  // (command_loader.h): the key of its client, whose connections then load one frame at a
  // time between them. Null: a group of its own. Set before the first frame loaded apart.
  const void* LoaderGroup = nullptr;
  // A frame is being loaded apart.
  bool LoadingApart() const { return loading_; }

protected:
  // The bytes received and not yet cut into frames, for subclasses that watch receiving.
  const TBuffer& ReceiveBuffer() const { return *receiveBuffer_; }

  // During the dispatch of a frame with at most kMaxMovedTail bytes behind it in the
  // receive buffer: Buffer (the caller's; nullptr for a new one) is emptied, takes those
  // bytes and becomes the receive buffer, and Buffer gets the one holding the frame's
  // bytes alone, which do not move, so the command's views into them stay valid. Answers
  // false, changing nothing, otherwise (or outside a dispatch): the caller then copies
  // what it keeps.
  bool SwapFrameBuffer(std::unique_ptr<TBuffer>& Buffer);

  // Asked for every frame, once it is cut, before its command is created: a name it
  // refuses is dropped without its command being made or loaded (a server admits only the
  // login commands until a client has logged in). Admits everything by default.
  virtual bool CommandAdmitted(std::string_view Command) const;
  // Asked for every whole frame, on the socket's thread, before anything of it is decoded:
  // true has it decoded and its command loaded apart (above), when the command loader
  // exists. For names whose command reads nested blocks or compressed values as it loads.
  // False by default.
  virtual bool CommandLoadedApart(std::string_view Command) const;
  // Asked for every whole frame whose name is admitted, on the socket's thread, before
  // anything of its block is decoded (Block: the block's raw bytes, valid during the call):
  // true has the frame dropped unread, its command never made, once the call has answered
  // for it as it must. For a value that no command of the name may carry and that would
  // cost to read (TCommParams::LongestRawValue judges a value's size). False by default.
  virtual bool FrameRefused(std::string_view Command, std::span<const uint8_t> Block);
  // A frame whose class name is not registered.
  virtual void CommandReceived(const String& Command, TCommParams& Params);
  virtual void CommCommandReceived(TCommCommand& Command);
  virtual void DataSending(int BytesSent);
  virtual void DataSent(uint16_t ErrCode);
  // A frame the connection is served, refused at its head for the memory budget (see Large
  // frames above): its name and the entries that its block begins with within its first
  // bytes. Its command is not made; the frames before it have been dispatched, those after
  // it come after. Size: the bytes it needed. Does nothing by default.
  virtual void FrameRefusedForMemory(const String& Command, TCommParams& Leading, size_t Size);
  // The receive buffer gave back the storage that a large frame grew it to (not told once
  // the connection is released).
  virtual void LargeBufferGivenBack();
  // Whether the owner keeps room for a large frame of a command the connection is served
  // apart from the memory budget (what its first bytes tell: its name, the entries its block
  // begins with): it is then admitted whatever the budget says. False by default.
  virtual bool RoomKeptFor(const String& Command, TCommParams& Leading, size_t Size);

private:
  friend class TClientConnectionManager;

  void DataAvailable(uint16_t ErrCode);
  // One turn: the frames left waiting, then (Read) what the socket has, within the turn's
  // bounds.
  void RunTurn(bool Read);
  // Sends the batch once the outermost turn ends; frees a connection released meanwhile,
  // or pauses the socket and posts the next turn while frames wait (resumes it once not).
  void EndDataEvent();
  bool TurnSpent() const;
  // More than MaxUnsentBytes wait to be sent to the peer: its frames wait (and go on once
  // the socket's send events show it has read).
  bool PeerBehind();
  void PeerRead();
  // A frame that may be complete is at the front of the receive buffer.
  bool FrameWaits() const;
  void ScheduleTurn();
  // Reads what the socket has now, at most kMaxReadsPerEvent reads, cutting the frames
  // after each.
  void ReadAvailable();
  // How much the next read may bring: a large frame's rest, or a block.
  int NextReadSize() const;
  // Dispatches the complete frames in the buffer, in arrival order, until the turn is
  // spent (backlog_ tells whether any is left), and makes room for the frame under way.
  void ProcessReceivedData();
  // The dispatching: answers true when a frame under way is left at the front.
  bool CutFrames();
  // Makes room for the rest of the frame under way once its name and block length are in,
  // or refuses it (see Large frames above). Answers true when it refused the frame whole
  // and what follows it waits in the buffer to be cut.
  bool AdmitAnnouncedFrame();
  // What a large frame's first bytes tell.
  struct TLargeFrame {
    String Command;
    TCommParams Leading;
    bool Served = false;
  };
  // Whether the large frame at the front, needing Size bytes, may be kept; claims its room.
  bool AdmitLargeFrame(TLargeFrame& Frame, size_t Size);
  // Drops the large frame at the front as it arrives, telling FrameRefusedForMemory when it
  // is one the connection is served; answers as AdmitAnnouncedFrame.
  bool RefuseFrame(TLargeFrame& Frame, const TCommandFrameExtent& Extent);
  // CommandAdmitted, false when it raises.
  bool Admits(std::string_view Command) const;
  // A frame decoded, and its command when one was made.
  struct TLoadedFrame {
    String Command;
    TCommParams Params;
    std::unique_ptr<TCommCommand> Created;
    bool Admitted = false;
  };
  // A frame with the loader, and what its loading made (command_loader.h).
  struct TFrameLoad;
  // Decodes the frame at the front of the buffer and, when its name is admitted, makes its
  // command, under one frame budget for both. Answers as the decoding does (Frame's
  // Admitted and Created set only for a whole frame), and -1 as well for a frame whose
  // blocks exceed the budget.
  int64_t LoadFrame(TLoadedFrame& Frame);
  // Cuts the frame at the front of the buffer and asks whether its name is admitted
  // (cutName_, cutWhole_, cutAdmitted_); answers its size when it is whole and FrameRefused
  // has refused it, 0 otherwise.
  int64_t RefusedUnread();
  // The whole frame at the front of the buffer, cut by RefusedUnread, is for the loader:
  // hands it over and answers true.
  bool LoadApart();
  // The loader's result, on the socket's thread: the frame is dispatched in a turn.
  void LoadDone(std::shared_ptr<TFrameLoad> Load);
  // The frame at the front of the buffer, once loaded: counts it in the turn, dispatches
  // it and drops its bytes.
  void DispatchFrame(int64_t Size, TLoadedFrame& Frame);
  // Hands the command (nullptr for a name no class is registered for) to the handlers.
  void Dispatch(const String& Command, TCommParams& Params, TCommCommand* Created);
  // Answers false: nothing more is cut.
  bool Malformed();
  // One frame's bytes: into the calling thread's batch, the open batch, or to the socket.
  bool SendFrameBytes(const uint8_t* Data, size_t Len);
  // With sendLock_ held: into the open batch, or to the socket.
  bool SendFrameBytesLocked(const uint8_t* Data, size_t Len);
  void OpenBatch();
  // Sends what the batch holds and closes it, unless Drop.
  void CloseBatch(bool Drop);
  // With sendLock_ held: the batch as one send.
  void FlushBatchLocked();
  // Frees the connection now, or after the dispatch in progress when there is one.
  static void Free(std::unique_ptr<TConnection> Connection);

  DataSocket* const clientSocket_;
  // Shared with a load under way, which may report lines after the connection is gone.
  std::shared_ptr<TLineThrottle> lineThrottle_ = std::make_shared<TLineThrottle>();
  // The socket's owner: the connection is made there, as it binds the socket's events.
  const std::thread::id socketThread_ = std::this_thread::get_id();
  std::unique_ptr<TBuffer> receiveBuffer_ = std::make_unique<TBuffer>();
  // The frame being dispatched: its size, and whether a handler took its buffer.
  size_t dispatchedFrameSize_ = 0;
  bool frameBufferTaken_ = false;
  // The size of the last frame of kReceiveBlockSize or more (0: none yet).
  size_t lastLargeFrameSize_ = 0;
  bool malformed_ = false;
  // The frame at the front of the buffer has begun, under the maximum frameLimit_.
  bool frameStarted_ = false;
  size_t frameLimit_ = 0;
  // It was admitted at its head, and the memory it claimed for its room (if it did).
  bool frameAdmitted_ = false;
  TMemoryClaim frameClaim_;
  // The bytes of a refused frame still to come and be dropped.
  size_t refusedLeft_ = 0;
  int dispatchDepth_ = 0;
  bool released_ = false;  // freed by the manager during a dispatch
  // The turn under way: frames cut, and when it began (ticks).
  int turnFrames_ = 0;
  uint32_t turnStart_ = 0;
  bool backlog_ = false;         // frames wait for the next turn
  bool turnPosted_ = false;      // and it is posted
  bool receivePaused_ = false;   // the socket is paused for them
  bool peerBehind_ = false;      // and they wait for the peer to read what it was sent
  // The connection's worker on the command loader, made at its first frame loaded apart
  // (and again after the loader was freed and made anew).
  std::unique_ptr<TWorkerExecuteThread> loader_;
  bool loading_ = false;                 // it holds the receive buffer and its frame
  std::shared_ptr<TFrameLoad> loaded_;   // its result, to be dispatched
  String cutName_;                       // the name of the frame last cut, reused
  bool cutWhole_ = false;                // and it is whole,
  bool cutAdmitted_ = false;             // and admitted
  // Guards the socket's handlers against a connection that is gone.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  // Recursive: the socket's send may fire a send event whose handler sends again.
  std::recursive_mutex sendLock_;  // guards the two below
  bool batching_ = false;
  TBytes batch_;
  // Every write to the socket holds it, taken under sendLock_, so writes keep the order of
  // the send lock. A thread's batch written off the socket's thread lets go of sendLock_
  // once it holds this one (the socket fires no handler on such a write); all other writes
  // keep both. Recursive for the same reason as sendLock_.
  std::recursive_mutex writeOrder_;
};

}  // namespace ostravix
