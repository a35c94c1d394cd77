#include "core/net/ssl_settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "core/base/module_info.h"

namespace ostravix {
namespace {

struct KeyFilePaths {
  String cert, key, rootCert;
};

struct KeyFiles {
  std::mutex lock;
  bool found = false;
  KeyFilePaths paths;
};

KeyFiles& Files() {
  static KeyFiles files;
  return files;
}

String FindKeyFile(const String& folder, const char* name) {
  String path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : String();
}

KeyFilePaths FoundKeyFiles() {
  KeyFiles& files = Files();
  std::lock_guard lock(files.lock);
  if (!files.found) {
    const String folder = TSSLSettings::GetKeysRoot();
    files.paths.cert = FindKeyFile(folder, "SSLCert");
    files.paths.key = FindKeyFile(folder, "SSLKey");
    files.paths.rootCert = FindKeyFile(folder, "SSLRootCert");
    files.found = true;
  }
  return files.paths;
}

void Warn(const String& text) { std::fprintf(stderr, "TLS: %s\n", text.c_str()); }

void WarnIfOthersMayRead(const String& keyFile) {
  struct stat info;
  if (stat(keyFile.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    Warn("the private key " + keyFile + " may be read by group or others; make it readable by its owner only");
  }
}

}  // namespace

String TSSLSettings::GetKeysRoot() { return KeysRoot.empty() ? GetApplicationFolder() : KeysRoot; }

String TSSLSettings::CertFile() { return FoundKeyFiles().cert; }

String TSSLSettings::KeyFile() { return FoundKeyFiles().key; }

String TSSLSettings::RootCertFile() { return FoundKeyFiles().rootCert; }

void TSSLSettings::ResetKeyFiles() {
  KeyFiles& files = Files();
  std::lock_guard lock(files.lock);
  files.found = false;
  files.paths = {};
}

int SSLProtocolVersion(TSSLVersionMethod Version, bool Maximum) {
  switch (Version) {
    case sslVerSSL3:
      return SSL3_VERSION;
    case sslVerTLS1:
      return TLS1_VERSION;
    case sslVerTLS1_1:
      return TLS1_1_VERSION;
    case sslVerTLS1_2:
      return TLS1_2_VERSION;
    case sslVerTLS1_3:
      return TLS1_3_VERSION;
    default:
      return Maximum ? 0 : TLS_MAX_VERSION;
  }
}

std::shared_ptr<TlsContext> TSSLContextFactory::CreateSSLContext() {
  auto context = std::make_shared<TlsContext>();
  if (!TSSLSettings::CipherList.empty() && !context->SetCipherList(TSSLSettings::CipherList)) Warn(context->Error());
  if (!TSSLSettings::CryptoGroups.empty() && !context->SetGroups(TSSLSettings::CryptoGroups)) Warn(context->Error());

  // Older protocols are broken: whatever is stored, nothing below TLS 1.2 is spoken.
  int minVersion = SSLProtocolVersion(TSSLSettings::MinVersion, false);
  int maxVersion = SSLProtocolVersion(TSSLSettings::MaxVersion, true);
  if (minVersion < TLS1_2_VERSION) minVersion = TLS1_2_VERSION;
  if (maxVersion != 0 && maxVersion < TLS1_2_VERSION) maxVersion = TLS1_2_VERSION;
  if (maxVersion != 0 && minVersion > maxVersion) minVersion = maxVersion;
  if (!context->SetProtocolRange(minVersion, maxVersion)) Warn(context->Error());

  const KeyFilePaths files = FoundKeyFiles();
  if (!files.cert.empty() && !context->UseCertificateChainFile(files.cert)) {
    Warn(context->Error() + "; TLS handshakes will fail");
  }
  if (!files.key.empty()) {
    WarnIfOthersMayRead(files.key);
    if (!context->UsePrivateKeyFile(files.key)) Warn(context->Error() + "; TLS handshakes will fail");
  }
  if (!context->UseCAFile(files.rootCert)) Warn(context->Error());
  return context;
}

}  // namespace ostravix
