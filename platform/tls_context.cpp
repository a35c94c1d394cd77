/*
 * Wraps an OpenSSL context and the per-connection sessions built from it. Context setters report a
 * refusal through Fail, which stores the reason in Error(). A session sits between two memory
 * BIOs: the caller feeds received ciphertext through PutCipher, drives Handshake, then calls Read
 * and Write, and drains the produced ciphertext with TakeCipher. Status moves from handshaking to
 * established, then to closed or failed. Handshake, Read, Write and Shutdown clear OpenSSL's error
 * queue first, so a later failure message holds only that call's errors.
 */
#include "platform/tls_context.h"

#include <openssl/err.h>

#include <stdexcept>

namespace ostravix {

// Pops every queued error and joins them with "; ", so two errors give "A; B" and the queue is
// left empty. With nothing queued it returns a fixed text, so a message never ends on an empty
// reason.
std::string TakeOpenSslErrors() {
  std::string text;
  unsigned long code;
  while ((code = ERR_get_error()) != 0) {
    char buffer[256];
    // Longer error texts are cut to fit the 256-byte buffer.
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "unknown TLS error" : text;
}

// --- context ------------------------------------------------------------------------

TlsContext::TlsContext() : ctx_(SSL_CTX_new(TLS_method())) {
  if (!ctx_) throw std::runtime_error("Cannot create a TLS context: " + TakeOpenSslErrors());
  // This TLS 1.2 floor holds until SetProtocolRange replaces it.
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  // Partial writes let a large frame go out in pieces as the socket takes them.
  SSL_CTX_set_mode(ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

// Always returns false, so each setter can end in "ok || Fail(...)".
bool TlsContext::Fail(const std::string& what) {
  error_ = what + ": " + TakeOpenSslErrors();
  return false;
}

bool TlsContext::SetCipherList(const std::string& list) {
  return SSL_CTX_set_cipher_list(ctx_, list.c_str()) == 1 || Fail("Invalid cipher list '" + list + "'");
}

bool TlsContext::SetGroups(const std::string& groups) {
  return SSL_CTX_set1_groups_list(ctx_, groups.c_str()) == 1 || Fail("Invalid groups '" + groups + "'");
}

bool TlsContext::SetProtocolRange(int minVersion, int maxVersion) {
  // When setting the minimum fails, the maximum is not tried. When setting the maximum fails, the
  // new minimum is already in place.
  const bool ok = SSL_CTX_set_min_proto_version(ctx_, minVersion) == 1 &&
                  SSL_CTX_set_max_proto_version(ctx_, maxVersion) == 1;
  return ok || Fail("Invalid protocol range");
}

int TlsContext::MinVersion() const { return int(SSL_CTX_get_min_proto_version(ctx_)); }

int TlsContext::MaxVersion() const { return int(SSL_CTX_get_max_proto_version(ctx_)); }

bool TlsContext::UseCertificateChainFile(const std::string& path) {
  return SSL_CTX_use_certificate_chain_file(ctx_, path.c_str()) == 1 || Fail("Cannot load certificate " + path);
}

bool TlsContext::UsePrivateKeyFile(const std::string& path) {
  return SSL_CTX_use_PrivateKey_file(ctx_, path.c_str(), SSL_FILETYPE_PEM) == 1 ||
         Fail("Cannot load private key " + path);
}

bool TlsContext::UseCAFile(const std::string& path) {
  // An empty path loads OpenSSL's default verify locations instead of a file.
  if (path.empty()) return SSL_CTX_set_default_verify_paths(ctx_) == 1 || Fail("Cannot load the system's CAs");
  return SSL_CTX_load_verify_locations(ctx_, path.c_str(), nullptr) == 1 || Fail("Cannot load CA file " + path);
}

// --- session ------------------------------------------------------------------------

TlsSession::TlsSession(const TlsContext& context, bool server, const std::string& verifyHost)
    : ssl_(SSL_new(context.Handle())), network_(BIO_new(BIO_s_mem())), output_(BIO_new(BIO_s_mem())) {
  // Any of the three may be the one that failed; the free calls are made for all three, and
  // OpenSSL's free functions ignore null.
  if (!ssl_ || !network_ || !output_) {
    SSL_free(ssl_);
    BIO_free(network_);
    BIO_free(output_);
    throw std::runtime_error("Cannot create a TLS session: " + TakeOpenSslErrors());
  }
  // Because of this transfer, the destructor frees only ssl_.
  SSL_set_bio(ssl_, network_, output_);  // the session owns both BIOs from here on
  if (server) {
    SSL_set_accept_state(ssl_);
  } else {
    SSL_set_connect_state(ssl_);
    // A chain that fails this check makes Handshake fail, and Failed appends the verify reason.
    SSL_set_verify(ssl_, SSL_VERIFY_PEER, nullptr);
    if (!verifyHost.empty()) SetPeerName(verifyHost);
  }
}

TlsSession::~TlsSession() { SSL_free(ssl_); }

void TlsSession::SetPeerName(const std::string& name) {
  // An address is checked against the certificate's IP entries, a name against its DNS
  // entries (and sent as the server name).
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
  std::string bare = name;
  // "[::1]" becomes "::1". A string that parses as an address gets the IP check only, and no
  // server name is sent.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, bare.c_str()) == 1) return;
  SSL_set_tlsext_host_name(ssl_, name.c_str());
  SSL_set1_host(ssl_, name.c_str());
}

void TlsSession::AcceptAnyPeer() { SSL_set_verify(ssl_, SSL_VERIFY_NONE, nullptr); }

void TlsSession::PutCipher(const void* data, size_t len) {
  // The length is narrowed to int for BIO_write.
  if (len > 0) BIO_write(network_, data, int(len));
}

bool TlsSession::HasCipher() const { return BIO_ctrl_pending(output_) > 0; }

void TlsSession::TakeCipher(std::vector<uint8_t>& out) {
  const size_t pending = BIO_ctrl_pending(output_);
  if (pending == 0) return;
  const size_t at = out.size();
  // Grows out by the pending count, then shrinks it to what BIO_read returned: 10 bytes already
  // held plus 50 pending gives 60, then 10 + n.
  out.resize(at + pending);
  const int n = BIO_read(output_, out.data() + at, int(pending));
  out.resize(at + size_t(n > 0 ? n : 0));
}

TlsSession::Status TlsSession::Failed(int sslError) {
  status_ = tsFailed;
  // Only SSL_ERROR_SSL has queued detail; any other code is reported by its number.
  error_ = sslError == SSL_ERROR_SSL ? TakeOpenSslErrors() : "TLS error " + std::to_string(sslError);
  if (SSL_get_verify_result(ssl_) != X509_V_OK) {
    error_ += " (" + std::string(X509_verify_cert_error_string(SSL_get_verify_result(ssl_))) + ")";
  }
  return status_;
}

TlsSession::Status TlsSession::Handshake() {
  // Once established, closed or failed, Handshake does nothing and just reports that state.
  if (status_ != tsHandshaking) return status_;
  ERR_clear_error();
  const int rc = SSL_do_handshake(ssl_);
  if (rc == 1) return status_ = tsEstablished;
  const int error = SSL_get_error(ssl_, rc);
  // The handshake needs more ciphertext, or must send some first. The caller moves bytes with
  // TakeCipher and PutCipher and calls Handshake again.
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return status_;
  return Failed(error);
}

int TlsSession::Read(void* buffer, int len) {
  // Before the session is established, or when len <= 0, this returns -1. It returns 0 only once
  // the session is closed.
  if (status_ != tsEstablished || len <= 0) return status_ == tsClosed ? 0 : -1;
  ERR_clear_error();
  const int n = SSL_read(ssl_, buffer, len);
  if (n > 0) return n;
  const int error = SSL_get_error(ssl_, n);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return -1;
  // This is the peer's close notification, so the session closes cleanly.
  if (error == SSL_ERROR_ZERO_RETURN) {
    status_ = tsClosed;
    return 0;
  }
  Failed(error);
  return -1;
}

bool TlsSession::HasPendingInput() const {
  // SSL_pending counts decrypted bytes not yet read. network_ holds ciphertext that OpenSSL has
  // not processed yet.
  return status_ == tsEstablished && (SSL_pending(ssl_) > 0 || BIO_ctrl_pending(network_) > 0);
}

int TlsSession::Write(const void* data, int len) {
  // While the handshake runs, nothing is taken yet (0). A closed or failed session returns -1.
  if (status_ != tsEstablished) return status_ == tsHandshaking ? 0 : -1;
  if (len <= 0) return 0;
  ERR_clear_error();
  const int n = SSL_write(ssl_, data, len);
  if (n > 0) return n;
  const int error = SSL_get_error(ssl_, n);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
  Failed(error);
  return -1;
}

void TlsSession::Shutdown() {
  if (status_ != tsEstablished) return;
  ERR_clear_error();
  // The close notification lands in output_ for TakeCipher; the result is not checked. Afterwards
  // Read returns 0 and Write returns -1.
  SSL_shutdown(ssl_);
  status_ = tsClosed;
}

}  // namespace ostravix
