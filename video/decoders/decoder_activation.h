// The on/off switch of each video decoder class under "Software\Quorvane\Global\Codecs",
// and the fixed master switches of the hardware decoders.
//
// A switch is read each time a decoder is chosen, which happens on every frame of a type
// that no ready decoder serves. The registry store keeps its hives parsed and only looks
// at the file's state to see whether it changed, so such a read costs a few system calls
// and a change counts from the next choice.
#pragma once

namespace ostravix {

inline constexpr const char* kVideoDecoderSwitchesKey = "Software\\Quorvane\\Global\\Codecs";

// The switch ValueName as a Boolean, True when absent (the key under HKEY_LOCAL_MACHINE,
// else HKEY_CURRENT_USER). Thread-safe.
bool ReadDecoderActivation(const char* ValueName);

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
