// TlsContext: an OpenSSL context with the settings the socket layer uses (protocol range,
// cipher list, groups, certificate chain, private key, CA certificates). TlsSession: one
// connection's TLS state over a pair of memory BIOs, so that all TLS work happens on the
// socket's owner thread while the socket itself moves the ciphertext.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ostravix {

class TlsContext {
public:
  TlsContext();
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  SSL_CTX* Handle() const { return ctx_; }

  // Each returns false and leaves the reason in Error() when OpenSSL refuses.
  bool SetCipherList(const std::string& list);
  bool SetGroups(const std::string& groups);
  // OpenSSL protocol numbers (TLS1_2_VERSION, ...); 0 means the library's own limit.
  bool SetProtocolRange(int minVersion, int maxVersion);
  int MinVersion() const;
  int MaxVersion() const;
  // PEM files.
  bool UseCertificateChainFile(const std::string& path);
  bool UsePrivateKeyFile(const std::string& path);
  // Trusted CAs for verifying peers; an empty path takes the system's store.
  bool UseCAFile(const std::string& path);

  const std::string& Error() const { return error_; }

private:
  bool Fail(const std::string& what);

  SSL_CTX* ctx_;
  std::string error_;
};

class TlsSession {
public:
  enum Status { tsHandshaking, tsEstablished, tsClosed, tsFailed };

  // A server session answers handshakes; a client session verifies the peer's certificate
  // chain and, when verifyHost is not empty, that the certificate names that host.
  TlsSession(const TlsContext& context, bool server, const std::string& verifyHost);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // A client told not to check its peer (an insecure mode the user asked for by name): the
  // handshake completes whatever certificate the peer shows, for whatever name.
  void AcceptAnyPeer();

  // Ciphertext that arrived from the network.
  void PutCipher(const void* data, size_t len);
  // Appends the ciphertext the session has produced to out.
  void TakeCipher(std::vector<uint8_t>& out);
  bool HasCipher() const;

  // Advances the handshake as far as the ciphertext received allows.
  Status Handshake();
  Status GetStatus() const { return status_; }
  // Plaintext: > 0 bytes read; 0 the peer closed the TLS session; -1 nothing now (or the
  // session failed: see GetStatus).
  int Read(void* buffer, int len);
  // Whether ciphertext or decrypted bytes wait inside the session.
  bool HasPendingInput() const;
  // Encrypts up to len bytes; returns the bytes taken (0 when none could be), -1 on failure.
  int Write(const void* data, int len);
  // Queues the close notification.
  void Shutdown();

  const std::string& Error() const { return error_; }

private:
  Status Failed(int sslError);
  void SetPeerName(const std::string& name);

  SSL* ssl_;
  BIO* network_;  // ciphertext in (written by us, read by OpenSSL) ...
  BIO* output_;   // ... and out (written by OpenSSL, read by us)
  Status status_ = tsHandshaking;
  std::string error_;
};

// OpenSSL's pending error queue as text (emptied), for messages.
std::string TakeOpenSslErrors();

}  // namespace ostravix
