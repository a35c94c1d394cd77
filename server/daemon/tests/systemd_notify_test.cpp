/*
 * Stands in for the service manager with a bound datagram socket that NOTIFY_SOCKET names. It
 * checks that both states reach it, for a file path and for an abstract name. It also checks that
 * NotifyServiceManager answers false when the variable is unset, empty or names a path where
 * nothing listens. The process id in each name keeps concurrent runs from sharing a socket.
 */
#include "server/daemon/systemd_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace ostravix {
namespace {

// A datagram socket standing in for the service manager's, bound to Name (a leading '@'
// makes it abstract); NOTIFY_SOCKET names it for the scope.
class NotifySocket {
public:
  explicit NotifySocket(const std::string& Name) {
    // Removes a file left by an earlier run, which would otherwise make bind fail.
    if (Name[0] != '@') std::filesystem::remove(Name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, Name.data(), Name.size());
    if (Name[0] == '@') address.sun_path[0] = '\0';
    // Counts no terminator, which for an '@' name equals the length NotifyServiceManager sends; an
    // abstract address is compared over its whole length.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + Name.size());
    bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    setenv("NOTIFY_SOCKET", Name.c_str(), 1);
  }
  ~NotifySocket() {
    unsetenv("NOTIFY_SOCKET");
    close(fd_);
  }
  std::string Receive() const {
    char text[256];
    // MSG_DONTWAIT makes an empty queue return -1, shown as "<nothing>", instead of blocking the
    // test.
    const ssize_t n = recv(fd_, text, sizeof text, MSG_DONTWAIT);
    return n < 0 ? "<nothing>" : std::string(text, size_t(n));
  }

private:
  // Initialized before the constructor body runs, so bind has a socket.
  int fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

TEST(NotifyServiceManagerTest, SendsTheStateToASocketPathOrAnAbstractName) {
  const std::string path = std::filesystem::temp_directory_path() / ("ostravix-notify-" + std::to_string(getpid()));
  for (const std::string& name : {path, "@ostravix-notify-" + std::to_string(getpid())}) {
    NotifySocket manager(name);
    EXPECT_TRUE(NotifyServiceManager("READY=1")) << name;
    EXPECT_EQ(manager.Receive(), "READY=1") << name;
    EXPECT_TRUE(NotifyServiceManager("STOPPING=1")) << name;
    EXPECT_EQ(manager.Receive(), "STOPPING=1") << name;
  }
  std::filesystem::remove(path);
}

TEST(NotifyServiceManagerTest, WithoutAServiceManagerNothingIsSent) {
  unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
  setenv("NOTIFY_SOCKET", "", 1);
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
  // No socket exists at this path, so sendto fails and the answer is false.
  setenv("NOTIFY_SOCKET", "/nonexistent/ostravix/notify", 1);
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
  unsetenv("NOTIFY_SOCKET");
}

}  // namespace
}  // namespace ostravix
