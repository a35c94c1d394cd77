// What the decoder takes from the machine beside the Media SDK: a VA display for each
// hardware session (a Linux session needs one), and a pause while the device is busy.
// hardware.cpp has the library's own; the tests link stand-ins instead, so that the
// decoder's state machine runs without a GPU and without sleeping.
#pragma once

#include <cstdint>

namespace ostravix::quicksync {

// An open VA display and the render node it stands on.
struct TVaDisplay {
  int Fd = -1;
  void* Display = nullptr;

  bool IsOpen() const { return Display != nullptr; }
};

// Opens the first render node of an Intel GPU on which VA-API initializes. False, with
// nothing left open, when there is none.
bool OpenVaDisplay(TVaDisplay& Display);
// Terminates the display and closes its node; a closed display is left as it is.
void CloseVaDisplay(TVaDisplay& Display);

// Waits while the device reports itself busy.
void PauseForBusyDevice(uint32_t Milliseconds);

}  // namespace ostravix::quicksync
