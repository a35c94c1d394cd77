#include "core/protocol/protocol_connection.h"

#include <algorithm>
#include <thread>

#include "core/protocol/command_loader.h"
#include "core/protocol/command_mapping.h"
#include "platform/message_loop.h"
#include "platform/tick_clock.h"

namespace ostravix {

using TConnection = TCustomQuorvaneProtocolServerClientConnection;

TConnection::TCustomQuorvaneProtocolServerClientConnection(DataSocket* ClientSocket)
    : clientSocket_(ClientSocket ? ClientSocket : throw EClientSocketNotProvided()) {
  std::weak_ptr<char> alive = alive_;
  clientSocket_->OnDataAvailable = [this, alive](DataSocket*, uint16_t e) {
    if (!alive.expired()) DataAvailable(e);
  };
  clientSocket_->OnSendData = [this, alive](DataSocket*, int n) {
    if (!alive.expired()) DataSending(n);
  };
  clientSocket_->OnDataSent = [this, alive](DataSocket*, uint16_t e) {
    if (!alive.expired()) DataSent(e);
  };
  clientSocket_->OnError = [](DataSocket*) {};
  clientSocket_->OnBgException = [](DataSocket*, const std::exception&, bool& CanClose) { CanClose = false; };
}

// The socket's handlers stay bound but see the token expire; the socket itself may be gone.
// A load under way owns all it uses and ends on its own; its result finds the token expired.
TConnection::~TCustomQuorvaneProtocolServerClientConnection() { ReleaseCommandLoaderWorker(std::move(loader_)); }

bool TConnection::SendCommand(std::string_view Command, const TCommParams* Params) {
  if (!IsConnected()) return false;
  // Encoded outside any lock: a worker's frame costs the others only its enqueue.
  const TBytes frame = EncodeCommandFrame(Command, Params);
  return SendFrameBytes(frame.data(), frame.size());
}

bool TConnection::SendCommCommand(TCommCommand& Command) {
  return SendCommand(Command.CommandName(), &Command.GetParams());
}

bool TConnection::SendCommCommand(const TCommCommandClass& Command) {
  return SendCommand(Command.CommandName(), nullptr);
}

bool TConnection::SendData(const void* Data, int Len) {
  if (!IsConnected() || Len <= 0) return false;
  return SendFrameBytes(static_cast<const uint8_t*>(Data), size_t(Len));
}

namespace {

// The calling thread's batch: the connection it holds sends for, how deep its pairs nest,
// and the frames held.
struct TThreadBatch {
  const TConnection* Owner = nullptr;
  int Depth = 0;
  TBytes Bytes;
};

thread_local TThreadBatch tThreadBatch;

}  // namespace

void TConnection::BeginThreadBatch() {
  TThreadBatch& t = tThreadBatch;
  if (t.Owner == nullptr) t.Owner = this;
  if (t.Owner == this) ++t.Depth;
}

void TConnection::EndThreadBatch() {
  TThreadBatch& t = tThreadBatch;
  if (t.Owner != this || --t.Depth > 0) return;
  t.Owner = nullptr;
  if (t.Bytes.empty()) return;
  TBytes held = std::move(t.Bytes);
  {
    std::unique_lock lock(sendLock_);
    if (batching_ || std::this_thread::get_id() == socketThread_) {
      // On the socket's thread the write may fire the send event, whose handler may send:
      // it finds the send lock held, as around every other write, never the write-order
      // lock alone.
      SendFrameBytesLocked(held.data(), held.size());
    } else {
      // The write keeps its place in the order but not the send lock: a data event that
      // begins meanwhile on the socket's thread opens its batch without waiting for it. No
      // handler runs on this thread's writes.
      std::lock_guard write(writeOrder_);
      lock.unlock();
      clientSocket_->Send(held.data(), static_cast<int>(held.size()));
    }
  }
  held.clear();
  t.Bytes = std::move(held);  // keeps its storage for the thread's next batch
}

bool TConnection::SendFrameBytes(const uint8_t* Data, size_t Len) {
  TThreadBatch& t = tThreadBatch;
  if (t.Owner == this) {
    if (t.Bytes.size() + Len <= kMaxSendBatch) {
      t.Bytes.insert(t.Bytes.end(), Data, Data + Len);
      return true;
    }
    // Too much to hold: what is held goes first, then this frame, both in order. Moved out
    // first: the send may fire an event whose handler sends again.
    const TBytes held = std::move(t.Bytes);
    t.Bytes.clear();
    std::lock_guard lock(sendLock_);
    if (!held.empty()) SendFrameBytesLocked(held.data(), held.size());
    return SendFrameBytesLocked(Data, Len);
  }
  std::lock_guard lock(sendLock_);
  return SendFrameBytesLocked(Data, Len);
}

bool TConnection::SendFrameBytesLocked(const uint8_t* Data, size_t Len) {
  if (batching_) {
    if (batch_.size() + Len <= kMaxSendBatch) {
      batch_.insert(batch_.end(), Data, Data + Len);
      return true;
    }
    // Too much to hold: what is batched goes first, then this frame, both in order.
    FlushBatchLocked();
  }
  std::lock_guard write(writeOrder_);
  return clientSocket_->Send(Data, static_cast<int>(Len)) == static_cast<int>(Len);
}

void TConnection::OpenBatch() {
  std::lock_guard lock(sendLock_);
  batching_ = true;
}

void TConnection::CloseBatch(bool Drop) {
  std::lock_guard lock(sendLock_);
  batching_ = false;
  if (Drop) {
    batch_.clear();
  } else {
    FlushBatchLocked();
  }
}

void TConnection::FlushBatchLocked() {
  if (batch_.empty()) return;
  // Moved out first: the send may fire an event whose handler sends again (behind it).
  TBytes out = std::move(batch_);
  batch_.clear();
  {
    std::lock_guard write(writeOrder_);
    clientSocket_->Send(out.data(), static_cast<int>(out.size()));
  }
  if (batch_.empty()) {
    out.clear();
    batch_ = std::move(out);  // keeps its storage for the next batch
  }
}

void TConnection::Close() { clientSocket_->CloseDelayed(); }

bool TConnection::CommandAdmitted(std::string_view) const { return true; }

bool TConnection::CommandLoadedApart(std::string_view) const { return false; }

bool TConnection::FrameRefused(std::string_view, std::span<const uint8_t>) { return false; }

void TConnection::CommandReceived(const String& Command, TCommParams& Params) {
  if (OnCommand) OnCommand(this, Command, Params);
}

void TConnection::CommCommandReceived(TCommCommand& Command) {
  if (OnCommCommand) OnCommCommand(this, Command);
}

void TConnection::DataSending(int BytesSent) {
  PeerRead();
  if (OnSendData) OnSendData(this, BytesSent);
}

void TConnection::DataSent(uint16_t ErrCode) {
  PeerRead();
  if (OnDataSent) OnDataSent(this, ErrCode);
}

void TConnection::FrameRefusedForMemory(const String&, TCommParams&, size_t) {}

bool TConnection::RoomKeptFor(const String&, TCommParams&, size_t) { return false; }

void TConnection::LargeBufferGivenBack() {}

namespace {

// Decodes the frame at the front of Data and, when Admit says so, makes its command, under
// one frame budget for both; what the command reports while it loads goes through Lines.
template <class TAdmit>
int64_t LoadCommand(const uint8_t* Data, size_t Len, size_t Limit, const TConnection::TFrameBudget& Budget,
                    TLineThrottle* Lines, String& Command, TCommParams& Params,
                    std::unique_ptr<TCommCommand>& Created, bool& Admitted, TAdmit&& Admit) {
  const int64_t n = DecodeCommandFrameBorrowed(Data, Len, Command, Params, Limit);
  if (n <= 0) return n;
  const TLineThrottleScope lines(Lines);
  try {
    Admitted = Admit(Command);
    if (Admitted) Created = CreateCommandFromName(Command, Params);
  } catch (...) {
    // A command that cannot be made concerns its own frame; the next frame goes on.
    Admitted = false;
  }
  return Budget.Exceeded() ? -1 : n;
}

}  // namespace

int64_t TConnection::LoadFrame(TLoadedFrame& Frame) {
  const TFrameBudget budget(*this);
  // A frame decodes only when whole, and then it was cut and judged by RefusedUnread.
  return LoadCommand(receiveBuffer_->Data(), size_t(receiveBuffer_->GetSize()), frameLimit_, budget,
                     lineThrottle_.get(), Frame.Command, Frame.Params, Frame.Created, Frame.Admitted,
                     [this](const String&) { return cutAdmitted_; });
}

// Everything the loader's thread uses, owned here: the connection may go while it loads.
struct TConnection::TFrameLoad {
  std::unique_ptr<TBuffer> Buffer;  // the receive buffer, the frame at its front
  size_t Limit = 0;
  int64_t MaxFrameParams = 0;
  int64_t MaxBlockParams = 0;
  size_t MaxFrameInflate = 0;
  std::shared_ptr<TLineThrottle> Lines;
  // The frame's size once loaded; -1 for a frame that does not decode or exceeds a bound.
  int64_t Size = 0;
  TLoadedFrame Frame;

  void Run() {
    const TFrameBudget budget(MaxFrameParams, MaxBlockParams, MaxFrameInflate);
    const bool admitted = Frame.Admitted;
    Size = LoadCommand(Buffer->Data(), size_t(Buffer->GetSize()), Limit, budget, Lines.get(), Frame.Command,
                       Frame.Params, Frame.Created, Frame.Admitted, [admitted](const String&) { return admitted; });
    // Cut whole on the socket's thread, the frame cannot ask for more.
    if (Size == 0) Size = -1;
  }
};

void TConnection::DataAvailable(uint16_t ErrCode) {
  // After a malformed frame nothing is read: the socket holds back further events until
  // the close, and the bytes go with it. While the loader holds the receive buffer the
  // socket is paused; a socket that cannot pause keeps its bytes until the load is back.
  if (ErrCode != 0 || malformed_ || loading_) return;
  RunTurn(true);
}

void TConnection::RunTurn(bool Read) {
  if (dispatchDepth_++ == 0) {
    OpenBatch();
    turnFrames_ = 0;
    turnStart_ = GetTickCount();
  }
  try {
    // Frames left waiting by the last turn came before anything the socket holds.
    if (backlog_) {
      backlog_ = false;
      ProcessReceivedData();
    }
    if (Read && !backlog_) ReadAvailable();
  } catch (...) {
    EndDataEvent();  // a failed allocation: the batch still goes out
    throw;
  }
  EndDataEvent();
}

void TConnection::EndDataEvent() {
  if (--dispatchDepth_ > 0) return;
  // A released connection's socket is on its way out: nothing more is sent on it.
  CloseBatch(released_);
  if (released_) {
    delete this;
    return;
  }
  if (!malformed_) ScheduleTurn();
}

bool TConnection::TurnSpent() const {
  if (turnFrames_ >= kMaxFramesPerTurn) return true;
  return turnFrames_ > 0 && GetTickCount() - turnStart_ >= kMaxTurnMs;
}

bool TConnection::PeerBehind() {
  if (!peerBehind_) peerBehind_ = clientSocket_->BufferedSendBytes() > MaxUnsentBytes;
  return peerBehind_;
}

void TConnection::PeerRead() {
  if (!peerBehind_ || clientSocket_->BufferedSendBytes() > MaxUnsentBytes / 2) return;
  peerBehind_ = false;
  // Inside a turn of this connection its end schedules the next.
  if (dispatchDepth_ == 0 && !released_ && !malformed_) ScheduleTurn();
}

bool TConnection::FrameWaits() const {
  const size_t have = size_t(receiveBuffer_->GetSize());
  const TCommandFrameExtent frame = CommandFrameExtent(receiveBuffer_->Data(), have);
  // Short of its block length, or of what it needs beyond that, it cannot be whole; what
  // cannot start a frame at all is for the next turn to find.
  return frame.NotAFrame || (frame.Need > 0 && frame.Need <= have);
}

void TConnection::ScheduleTurn() {
  // While frames wait, or one is with the loader, the socket raises no data event: nothing
  // more is read until they are dispatched, so the buffer does not grow and what comes
  // later stays behind them. The loader's result brings the next turn. Frames that wait
  // for the peer to read are not paused for but left unread: a paused socket keeps a
  // hang-up until it resumes, and a peer that has gone never reads, whereas a socket whose
  // data event reads nothing reports the hang-up (dropping what waits) and otherwise
  // raises no further events until it is read.
  const bool pause = (backlog_ && !peerBehind_) || loading_;
  if (pause != receivePaused_) {
    receivePaused_ = pause;
    clientSocket_->SetReceivePaused(pause);
  }
  if (!backlog_ || turnPosted_ || peerBehind_) return;
  // Behind what is queued on the socket's thread: the other connections' events come first.
  std::weak_ptr<char> alive = alive_;
  turnPosted_ = MessageLoop::Current().PostTask([this, alive] {
    if (alive.expired()) return;
    turnPosted_ = false;
    // Inside a dispatch of this connection (a handler running the loop) the turn waits for
    // that dispatch to end, which posts it again.
    if (backlog_ && !malformed_ && dispatchDepth_ == 0) RunTurn(false);
  });
}

void TConnection::ReadAvailable() {
  for (int i = 0; i < kMaxReadsPerEvent && !released_ && !malformed_ && !backlog_ && !loading_; ++i) {
    // A large frame's reads are paid for in fresh pages: the turn's time bounds them too,
    // and the socket raises the next event for the rest.
    if (i > 0 && GetTickCount() - turnStart_ >= kMaxTurnMs) return;
    const int n = receiveBuffer_->AppendRead(NextReadSize(), [this](uint8_t* Data, int Len) {
      return clientSocket_->Receive(Data, Len);
    });
    if (n <= 0) return;
    ProcessReceivedData();
  }
}

int TConnection::NextReadSize() const {
  // Nothing past a refused frame's end: the next frame is kept.
  if (refusedLeft_ > 0) return static_cast<int>(std::min(refusedLeft_, kMaxRead));
  const size_t have = size_t(receiveBuffer_->GetSize());
  const size_t need = frameStarted_ ? CommandFrameExtent(receiveBuffer_->Data(), have).Need : 0;
  // A large frame is read up to one byte past what it needs, so that it ends the buffer but
  // for that byte, and a read that brings less than asked shows the socket drained: the
  // event then ends without the read that would only answer EAGAIN.
  if (need >= size_t(kReceiveBlockSize) && need <= frameLimit_ && need > have) {
    return static_cast<int>(std::min(need - have + 1, kMaxRead));
  }
  // Before a head is in: as much as the last large frame (and the byte), which in a stream
  // of like frames brings the next one whole in one read.
  const size_t guess = std::min(lastLargeFrameSize_ + 1, kMaxRead);
  if (need == 0 && guess > have + kReceiveBlockSize) return static_cast<int>(guess - have);
  return kReceiveBlockSize;
}

void TConnection::ProcessReceivedData() {
  // A frame refused whole at its head leaves what follows it to be cut.
  while (CutFrames() && AdmitAnnouncedFrame()) {
  }
}

bool TConnection::CutFrames() {
  // The block views the receive buffer: a frame's bytes are dropped only after its command
  // has been dispatched, and nothing is appended during the pass.
  TLoadedFrame frame;
  while (!released_ && !malformed_ && !loading_ && receiveBuffer_->GetSize() > 0) {
    if (refusedLeft_ > 0) {
      // Reads stop at its end: what there is belongs to it.
      const size_t dropped = std::min(refusedLeft_, size_t(receiveBuffer_->GetSize()));
      receiveBuffer_->DeleteBuffer(static_cast<int>(dropped));
      refusedLeft_ -= dropped;
      if (refusedLeft_ == 0) frameStarted_ = false;
      continue;
    }
    if (TurnSpent() || PeerBehind()) {
      // A frame that may be whole waits for the connection's next turn; one still coming
      // in is read on.
      backlog_ = FrameWaits();
      if (backlog_) return false;
    }
    if (!frameStarted_) {
      frameLimit_ = std::min(MaxFrameSize, kLargestFrameSize);
      frameStarted_ = true;
    }
    if (const std::shared_ptr<TFrameLoad> load = std::move(loaded_)) {
      if (load->Size < 0) return Malformed();
      DispatchFrame(load->Size, load->Frame);
      continue;
    }
    if (const int64_t refused = RefusedUnread()) {
      TLoadedFrame dropped;
      DispatchFrame(refused, dropped);
      continue;
    }
    if (LoadApart()) return false;
    const int64_t n = LoadFrame(frame);
    if (n == 0) break;
    if (n < 0) return Malformed();
    DispatchFrame(n, frame);
  }
  if (released_ || malformed_ || loading_ || !frameStarted_ || refusedLeft_ > 0) return false;
  // A partial frame never exceeds the maximum; more than that cannot become a frame.
  if (size_t(receiveBuffer_->GetSize()) > frameLimit_) return Malformed();
  return true;
}

void TConnection::DispatchFrame(int64_t Size, TLoadedFrame& Frame) {
  ++turnFrames_;
  dispatchedFrameSize_ = size_t(Size);
  frameBufferTaken_ = false;
  if (Size >= kReceiveBlockSize) lastLargeFrameSize_ = size_t(Size);
  if (Frame.Admitted) Dispatch(Frame.Command, Frame.Params, Frame.Created.get());
  Frame.Created.reset();
  Frame.Params.ClearParams();
  dispatchedFrameSize_ = 0;
  // A taken buffer left an empty one in its place.
  if (!frameBufferTaken_) receiveBuffer_->DeleteBuffer(static_cast<int>(Size));
  frameStarted_ = false;
  frameAdmitted_ = false;
  frameClaim_.End();
  // A connection released meanwhile is its owner's no more: the owner is not told.
  if (!released_ && receiveBuffer_->ShrinkAbove(kMaxKeptFrameBuffer)) LargeBufferGivenBack();
}

bool TConnection::AdmitAnnouncedFrame() {
  const size_t have = size_t(receiveBuffer_->GetSize());
  const TCommandFrameExtent frame = CommandFrameExtent(receiveBuffer_->Data(), have);
  // It would be no frame once whole: no need to wait for all of it.
  if (frame.NotAFrame || frame.Need > frameLimit_) return Malformed();
  if (frame.Need <= have) return false;
  // Judged by what it needs in the buffer, its length field or its block, whichever is
  // more. Room the buffer holds already is no new memory: such a frame is cut and judged
  // whole.
  if (frame.Need > kSmallFrameSize && !frameAdmitted_ && frame.Need > size_t(receiveBuffer_->GetPhysicalSize())) {
    if (have < std::min(frame.Size, kRefusalLeadBytes)) return false;  // judged once its lead is in
    TLargeFrame large;
    ReadCommandFrameLead(receiveBuffer_->Data(), std::min(have, kRefusalLeadBytes), large.Command, large.Leading);
    if (!AdmitLargeFrame(large, frame.Need)) return RefuseFrame(large, frame);
    frameAdmitted_ = true;
  }
  // Room for the read that brings the frame's last bytes with the next frame's first.
  receiveBuffer_->Reserve(static_cast<int>(frame.Need + kReceiveBlockSize));
  return false;
}

bool TConnection::AdmitLargeFrame(TLargeFrame& Frame, size_t Size) {
  Frame.Served = Admits(Frame.Command);
  if (!Frame.Served) return false;
  // Nor is room the owner keeps apart.
  try {
    if (RoomKeptFor(Frame.Command, Frame.Leading, Size)) return true;
  } catch (...) {
    // Judged by the budget, as any frame.
  }
  frameClaim_ = TMemoryClaim(MemoryBudget, int64_t(Size));
  return frameClaim_.Admitted();
}

bool TConnection::Admits(std::string_view Command) const {
  try {
    return CommandAdmitted(Command);
  } catch (...) {
    return false;
  }
}

bool TConnection::RefuseFrame(TLargeFrame& Frame, const TCommandFrameExtent& Extent) {
  ++turnFrames_;
  // Its own bytes go, whatever its length field says: those after them are the next frame's.
  const size_t dropped = std::min(Extent.Size, size_t(receiveBuffer_->GetSize()));
  receiveBuffer_->DeleteBuffer(static_cast<int>(dropped));
  refusedLeft_ = Extent.Size - dropped;
  if (refusedLeft_ == 0) frameStarted_ = false;
  // A frame the connection is not served is dropped unanswered, as when it is kept.
  if (Frame.Served) {
    const TLineThrottleScope lines(lineThrottle_.get());
    try {
      FrameRefusedForMemory(Frame.Command, Frame.Leading, Extent.Need);
    } catch (...) {
      // As a handler's: it concerns its own frame.
    }
  }
  return refusedLeft_ == 0 && receiveBuffer_->GetSize() > 0;
}

bool TConnection::SwapFrameBuffer(std::unique_ptr<TBuffer>& Buffer) {
  const size_t size = size_t(receiveBuffer_->GetSize());
  // The bytes behind the frame move to the new buffer: worth it only while they are few.
  if (frameBufferTaken_ || dispatchedFrameSize_ == 0 || size - dispatchedFrameSize_ > kMaxMovedTail) return false;
  if (!Buffer) Buffer = std::make_unique<TBuffer>();
  Buffer->ClearBuffer(false);
  Buffer->AppendBuffer(receiveBuffer_->Data() + dispatchedFrameSize_, static_cast<int>(size - dispatchedFrameSize_));
  receiveBuffer_->SetSize(static_cast<int>(dispatchedFrameSize_));  // cut behind the frame: nothing moves
  std::swap(Buffer, receiveBuffer_);
  frameBufferTaken_ = true;
  return true;
}

int64_t TConnection::RefusedUnread() {
  const int64_t n = CutCommandFrame(receiveBuffer_->Data(), size_t(receiveBuffer_->GetSize()), cutName_, frameLimit_);
  cutWhole_ = n > 0;
  cutAdmitted_ = false;
  if (!cutWhole_) return 0;  // decoded in place, as ever
  const TLineThrottleScope lines(lineThrottle_.get());
  cutAdmitted_ = Admits(cutName_);
  if (!cutAdmitted_) return 0;  // dropped as it loads
  try {
    return FrameRefused(cutName_, CommandFrameBlock(receiveBuffer_->Data())) ? n : 0;
  } catch (...) {
    // It may have answered for the frame before it raised: dropped, so answered once at most.
    return n;
  }
}

bool TConnection::LoadApart() {
  // Only the outermost dispatch gives the buffer away: a nested one (a handler running the
  // loop) would take it from under its caller.
  if (dispatchDepth_ != 1 || !cutWhole_) return false;
  const bool admitted = cutAdmitted_;
  try {
    if (!CommandLoadedApart(cutName_)) return false;
  } catch (...) {
    return false;
  }
  // A worker that outlived its loader would never run: a loader made anew gives a new one.
  if (loader_ && loader_->SchedulerGone()) ReleaseCommandLoaderWorker(std::move(loader_));
  if (!loader_) loader_ = NewCommandLoaderWorker(LoaderGroup);
  if (!loader_) return false;
  auto load = std::make_shared<TFrameLoad>();
  load->Limit = frameLimit_;
  load->MaxFrameParams = MaxFrameParams;
  load->MaxBlockParams = MaxBlockParams;
  load->MaxFrameInflate = MaxFrameInflate;
  load->Lines = lineThrottle_;
  load->Frame.Admitted = admitted;
  TExecuteProc run = [this, alive = std::weak_ptr<char>(alive_), loop = MessageLoop::CurrentShared(),
                      load]() mutable {
    load->Run();
    // Alive is judged on the socket's thread, where the connection is freed.
    loop->PostTask([this, alive, load = std::move(load)]() mutable {
      if (!alive.expired()) LoadDone(std::move(load));
    });
  };
  // Nothing is read meanwhile (the socket is paused), so the stand-in stays empty.
  load->Buffer = std::exchange(receiveBuffer_, std::make_unique<TBuffer>());
  loading_ = true;
  try {
    loader_->ThreadExecute(std::move(run));
  } catch (...) {
    // Not queued: the frame is still the connection's.
    receiveBuffer_ = std::move(load->Buffer);
    loading_ = false;
    throw;
  }
  return true;
}

void TConnection::LoadDone(std::shared_ptr<TFrameLoad> Load) {
  loading_ = false;
  receiveBuffer_ = std::move(Load->Buffer);
  loaded_ = std::move(Load);
  backlog_ = true;
  // Inside a dispatch of this connection the turn waits for its end, which posts it.
  if (dispatchDepth_ == 0) RunTurn(false);
}

TConnection::TFrameBudget::TFrameBudget(const TConnection& Settings)
    : TFrameBudget(Settings.MaxFrameParams, Settings.MaxBlockParams, Settings.MaxFrameInflate) {}

TConnection::TFrameBudget::TFrameBudget(int64_t MaxFrameParams, int64_t MaxBlockParams, size_t MaxFrameInflate)
    : params_(MaxFrameParams, MaxBlockParams), inflate_(MaxFrameInflate) {}

bool TConnection::TFrameBudget::Exceeded() const { return params_.Exceeded() || inflate_.Exceeded(); }

void TConnection::Dispatch(const String& Command, TCommParams& Params, TCommCommand* Created) {
  const TLineThrottleScope lines(lineThrottle_.get());
  try {
    if (Created) {
      CommCommandReceived(*Created);
    } else {
      CommandReceived(Command, Params);
    }
  } catch (...) {
    // A handler's failure concerns its own command; the next frame goes on.
  }
}

bool TConnection::Malformed() {
  malformed_ = true;
  frameClaim_.End();
  refusedLeft_ = 0;
  receiveBuffer_->ClearBuffer(true);
  clientSocket_->CloseDelayed();
  return false;
}

void TConnection::Free(std::unique_ptr<TConnection> Connection) {
  if (!Connection) return;
  if (Connection->dispatchDepth_ > 0) {
    // DataAvailable deletes it once the dispatch on the stack returns. Its claim goes now,
    // while its owner, and the budget the owner keeps for it, are surely still there.
    Connection->released_ = true;
    Connection->frameClaim_.End();
    Connection.release();
  }
}

}  // namespace ostravix
