/*
 * Wraps an in-memory TLS client session around a socket the caller owns. Create builds the context
 * and the session. Handshake drives them itself, moving ciphertext between the session and the
 * socket. After that, Encrypt, Decrypt, HasOutput and TakeOutput only turn bytes into bytes under
 * lock_, leaving all socket traffic to the caller. SpeechOf checks the first bytes the server
 * sends, so a handshake against a port that does not speak TLS says so plainly.
 */
#include "tools/peer/peer_tls.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <stdexcept>

#include "core/protocol/command_frame.h"
#include "tools/peer/peer_connection.h"

namespace ostravix::peer {

TPortSpeech SpeechOf(const uint8_t* Data, size_t Size) {
  if (Size == 0) return TPortSpeech::Nothing;
  // A record starts with its content type (change cipher spec, alert, handshake or
  // application data: 20 to 23) and the major version 3 of every SSL and TLS.
  constexpr uint8_t kFirstRecordType = 20, kLastRecordType = 23, kRecordMajorVersion = 3;
  // With one byte only the type is checked, so a single byte from 20 to 23 already counts as TLS.
  if (Data[0] >= kFirstRecordType && Data[0] <= kLastRecordType && (Size < 2 || Data[1] == kRecordMajorVersion)) {
    return TPortSpeech::Tls;
  }
  // Compares only as many bytes as arrived, so a short prefix of the frame magic already counts as
  // Plain.
  const size_t known = std::min(Size, sizeof kCommandFrameMagic);
  return std::equal(Data, Data + known, kCommandFrameMagic) ? TPortSpeech::Plain : TPortSpeech::Other;
}

std::unique_ptr<TPeerTls> TPeerTls::Create(const TPeerTlsOptions& Options, const std::string& Host,
                                           std::string& Error) {
  std::unique_ptr<TPeerTls> tls(new TPeerTls);
  try {
    tls->context_ = std::make_unique<TlsContext>();
    // Insecure skips the CA file, and AcceptAnyPeer below also drops verification; a CA file that
    // cannot be used ends Create with nullptr.
    if (!Options.Insecure && !tls->context_->UseCAFile(Options.CAFile)) {
      Error = tls->context_->Error();
      return nullptr;
    }
    // An exception from building either object becomes Error in the catch below.
    tls->session_ = std::make_unique<TlsSession>(*tls->context_, false, Host);
  } catch (const std::exception& e) {
    Error = e.what();
    return nullptr;
  }
  if (Options.Insecure) tls->session_->AcceptAnyPeer();
  return tls;
}

bool TPeerTls::Handshake(int Fd, int64_t TimeoutMs, std::string& Error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  std::vector<uint8_t> cipher;
  uint8_t block[16384];
  bool heardNothing = true;
  while (true) {
    // Each round steps the handshake, sends whatever ciphertext it made, then waits for the
    // server's next bytes and feeds them in.
    const TlsSession::Status status = session_->Handshake();
    // A failure's alert goes out too, so the server learns why.
    cipher.clear();
    session_->TakeCipher(cipher);
    // Sent before the status is checked, so a failing handshake still delivers its alert.
    if (!SendWhole(Fd, cipher.data(), cipher.size())) {
      Error = "the connection closed during the TLS handshake";
      return false;
    }
    if (status == TlsSession::tsEstablished) return true;
    if (status != TlsSession::tsHandshaking) {
      Error = "the TLS handshake failed: " + session_->Error();
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{Fd, POLLIN, 0};
    // Each round's wait shrinks toward the one deadline; poll returning 0 is the timeout, while a
    // poll error falls through to recv.
    if (left.count() <= 0 || poll(&p, 1, int(std::min<int64_t>(left.count(), INT_MAX))) == 0) {
      Error = "no TLS handshake within the answer timeout";
      return false;
    }
    const ssize_t n = recv(Fd, block, sizeof block, 0);
    // An interrupted recv restarts the round, which steps the handshake and sends once more before
    // waiting again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Error = std::string("the server closed the connection during the TLS handshake (is the port a TLS port? ") +
              kWhichPortIsWhich + ")";
      return false;
    }
    // A plain port greets every client at once: told as that, not as the library's
    // "wrong version number".
    if (heardNothing && SpeechOf(block, size_t(n)) != TPortSpeech::Tls) {
      // Only the first bytes received are judged; every later read goes straight to the session.
      Error = std::string(SpeechOf(block, size_t(n)) == TPortSpeech::Plain
                              ? "the server answered in the clear with the analytics protocol, not with TLS: this is "
                                "a plain port; leave out --tls, or connect to the TLS port ("
                              : "what the server sent is not TLS (") +
              kWhichPortIsWhich + ")";
      return false;
    }
    heardNothing = false;
    session_->PutCipher(block, size_t(n));
  }
}

bool TPeerTls::Encrypt(const uint8_t* Plain, size_t Size, std::vector<uint8_t>& Cipher) {
  std::lock_guard lock(lock_);
  // Loops because one Write may take fewer bytes than asked; each chunk is capped at INT_MAX to
  // fit the int length.
  for (size_t done = 0; done < Size;) {
    // Writes into memory never wait: a write that takes nothing means the session failed.
    const int n = session_->Write(Plain + done, int(std::min<size_t>(Size - done, INT_MAX)));
    if (n <= 0) return false;
    done += size_t(n);
  }
  session_->TakeCipher(Cipher);
  return true;
}

bool TPeerTls::Decrypt(const uint8_t* Cipher, size_t Size, TBytes& Plain) {
  constexpr size_t kStep = 16384;
  std::lock_guard lock(lock_);
  session_->PutCipher(Cipher, Size);
  int n = 0;
  do {
    const size_t at = Plain.size();
    // Grows Plain by one block, reads into it and trims back to what was read, so Plain keeps no
    // slack; the loop stops when Read gives 0 or less.
    Plain.resize(at + kStep);
    n = session_->Read(Plain.data() + at, int(kStep));
    Plain.resize(at + size_t(std::max(n, 0)));
  } while (n > 0);
  // Success means the session is still established after the reads; a close from the server or a
  // failure shows up here.
  return session_->GetStatus() == TlsSession::tsEstablished;
}

bool TPeerTls::HasOutput() {
  std::lock_guard lock(lock_);
  return session_->HasCipher();
}

void TPeerTls::TakeOutput(std::vector<uint8_t>& Cipher) {
  std::lock_guard lock(lock_);
  session_->TakeCipher(Cipher);
}

}  // namespace ostravix::peer
