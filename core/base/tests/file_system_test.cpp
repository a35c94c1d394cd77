/*
 * Checks the file helpers on a private temporary directory: CreateEmptyFile creates a file or
 * truncates an existing one, FileExists follows links but is false for dangling links and
 * directories, and DeleteFile reports whether it removed anything.
 */
#include "core/base/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

using namespace ostravix;

namespace {

class FileSystemTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "ostravix_fs_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    // Only the three names the tests create are removed; rmdir fails quietly if anything else is
    // left behind.
    for (const char* name : {"file", "link", "dangling"}) unlink((dir_ + name).c_str());
    rmdir(dir_.c_str());
  }
  // stat follows links; -1 marks a path that cannot be read.
  static long SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
  }
  std::string dir_;
};

TEST_F(FileSystemTest, CreateEmptyFileCreatesAndTruncates) {
  const std::string file = dir_ + "file";
  EXPECT_FALSE(FileExists(file));
  ASSERT_TRUE(CreateEmptyFile(file));
  EXPECT_TRUE(FileExists(file));
  std::ofstream(file) << "content";
  EXPECT_EQ(SizeOf(file), 7);
  ASSERT_TRUE(CreateEmptyFile(file));
  EXPECT_EQ(SizeOf(file), 0);
  // A missing parent directory is not created; the call just reports failure.
  EXPECT_FALSE(CreateEmptyFile(dir_ + "missing/file"));
}

TEST_F(FileSystemTest, FileExistsFollowsLinksAndIgnoresFolders) {
  ASSERT_TRUE(CreateEmptyFile(dir_ + "file"));
  ASSERT_EQ(symlink((dir_ + "file").c_str(), (dir_ + "link").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "none").c_str(), (dir_ + "dangling").c_str()), 0);
  EXPECT_TRUE(FileExists(dir_ + "link"));
  EXPECT_FALSE(FileExists(dir_ + "dangling"));
  EXPECT_FALSE(FileExists(dir_));
}

TEST_F(FileSystemTest, DeleteFileReportsWhetherItDeleted) {
  ASSERT_TRUE(CreateEmptyFile(dir_ + "file"));
  EXPECT_TRUE(DeleteFile(dir_ + "file"));
  EXPECT_FALSE(FileExists(dir_ + "file"));
  EXPECT_FALSE(DeleteFile(dir_ + "file"));
}

}  // namespace
