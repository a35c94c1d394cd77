// The files the peer reads whole (configurations, passwords) are capped at 16 MiB before
// they are read: a file named by mistake is refused, not loaded.
#include "tools/peer/peer_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/peer/peer_run.h"

namespace ostravix::peer {
namespace {

constexpr size_t kSixteenMiB = 16 * 1024 * 1024;

TEST(PeerFiles, AFileOverSixteenMiBIsRefusedAndOneAtTheLimitIsRead) {
  ASSERT_EQ(kMaxPeerFileBytes, kSixteenMiB);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ostravix_peer_files_test";
  std::string text, error;
  std::ofstream(file).close();
  std::filesystem::resize_file(file, kSixteenMiB);
  EXPECT_TRUE(ReadPeerFile(file, "it", text, error)) << error;
  EXPECT_EQ(text.size(), kSixteenMiB);

  std::filesystem::resize_file(file, kSixteenMiB + 1);
  text = "before";
  EXPECT_FALSE(ReadPeerFile(file, "it", text, error));
  EXPECT_EQ(error, "cannot read it: larger than 16 MiB");
  EXPECT_EQ(text, "before");
  std::filesystem::remove(file);

  // A device has no size to judge: what it gives is read up to the limit and no further.
  EXPECT_FALSE(ReadPeerFile("/dev/zero", "/dev/zero", text, error));
  EXPECT_EQ(error, "cannot read /dev/zero: larger than 16 MiB");
}

// The program refuses an endless configuration before it connects (nothing listens on
// port 1, so one that went on would say "cannot connect"), and an endless password file.
TEST(PeerFiles, TheProgramRefusesAnEndlessConfigurationOrPasswordBeforeConnecting) {
  const std::vector<std::vector<std::string>> runs = {
      {"create-session", "--config", "/dev/zero", "--port", "1"},
      {"login", "--admin", "--password-file", "/dev/zero", "--port", "1"},
  };
  for (const auto& args : runs) {
    std::ostringstream out, err;
    EXPECT_EQ(PeerMain(args, nullptr, out, err), kPeerExitFailed) << args[0];
    EXPECT_NE(err.str().find("/dev/zero: larger than 16 MiB"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("cannot connect"), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace ostravix::peer
