// TLS for one peer connection over its blocking socket: the platform's TLS session over
// memory BIOs behind a lock of its own, so that the reader thread decrypts while a sender
// encrypts, each holding the lock only for the work in memory, never across a socket call.
//
// Ciphertext leaves in the order it was made as long as every TakeOutput and the send of
// what it took happen under the connection's one send lock (TPeerConnection does so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "platform/tls_context.h"
#include "tools/peer/peer_options.h"

namespace ostravix::peer {

// What the first bytes a server sent say about its port: a TLS record, a command frame of
// the analytics protocol in the clear, or nothing yet.
enum class TPortSpeech { Nothing, Tls, Plain, Other };
TPortSpeech SpeechOf(const uint8_t* Data, size_t Size);

// Which port is which, for the hints of a client on the wrong one.
inline constexpr char kWhichPortIsWhich[] =
    "the plain port is the server's TCP.Port (8610 by default), the TLS port its TCP.SSL.Port (8410 by default, open "
    "once TLS is switched on)";

class TPeerTls {
public:
  // A client session for Host: verifying the server's certificate against Options.CAFile
  // (or the system's trust store) and that it names Host, unless Options.Insecure. nullptr
  // with Error when the CA file cannot be used.
  static std::unique_ptr<TPeerTls> Create(const TPeerTlsOptions& Options, const std::string& Host, std::string& Error);

  // Runs the handshake on the connected socket Fd, before any other call, waiting at most
  // TimeoutMs for the server; false with Error (the verification's reason when that
  // failed).
  bool Handshake(int Fd, int64_t TimeoutMs, std::string& Error);

  // Encrypts Size bytes of Plain and appends them, with any ciphertext made before, to
  // Cipher. False once the session has failed.
  bool Encrypt(const uint8_t* Plain, size_t Size, std::vector<uint8_t>& Cipher);
  // Takes Size bytes of ciphertext and appends what they decrypt to to Plain. False when
  // the server ended the session or it failed.
  bool Decrypt(const uint8_t* Cipher, size_t Size, TBytes& Plain);
  // Whether the session has ciphertext of its own to send (an answer to what it read).
  bool HasOutput();
  void TakeOutput(std::vector<uint8_t>& Cipher);

private:
  TPeerTls() = default;

  std::mutex lock_;
  std::unique_ptr<TlsContext> context_;
  std::unique_ptr<TlsSession> session_;
};

}  // namespace ostravix::peer
