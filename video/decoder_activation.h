// The on/off switch of each video decoder class under "Software\Quorvane\Global\Codecs",
// and the fixed master switches of the hardware decoders.
//
// A switch is asked each time a decoder is chosen, which happens on every frame of a type
// that no ready decoder serves. Each read of the registry store parses its hive file, so a
// value read is kept for a short while (kDecoderActivationValidityMs) and shared by all
// sessions: a change still takes effect within a second, and a stream no decoder can serve
// costs a lookup per class and frame instead of a file read.
#pragma once

#include <cstdint>

namespace ostravix {

inline constexpr const char* kVideoDecoderSwitchesKey = "Software\\Quorvane\\Global\\Codecs";
inline constexpr uint64_t kDecoderActivationValidityMs = 1000;

// The switch ValueName as a Boolean, True when absent (the key under HKEY_LOCAL_MACHINE,
// else HKEY_CURRENT_USER). Thread-safe.
bool ReadDecoderActivation(const char* ValueName);
// Drops every kept value, so the next read goes to the registry store (tests that change
// a switch).
void ForgetDecoderActivations();

// The hardware decoders' master and codec switches. The two master switches are off and
// nothing turns them on, so no QuickSync or GPU decoder is ever created.
inline constexpr bool QuickSyncDecodingEnabled = false;
inline constexpr bool QuickSyncH264DecodingEnabled = true;
inline constexpr bool QuickSyncH265DecodingEnabled = true;
inline constexpr bool CudaDecodingEnabled = false;
inline constexpr bool CudaH264DecodingEnabled = true;
inline constexpr bool CudaH265DecodingEnabled = true;

// The activation of a hardware decoder class: its switch is read only when both the master
// switch and the codec's switch are on.
bool ReadHardwareDecoderActivation(bool MasterSwitch, bool CodecSwitch, const char* ValueName);

}  // namespace ostravix
