// The process-wide TLS settings, and the factory of TLS contexts made from them.
//
// The server object copies cipher list, groups and protocol versions from its
// configuration before it starts listening with TLS. The certificate chain "SSLCert", the
// private key "SSLKey" and the CA certificates "SSLRootCert" (PEM, no extension) are looked
// up in the keys folder when the first context is made, and again whenever a server checks
// its key files before it opens its TLS port (CheckServerKeyFiles); a file that is absent
// leaves its path empty, and the handshakes that would need it fail.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "platform/tls_context.h"

namespace ostravix {

// Stored as the ordinal; carried by name in the server's configuration ("sslVerSSL3").
QRV_ENUM(TSSLVersionMethod, uint8_t, sslVerMax, sslVerSSL3, sslVerTLS1, sslVerTLS1_1, sslVerTLS1_2, sslVerTLS1_3);

class TSSLSettings {
public:
  // The folder of the key files; empty means the program folder.
  static inline String KeysRoot;
  static inline String CipherList;    // empty: the library's default list
  static inline String CryptoGroups;  // empty: the library's default groups
  static inline TSSLVersionMethod MinVersion = sslVerTLS1_2;
  static inline TSSLVersionMethod MaxVersion = sslVerMax;

  static String GetKeysRoot();
  // The key files found (empty when absent); the first call looks them up.
  static String CertFile();
  static String KeyFile();
  static String RootCertFile();
  // Forgets the files found, so that the next context looks again.
  static void ResetKeyFiles();
  // Looks the key files up anew and loads the certificate chain and the private key into a
  // context of their own: empty when both load and belong together, else what is wrong,
  // naming the file ("the certificate /opt/ostravix/bin/SSLCert is missing"). A server asks
  // before it opens its TLS port, so files put in place while it runs are found.
  static String CheckServerKeyFiles();
  // Forgets which raised protocol range was reported, so the next context reports it again
  // (tests).
  static void ResetRangeReport();
};

class TSSLContextFactory {
public:
  // A context from TSSLSettings. Never below TLS 1.2, whatever the settings say: a stored
  // range reaching below it is raised, and reported on stderr the first time. A file
  // that cannot be used, or a setting the library refuses, is reported on stderr and
  // leaves the context without it: listening goes on, and the handshakes that need it fail.
  // Clients verify their peer against "SSLRootCert", or the system's CAs without it.
  static std::shared_ptr<TlsContext> CreateSSLContext();
};

// The OpenSSL protocol number of a version setting (0 for sslVerMax as a maximum).
int SSLProtocolVersion(TSSLVersionMethod Version, bool Maximum);

}  // namespace ostravix
