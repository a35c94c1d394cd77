#include <gtest/gtest.h>

#include "tools/peer/peer_frames.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::peer {
namespace {

using test::TTempFolder;

TEST(PeerFrames, ListsJpegFilesInByteOrderOfTheirNames) {
  TTempFolder folder("ostravix_peer_list");
  for (const char* name : {"b.JPG", "a10.jpg", "a2.jpg", "a.jpeg", "notes.txt", "c.jpg.bak"}) {
    test::WriteFile(folder / name, {1});
  }
  std::filesystem::create_directory(folder.Path() / "d.jpg");  // a folder, not a file
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(ListJpegFiles(folder.Path().string(), files, error)) << error;
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(std::filesystem::path(f).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpeg", "a10.jpg", "a2.jpg", "b.JPG"}));

  EXPECT_FALSE(ListJpegFiles((folder.Path() / "missing").string(), files, error));
  EXPECT_EQ(OpenFolderFrames((folder.Path() / "d.jpg").string(), error), nullptr);
  EXPECT_NE(error.find("no JPEG file"), std::string::npos);
}

TEST(PeerFrames, FolderSourceGivesEachFileWhole) {
  TTempFolder folder("ostravix_peer_folder");
  const TBytes first = test::MakeJpeg(16, 8, 1), second = test::MakeJpeg(8, 16, 2);
  test::WriteFile(folder / "1.jpg", first);
  test::WriteFile(folder / "2.jpg", second);
  std::string error;
  auto source = OpenFolderFrames(folder.Path().string(), error);
  ASSERT_NE(source, nullptr) << error;
  TBytes jpeg;
  ASSERT_TRUE(source->Next(jpeg, error));
  EXPECT_EQ(jpeg, first);
  ASSERT_TRUE(source->Next(jpeg, error));
  EXPECT_EQ(jpeg, second);
  EXPECT_FALSE(source->Next(jpeg, error));
  EXPECT_TRUE(error.empty());
}

TEST(PeerFrames, VideoSourceReencodesEveryFrameAsJpeg) {
  TTempFolder folder("ostravix_peer_video");
  const std::string video = folder / "clip.avi";
  ASSERT_TRUE(test::MakeVideo(video, 64, 48, 12));
  std::string error;
  auto source = OpenVideoFrames(video, error);
  ASSERT_NE(source, nullptr) << error;
  TBytes jpeg;
  int frames = 0;
  while (source->Next(jpeg, error)) {
    int w = 0, h = 0;
    ASSERT_TRUE(test::JpegSize(jpeg, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    ++frames;
  }
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(frames, 12);

  test::WriteFile(folder / "broken.avi", {1, 2, 3, 4});
  EXPECT_EQ(OpenVideoFrames(folder / "broken.avi", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ostravix::peer
