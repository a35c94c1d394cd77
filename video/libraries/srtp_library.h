// The SRTP library "QRV32SRTP.dll", loaded in the deferred initialization after the codec
// choice and unloaded in the deferred finalization. It stays loaded only when it exports
// all 48 entry points and srtp_init answers 0. Nothing here calls it further.
#pragma once

#include <cstdint>

#include "video/libraries/library_binding.h"

namespace ostravix {

using TSRTPStatusProc = int32_t (*)();  // 0 is success

// Each pair becomes a null member of TSRTPEntries and a step of its ForEachEntry walk, in this
// order. The stringized member name is the exported name that is looked up, so a name must match
// the export exactly. Initialized requires every entry through AllEntriesBound, so any name added
// here makes a library without that export fail to load. Only srtp_init and srtp_shutdown carry a
// callable type; the others are bound as TOutsideProc, and each use must first cast them to the
// real signature.
#define QRV_SRTP_ENTRIES(X)                                          \
  X(TSRTPStatusProc, srtp_init)                                      \
  X(TSRTPStatusProc, srtp_shutdown)                                  \
  X(TOutsideProc, srtp_protect)                                      \
  X(TOutsideProc, srtp_protect_mki)                                  \
  X(TOutsideProc, srtp_unprotect)                                    \
  X(TOutsideProc, srtp_unprotect_mki)                                \
  X(TOutsideProc, srtp_create)                                       \
  X(TOutsideProc, srtp_add_stream)                                   \
  X(TOutsideProc, srtp_remove_stream)                                \
  X(TOutsideProc, srtp_update)                                       \
  X(TOutsideProc, srtp_update_stream)                                \
  X(TOutsideProc, srtp_crypto_policy_set_rtp_default)                \
  X(TOutsideProc, srtp_crypto_policy_set_rtcp_default)               \
  X(TOutsideProc, srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32)    \
  X(TOutsideProc, srtp_crypto_policy_set_aes_cm_128_null_auth)       \
  X(TOutsideProc, srtp_crypto_policy_set_null_cipher_hmac_sha1_80)   \
  X(TOutsideProc, srtp_crypto_policy_set_null_cipher_hmac_null)      \
  X(TOutsideProc, srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80)    \
  X(TOutsideProc, srtp_crypto_policy_set_aes_cm_256_hmac_sha1_32)    \
  X(TOutsideProc, srtp_crypto_policy_set_aes_cm_256_null_auth)       \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_128_8_auth)         \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_256_8_auth)         \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_128_8_only_auth)    \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_256_8_only_auth)    \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_128_16_auth)        \
  X(TOutsideProc, srtp_crypto_policy_set_aes_gcm_256_16_auth)        \
  X(TOutsideProc, srtp_dealloc)                                      \
  X(TOutsideProc, srtp_crypto_policy_set_from_profile_for_rtp)       \
  X(TOutsideProc, srtp_crypto_policy_set_from_profile_for_rtcp)      \
  X(TOutsideProc, srtp_profile_get_master_key_length)                \
  X(TOutsideProc, srtp_profile_get_master_salt_length)               \
  X(TOutsideProc, srtp_append_salt_to_key)                           \
  X(TOutsideProc, srtp_protect_rtcp)                                 \
  X(TOutsideProc, srtp_protect_rtcp_mki)                             \
  X(TOutsideProc, srtp_unprotect_rtcp)                               \
  X(TOutsideProc, srtp_unprotect_rtcp_mki)                           \
  X(TOutsideProc, srtp_set_user_data)                                \
  X(TOutsideProc, srtp_get_user_data)                                \
  X(TOutsideProc, srtp_install_event_handler)                        \
  X(TOutsideProc, srtp_get_version_string)                           \
  X(TOutsideProc, srtp_get_version)                                  \
  X(TOutsideProc, srtp_set_debug_module)                             \
  X(TOutsideProc, srtp_list_debug_modules)                           \
  X(TOutsideProc, srtp_install_log_handler)                          \
  X(TOutsideProc, srtp_get_protect_trailer_length)                   \
  X(TOutsideProc, srtp_get_protect_rtcp_trailer_length)              \
  X(TOutsideProc, srtp_set_stream_roc)                               \
  X(TOutsideProc, srtp_get_stream_roc)

// A default-constructed record has every entry null. Free relies on this by assigning a fresh
// record, and Swap exchanges whole records.
struct TSRTPEntries {
  QRV_ENTRY_LIST(QRV_SRTP_ENTRIES)
};
using TSRTPLibrary = TLibraryBinding<TSRTPEntries>;

// Declared here and defined constexpr in the .cpp, so tests can build bindings of their own with
// exactly the process requirements. It is also used as a template argument to ProcessBinding,
// which needs a reference with linkage.
extern const TLibrarySpec<TSRTPEntries> kSRTPSpec;

// The process-wide binding, made on the first call and never destroyed. It is unloaded only
// through UnloadSRTPLibrary.
TSRTPLibrary& SRTPLibrary();
// True only after a load whose Accept check passed, that is, with all entries bound and srtp_init
// having answered 0.
bool SRTPLoaded();

// Loads the process-wide binding when it is not loaded yet.
void LoadSRTPLibrary();
// When loaded: srtp_shutdown, then unload.
void UnloadSRTPLibrary();
// Works on any binding, so a test binding unloads in the same order as the process one.
// srtp_shutdown must be called before Free, because Free nulls the record first. On an unloaded
// binding it does nothing, so calling it twice is harmless. The status srtp_shutdown returns is
// ignored, and Free always follows.
void UnloadSRTPLibrary(TSRTPLibrary& library);

}  // namespace ostravix
