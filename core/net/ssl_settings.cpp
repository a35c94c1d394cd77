/*
 * Builds TLS contexts from the process-wide settings and checks a server's key files. The
 * certificate, key and root CA paths are looked up in the keys folder and cached under a mutex
 * until ResetKeyFiles clears them. CheckServerKeyFiles clears that cache and loads both files into
 * a throwaway context to name the first problem. CreateSSLContext applies cipher list and groups,
 * raises a stored protocol range to at least TLS 1.2 with a deduplicated warning, loads the cached
 * files, and returns the context even when something failed.
 */
#include "core/net/ssl_settings.h"

#include <openssl/err.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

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

String KeyFilePath(const String& folder, const char* name) {
  String path = folder;
  // With folder "keys" the path is "keys/SSLCert"; an empty folder leaves the bare name, resolved
  // against the working directory.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

String FindKeyFile(const String& folder, const char* name) {
  const String path = KeyFilePath(folder, name);
  struct stat info;
  // A missing path, a directory or any other non-regular file yields an empty string, which
  // callers treat as absent.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : String();
}

// Why the file at Path cannot be opened for reading, or empty when it can; What names it.
String UnreadableKeyFile(const String& What, const String& Path) {
  struct stat info;
  // Checks go from existence to file type to an actual open, so the message names the first step
  // that fails.
  if (stat(Path.c_str(), &info) != 0) {
    return What + " " + Path + (errno == ENOENT ? " is missing" : " cannot be read: " + String(std::strerror(errno)));
  }
  if (!S_ISREG(info.st_mode)) return What + " " + Path + " is not a file";
  FILE* file = std::fopen(Path.c_str(), "r");
  if (file == nullptr) return What + " " + Path + " cannot be read: " + std::strerror(errno);
  std::fclose(file);
  return "";
}

KeyFilePaths FoundKeyFiles() {
  KeyFiles& files = Files();
  std::lock_guard lock(files.lock);
  // The lookup runs only on the first call after start or after ResetKeyFiles; later calls reuse
  // the cached paths even if files appear or vanish meanwhile.
  if (!files.found) {
    const String folder = TSSLSettings::GetKeysRoot();
    files.paths.cert = FindKeyFile(folder, "SSLCert");
    files.paths.key = FindKeyFile(folder, "SSLKey");
    files.paths.rootCert = FindKeyFile(folder, "SSLRootCert");
    files.found = true;
  }
  // Returned by value while the lock is held, so a concurrent ResetKeyFiles cannot change strings
  // a caller is using.
  return files.paths;
}

void Warn(const String& text) { std::fprintf(stderr, "TLS: %s\n", text.c_str()); }

// A version as an administrator knows it; 0 as a maximum is the library's highest.
String VersionName(int version) {
  switch (version) {
    case 0:
      return "the highest";
    case SSL3_VERSION:
      return "SSL 3.0";
    case TLS1_VERSION:
      return "TLS 1.0";
    case TLS1_1_VERSION:
      return "TLS 1.1";
    case TLS1_2_VERSION:
      return "TLS 1.2";
    case TLS1_3_VERSION:
      return "TLS 1.3";
    default:
      return "version " + std::to_string(version);
  }
}

struct RangeReport {
  std::mutex lock;
  bool made = false;
  int storedMin = 0, storedMax = 0;
};

RangeReport& LastRangeReport() {
  static RangeReport report;
  return report;
}

// A context is made per TLS connection: a stored range is reported when it is first
// raised, and again only after the stored range changed.
void ReportRaisedRange(int storedMin, int storedMax, int usedMin, int usedMax) {
  RangeReport& report = LastRangeReport();
  std::lock_guard guard(report.lock);
  // Repeats with the same stored pair are silent; only a different pair, or ResetRangeReport, lets
  // the warning print again.
  if (report.made && report.storedMin == storedMin && report.storedMax == storedMax) return;
  report.made = true;
  report.storedMin = storedMin;
  report.storedMax = storedMax;
  Warn("the stored protocol range " + VersionName(storedMin) + " to " + VersionName(storedMax) +
       " reaches below TLS 1.2; using " + VersionName(usedMin) + " to " + VersionName(usedMax));
}

void WarnIfOthersMayRead(const String& keyFile) {
  struct stat info;
  // Any group or other permission bit triggers it: mode 0640 warns, 0600 does not.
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

String TSSLSettings::CheckServerKeyFiles() {
  // Clearing the cache first makes the next CreateSSLContext look the files up again and see files
  // placed since.
  ResetKeyFiles();
  const String folder = GetKeysRoot();
  // Built with KeyFilePath rather than FindKeyFile, so an absent file is reported as missing
  // instead of becoming an empty path.
  const String cert = KeyFilePath(folder, "SSLCert"), key = KeyFilePath(folder, "SSLKey");
  if (String problem = UnreadableKeyFile("the certificate", cert); !problem.empty()) return problem;
  if (String problem = UnreadableKeyFile("the private key", key); !problem.empty()) return problem;
  TlsContext context;
  // Clears earlier queued errors so TakeOpenSslErrors describes only this load.
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(context.Handle(), cert.c_str()) != 1) {
    return "the certificate " + cert + " does not load: " + TakeOpenSslErrors();
  }
  const String mismatch = "the private key " + key + " does not belong to the certificate " + cert;
  if (SSL_CTX_use_PrivateKey_file(context.Handle(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
    const String why = TakeOpenSslErrors();
    // A key that loads on its own is another certificate's.
    TlsContext alone;
    const bool isKey = SSL_CTX_use_PrivateKey_file(alone.Handle(), key.c_str(), SSL_FILETYPE_PEM) == 1;
    // The trial load's own errors are discarded; the message keeps the first load's reason.
    ERR_clear_error();
    return isKey ? mismatch : "the private key " + key + " does not load: " + why;
  }
  // A key of another kind than the certificate's is taken without a look at the certificate.
  if (SSL_CTX_check_private_key(context.Handle()) != 1) {
    ERR_clear_error();
    return mismatch;
  }
  return "";
}

void TSSLSettings::ResetRangeReport() {
  RangeReport& report = LastRangeReport();
  std::lock_guard guard(report.lock);
  report.made = false;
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
      // sslVerMax as a maximum gives 0, which VersionName calls the highest; as a minimum it gives
      // the library's highest version.
      return Maximum ? 0 : TLS_MAX_VERSION;
  }
}

std::shared_ptr<TlsContext> TSSLContextFactory::CreateSSLContext() {
  auto context = std::make_shared<TlsContext>();
  if (!TSSLSettings::CipherList.empty() && !context->SetCipherList(TSSLSettings::CipherList)) Warn(context->Error());
  if (!TSSLSettings::CryptoGroups.empty() && !context->SetGroups(TSSLSettings::CryptoGroups)) Warn(context->Error());

  // Older protocols are broken: whatever is stored, nothing below TLS 1.2 is spoken, and
  // the administrator is told, since peers that speak only older ones will fail.
  const int storedMin = SSLProtocolVersion(TSSLSettings::MinVersion, false);
  const int storedMax = SSLProtocolVersion(TSSLSettings::MaxVersion, true);
  int minVersion = std::max(storedMin, TLS1_2_VERSION);
  // Example: stored TLS 1.0 to TLS 1.1 becomes TLS 1.2 to TLS 1.2; a stored maximum of 0 stays 0,
  // leaving the top open.
  int maxVersion = storedMax == 0 ? 0 : std::max(storedMax, TLS1_2_VERSION);
  // Example: a minimum of sslVerMax maps to the library's highest version, above a stored maximum
  // of TLS 1.2, so the minimum is lowered to TLS 1.2.
  if (maxVersion != 0 && minVersion > maxVersion) minVersion = maxVersion;
  // Reported only when a stored bound was actually raised; a range already at or above TLS 1.2
  // stays silent.
  if (storedMin < TLS1_2_VERSION || (storedMax != 0 && storedMax < TLS1_2_VERSION))
    ReportRaisedRange(storedMin, storedMax, minVersion, maxVersion);
  if (!context->SetProtocolRange(minVersion, maxVersion)) Warn(context->Error());

  // An empty cert or key path skips that load, leaving the context without it.
  const KeyFilePaths files = FoundKeyFiles();
  if (!files.cert.empty() && !context->UseCertificateChainFile(files.cert)) {
    Warn(context->Error() + "; TLS handshakes will fail");
  }
  if (!files.key.empty()) {
    WarnIfOthersMayRead(files.key);
    if (!context->UsePrivateKeyFile(files.key)) Warn(context->Error() + "; TLS handshakes will fail");
  }
  // Called even when no root certificate was found, with an empty path.
  if (!context->UseCAFile(files.rootCert)) Warn(context->Error());
  return context;
}

}  // namespace ostravix
