#include "quicksync/hardware.h"

#include <fcntl.h>
#include <unistd.h>
#include <va/va.h>
#include <va/va_drm.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <string>

namespace ostravix::quicksync {
namespace {

// DRM render nodes are numbered from 128; 64 of them cover any machine.
constexpr int kFirstRenderNode = 128;
constexpr int kRenderNodeCount = 64;

// The Media SDK runs only on Intel graphics, so nodes of other vendors are passed over
// rather than handed to a session that cannot use them.
bool IsIntelNode(int node) {
  std::ifstream vendor("/sys/class/drm/renderD" + std::to_string(node) + "/device/vendor");
  std::string id;
  return vendor >> id && id == "0x8086";
}

// libva reports every successful initialization on stderr; only its errors belong there.
void IgnoreInfo(void*, const char*) {}

bool OpenNode(int node, TVaDisplay& Display) {
  const std::string path = "/dev/dri/renderD" + std::to_string(node);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  VADisplay display = vaGetDisplayDRM(fd);
  if (display != nullptr) {
    vaSetInfoCallback(display, IgnoreInfo, nullptr);
    int major = 0, minor = 0;
    if (vaInitialize(display, &major, &minor) == VA_STATUS_SUCCESS) {
      Display.Fd = fd;
      Display.Display = display;
      return true;
    }
    vaTerminate(display);
  }
  close(fd);
  return false;
}

}  // namespace

bool OpenVaDisplay(TVaDisplay& Display) {
  for (int node = kFirstRenderNode; node < kFirstRenderNode + kRenderNodeCount; ++node) {
    if (IsIntelNode(node) && OpenNode(node, Display)) return true;
  }
  return false;
}

void CloseVaDisplay(TVaDisplay& Display) {
  if (Display.Display != nullptr) vaTerminate(Display.Display);
  if (Display.Fd >= 0) close(Display.Fd);
  Display = TVaDisplay();
}

void PauseForBusyDevice(uint32_t Milliseconds) {
  timespec rest{static_cast<time_t>(Milliseconds / 1000), static_cast<long>(Milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace ostravix::quicksync
