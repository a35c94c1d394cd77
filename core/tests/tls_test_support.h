// A throw-away PKI for TLS tests, made at run time: a CA, and a server certificate signed
// by it for "localhost" and 127.0.0.1, written as "SSLCert", "SSLKey" and "SSLRootCert"
// into a temporary keys folder. No key ever lives in the repository. Keys are EC P-256
// unless the server's is asked to be RSA.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/net/ssl_settings.h"

namespace ostravix::testing_support {

class TestPki {
public:
  enum class ServerKey { Ec, Rsa };

  // Makes the folder first, so a failing mkdtemp throws before any key exists. Then it makes the
  // CA key and certificate, and the server key and a certificate signed by the CA key. It writes
  // all three files and frees every OpenSSL object it made. The destructor removes the folder.
  explicit TestPki(ServerKey Kind = ServerKey::Ec) {
    char pattern[] = "/tmp/ostravix-tls-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    // Self-signed: there is no issuer certificate, and the CA's own key signs it.
    X509* ca = MakeCertificate(caKey, nullptr, caKey, "Ostravix Test CA", true);
    EVP_PKEY* serverKey = Kind == ServerKey::Rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* server = MakeCertificate(serverKey, ca, caKey, "localhost", false);
    WriteCertificate("SSLCert", server);
    WriteCertificate("SSLRootCert", ca);
    WriteKey("SSLKey", serverKey);
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
  }
  // Removes the folder and everything in it, including files added later through Write.
  ~TestPki() { std::filesystem::remove_all(folder_); }
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  void Remove(const char* name) const { std::filesystem::remove(Path(name)); }
  // Creates the named file in the keys folder, or replaces its content, with text.
  void Write(const char* name, const std::string& text) const {
    FILE* f = std::fopen(Path(name).c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }

private:
  static X509* MakeCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* name, bool isCa) {
    X509* cert = X509_new();
    X509_set_version(cert, X509_VERSION_3);
    // Shared by every TestPki in the process, so each certificate gets its own serial: the first
    // instance's CA gets 1 and its server certificate 2, the next instance's get 3 and 4.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Valid from an hour ago to a day ahead, so the certificate is already valid when a test uses
    // it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // With no issuer, the certificate names itself as issuer, which makes it self-signed.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The extension context names the issuer, or the certificate itself when self-signed, and the
    // subject.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "CA:FALSE");
    if (isCa) {
      AddExtension(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      // Either name passes a host check: the name "localhost" or the address 127.0.0.1.
      AddExtension(cert, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    // Signed with SHA-256 by issuerKey, which is the CA key for both certificates.
    X509_sign(cert, issuerKey, EVP_sha256());
    return cert;
  }

  static void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    // X509_add_ext stores its own copy, appended at the end (-1), so the built extension is freed
    // here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }

  void WriteCertificate(const char* name, X509* cert) const {
    FILE* f = std::fopen(Path(name).c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }

  void WriteKey(const char* name, EVP_PKEY* key) const {
    FILE* f = std::fopen(Path(name).c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    // Narrows the private key file to its owner (0600) once written.
    chmod(Path(name).c_str(), 0600);
  }

  std::string folder_;
};

// Points the TLS settings at a keys folder for the life of a test and puts every setting
// back afterwards.
class ScopedSslSettings {
public:
  // Saves all five settings but changes only KeysRoot. A test may change the other four freely,
  // and the destructor puts them back.
  explicit ScopedSslSettings(const std::string& keysRoot)
      : keysRoot_(TSSLSettings::KeysRoot),
        cipherList_(TSSLSettings::CipherList),
        groups_(TSSLSettings::CryptoGroups),
        min_(TSSLSettings::MinVersion),
        max_(TSSLSettings::MaxVersion) {
    TSSLSettings::KeysRoot = keysRoot;
    TSSLSettings::ResetKeyFiles();
  }
  ~ScopedSslSettings() {
    TSSLSettings::KeysRoot = keysRoot_;
    TSSLSettings::CipherList = cipherList_;
    TSSLSettings::CryptoGroups = groups_;
    TSSLSettings::MinVersion = min_;
    TSSLSettings::MaxVersion = max_;
    // Called again once KeysRoot is back, as the constructor does after changing it.
    TSSLSettings::ResetKeyFiles();
  }
  ScopedSslSettings(const ScopedSslSettings&) = delete;
  ScopedSslSettings& operator=(const ScopedSslSettings&) = delete;

private:
  std::string keysRoot_, cipherList_, groups_;
  TSSLVersionMethod min_, max_;
};

}  // namespace ostravix::testing_support
