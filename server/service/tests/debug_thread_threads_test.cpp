/*
 * Tests TDebugThread against a temporary folder. A marker file there makes the thread delete it
 * and raise one exception on a thread it names on stderr. A marker that cannot be deleted raises
 * nothing. stderr is redirected to a file at the descriptor level, so every thread's output is
 * captured, and the tests poll with a deadline for the background work.
 */
#include "server/service/debug_thread.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/tests/loop_thread.h"

namespace ostravix {
namespace {

namespace fs = std::filesystem;

// Sends everything written to stderr, by any thread, to a file that can be read at any time.
class StderrToFile {
public:
  StderrToFile() {
    // Flushes first, so text already buffered goes to the real stderr rather than the file.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // dup2 points descriptor 2 at the file for every thread; the original descriptor is closed
    // because the duplicate keeps the file open.
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    // Restores the saved descriptor before the file is removed.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    fs::remove(path_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

  std::string Text() const {
    // Flushes this process's stdio buffer, so everything written so far is in the file.
    std::fflush(stderr);
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }
  // Waits until Part has been written; false when patience ran out.
  bool WaitFor(const std::string& Part) const { return Within([&] { return Text().find(Part) != std::string::npos; }); }

  static bool Within(const std::function<bool()>& done) {
    // Polls every 5 ms until the check holds or the shared patience deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

private:
  // The process id in the name keeps test processes running in parallel from sharing a file.
  std::string path_ = (fs::temp_directory_path() / ("ostravix-stderr-" + std::to_string(getpid()))).string();
  int saved_ = -1;
};

class DebugThreadTest : public ::testing::Test {
protected:
  DebugThreadTest() {
    std::string pattern = (fs::temp_directory_path() / "ostravix-debug-XXXXXX").string();
    // mkdtemp fills in the six X's. The trailing slash lets Marker join the name directly.
    folder_ = mkdtemp(pattern.data());
    folder_ += "/";
  }
  ~DebugThreadTest() override {
    // Gives back write permission, which the second test removes, so remove_all can delete the
    // marker.
    chmod(folder_.c_str(), 0700);
    fs::remove_all(folder_);
  }
  std::string Marker() const { return folder_ + TDebugThread::kMarkerName; }
  void PlaceMarker() const { std::ofstream(Marker()) << "x"; }

  std::string folder_;
};

TEST_F(DebugThreadTest, AMarkerIsDeletedAndOneExceptionIsRaisedOnANewThread) {
  StderrToFile errors;
  PlaceMarker();
  TDebugThread debug(50, folder_);
  EXPECT_EQ(debug.MarkerFile(), Marker());
  ASSERT_TRUE(StderrToFile::Within([&] { return !fs::exists(Marker()); }));
  ASSERT_TRUE(errors.WaitFor("Debug Exception")) << errors.Text();
  const std::string text = errors.Text();
  EXPECT_NE(text.find("\"Debug exception thread\""), std::string::npos) << text;
  // The first and last positions are equal only when the text appears exactly once.
  EXPECT_EQ(text.find("Debug Exception"), text.rfind("Debug Exception")) << "one exception: " << text;
}

// Drops, for the calling thread and the threads it starts, the capabilities that let root
// ignore file permissions; restores them at the end of the scope.
class WithoutFilePermissionOverride {
public:
  WithoutFilePermissionOverride() {
    // Version 3 of the capability interface uses two data structures to cover all capability bits.
    ok_ = syscall(SYS_capget, &header_, saved_) == 0;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // Only the effective set is reduced, so the destructor can raise the bits again from the
    // unchanged permitted set.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    ok_ = ok_ && syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutFilePermissionOverride() { syscall(SYS_capset, &header_, saved_); }
  bool Ok() const { return ok_; }

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool ok_ = false;
};

TEST_F(DebugThreadTest, AMarkerThatCannotBeDeletedRaisesNothing) {
  StderrToFile errors;
  PlaceMarker();
  // 0500 removes write permission on the folder, so the marker inside cannot be unlinked.
  chmod(folder_.c_str(), 0500);
  std::unique_ptr<TDebugThread> debug;
  {
    WithoutFilePermissionOverride unprivileged;
    if (!unprivileged.Ok()) GTEST_SKIP() << "cannot drop the file capabilities";
    // Built inside the scope, so the thread it starts inherits the reduced capabilities.
    debug = std::make_unique<TDebugThread>(50, folder_);
  }
  // Waits for the report before destroying the thread, so the deletion has already been tried.
  ASSERT_TRUE(errors.WaitFor("cannot be deleted")) << errors.Text();
  debug.reset();
  EXPECT_TRUE(fs::exists(Marker()));
  const std::string text = errors.Text();
  EXPECT_EQ(text.find("Debug Exception"), std::string::npos) << text;
}

}  // namespace
}  // namespace ostravix
