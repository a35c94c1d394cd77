/*
 * Wraps one raw socket at a time: each Connect or ListenRaw releases the old raw socket, makes a
 * new one directly or from a threaded pool, copies this object's settings into it and routes its
 * events to this object's handlers. With a pool, connect, listen, close and destroy requests go
 * through the pool. A pool owned by shared pointers is held only weakly, and access goes through
 * LiveRaw, so a pool that has gone takes its raw socket out of reach. TTCPSocket drains reads into
 * a buffer, and TUDPSocket sizes its buffers once it is listening or connected.
 */
#include "core/net/base_socket.h"

#include "core/net/ssl_settings.h"

namespace ostravix {

TBaseSocket::TBaseSocket(TSocketPoolObject* SocketPool) {
  if (SocketPool) {
    pool_ = dynamic_cast<TThreadedSocketPool*>(SocketPool);
    if (!pool_) throw EInvalidSocketPoolClass();
    // weak_from_this is empty for a pool that no shared pointer owns, so poolShared_ is set only
    // for a shared-owned pool; pool_ is kept for both kinds.
    poolRef_ = pool_->weak_from_this();
    poolShared_ = !poolRef_.expired();
  }
}

std::shared_ptr<TThreadedSocketPool> TBaseSocket::SocketPool() const {
  if (!pool_) return nullptr;
  if (poolShared_) return poolRef_.lock();
  // A pool of the caller's own keeps its owner's promise to outlive this object.
  return std::shared_ptr<TThreadedSocketPool>(std::shared_ptr<TThreadedSocketPool>(), pool_);
}

void TBaseSocket::SetNoReceiveLoop(bool Value) {
  noReceiveLoop_ = Value;
  // The flag is stored as well, so every later raw socket gets it from PrepareRawSocket.
  if (TRawSocket* raw = LiveRaw()) raw->NoReceiveLoop = Value;
}

void TBaseSocket::SetRcvBufSize(int Bytes) {
  if (TRawSocket* raw = LiveRaw()) raw->SetRcvBufSize(Bytes);
}

void TBaseSocket::SetSndBufSize(int Bytes) {
  if (TRawSocket* raw = LiveRaw()) raw->SetSndBufSize(Bytes);
}

void TBaseSocket::SetSslEnable(bool Value) {
  sslEnable_ = Value;
  // The context is made once and kept when TLS is switched off, so enabling TLS again reuses it.
  if (Value && !sslContext_) sslContext_ = TSSLContextFactory::CreateSSLContext();
  if (LiveRaw()) ApplySsl();
}

// nullptr turns TLS off; raw_ must be set, which both callers check first.
void TBaseSocket::ApplySsl() { raw_->SetTls(sslEnable_ ? sslContext_ : nullptr, false, Addr); }

void TBaseSocket::ListenRaw() {
  PrepareRawSocket();
  if (!raw_) return;
  if (pool_) {
    if (auto pool = SocketPool()) pool->ListenSocket(raw_, false);
  } else {
    raw_->Listen();
  }
}

void TBaseSocket::Connect() {
  // Cleared so that a reconnect after Close no longer reports closing.
  closing_ = false;
  PrepareRawSocket();
  if (!raw_) return;
  if (pool_) {
    if (auto pool = SocketPool()) pool->ConnectSocket(raw_);
  } else {
    raw_->Connect();
  }
}

void TBaseSocket::Close() {
  // Without a live raw socket, closing_ is left unchanged.
  if (!LiveRaw()) return;
  closing_ = true;
  if (pool_) {
    if (auto pool = SocketPool()) pool->DisconnectSocket(raw_, false);
  } else {
    raw_->Close();
  }
}

int TBaseSocket::Receive(void* Buffer, int Len) {
  TRawSocket* raw = LiveRaw();
  return raw ? raw->Receive(Buffer, Len) : 0;
}

int TBaseSocket::Send(const void* Data, int Len) {
  TRawSocket* raw = LiveRaw();
  return raw ? raw->Send(Data, Len) : -1;
}

int TBaseSocket::SendStr(const String& Data) {
  TRawSocket* raw = LiveRaw();
  return raw ? raw->SendStr(Data) : -1;
}

TSocketState TBaseSocket::State() const {
  TRawSocket* raw = LiveRaw();
  return raw ? raw->State() : ssClosed;
}

void TBaseSocket::StateChanged(TSocketState OldState, TSocketState NewState) {
  if (OnChangeState) OnChangeState(this, OldState, NewState);
}

void TBaseSocket::PrepareRawSocket() {
  ReleaseRawSocket();
  if (pool_) {
    auto pool = SocketPool();
    raw_ = pool ? pool->GetSocket() : nullptr;
  } else {
    raw_ = new TRawSocket();
  }
  if (!raw_) return;
  // Slices out only the settings part of this object; the raw socket applies Pending on its next
  // connect or listen.
  raw_->Pending = static_cast<const TRawSocketSettings&>(*this);
  raw_->ResolveByThread = ResolveByThread;
  HookEvents(*raw_);
  raw_->NoReceiveLoop = noReceiveLoop_;
  ApplySsl();
}

void TBaseSocket::HookEvents(TRawSocket& raw) {
  // The handlers capture this, so the direct path unhooks them before deleting the raw socket.
  // Each handler is looked up when its event fires, so a handler set later still takes effect.
  raw.OnSessionConnected = [this](AsyncSocket*, uint16_t e) {
    if (OnSessionConnected) OnSessionConnected(this, e);
  };
  raw.OnSessionClosed = [this](AsyncSocket*, uint16_t e) {
    if (OnSessionClosed) OnSessionClosed(this, e);
  };
  raw.OnChangeState = [this](AsyncSocket*, TSocketState o, TSocketState n) { StateChanged(o, n); };
  raw.OnDataAvailable = [this](DataSocket*, uint16_t e) {
    if (OnDataAvailable) OnDataAvailable(this, e);
  };
  raw.OnError = [this](DataSocket*) {
    if (OnError) OnError(this);
  };
  raw.OnBgException = [this](DataSocket*, const std::exception& e, bool& canClose) {
    // Defaults to false, so without an OnBgException handler the socket stays open.
    canClose = false;
    if (OnBgException) OnBgException(this, e, canClose);
  };
}

void TBaseSocket::ReleaseRawSocket() {
  if (!raw_) return;
  if (pool_) {
    // The events belong to the worker thread, so they are not unhooked from here: they end
    // with the socket, which the pool frees on the worker before DestroySocket returns. A
    // pool that has gone took the socket with it.
    if (auto pool = SocketPool()) pool->DestroySocket(raw_);
    raw_ = nullptr;
    return;
  }
  // Unhooked first so that nothing the raw socket fires while being destroyed reaches this object.
  raw_->OnSessionConnected = nullptr;
  raw_->OnSessionClosed = nullptr;
  raw_->OnChangeState = nullptr;
  raw_->OnDataAvailable = nullptr;
  raw_->OnError = nullptr;
  raw_->OnBgException = nullptr;
  delete raw_;
  raw_ = nullptr;
}

TBaseSocket::~TBaseSocket() { ReleaseRawSocket(); }

int TTCPSocket::Receive(TBuffer* Buffer) {
  int total = 0;
  for (;;) {
    // Straight into the buffer's free space; without a buffer the bytes are dropped.
    const auto read = [this](uint8_t* Data, int Len) { return TBaseSocket::Receive(Data, Len); };
    // With Buffer, each read goes through AppendRead with the block size; without one, it goes
    // into block_ and is discarded.
    const int n = Buffer ? Buffer->AppendRead(kReceiveBlockSize, read) : read(block_, kReceiveBlockSize);
    // Zero or a negative result ends the loop, and the total of the earlier reads is returned
    // either way.
    if (n <= 0) return total;
    total += n;
  }
}

TUDPSocket::TUDPSocket(TSocketPoolObject* SocketPool) : TBaseSocket(SocketPool) { Proto = "udp"; }

int TUDPSocket::ReceiveFrom(void* Buffer, int Len, SocketAddress& From) {
  return RawSocket() ? RawSocket()->ReceiveFrom(Buffer, Len, From) : 0;
}

int TUDPSocket::SendTo(const SocketAddress& To, const void* Data, int Len) {
  return RawSocket() ? RawSocket()->SendTo(To, Data, Len) : -1;
}

void TUDPSocket::StateChanged(TSocketState OldState, TSocketState NewState) {
  // RawSocket is nullptr once a shared pool has gone, so no sizes are set then.
  if ((NewState == ssListening || NewState == ssConnected) && RawSocket()) {
    RawSocket()->SetRcvBufSize(kReceiveBufferSize);
    RawSocket()->SetSndBufSize(kSendBufferSize);
  }
  TBaseSocket::StateChanged(OldState, NewState);
}

}  // namespace ostravix
