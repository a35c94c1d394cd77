/*
 * Tests the peer's frame sources against folders and files made on the spot. ListFrameFiles picks
 * a folder's frame kind and orders its files. OpenFolderFrames and OpenVideoFrames build on it and
 * give a source whose Next fills one TFrame per call. Next returns false at the end, with the
 * error left empty only when nothing went wrong. H264FrameTypeOf decides, unit by unit, whether an
 * H.264 file is sent as a key frame.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/protocol/command_frame.h"
#include "tools/peer/peer_frames.h"
#include "tools/tests/peer_test_h264.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::peer {
namespace {

using test::TTempFolder;

// Keeps only the file names, so expectations do not depend on where the temporary folder was made.
std::vector<std::string> NamesOf(const std::vector<std::string>& Files) {
  std::vector<std::string> names;
  for (const auto& f : Files) names.push_back(std::filesystem::path(f).filename().string());
  return names;
}

// Extensions match in any case ("b.JPG") but must end the name ("c.jpg.bak" is left out). Order is
// by bytes, not by number: '.' (0x2E) sorts before '1', and '1' before '2', so a.jpeg, a10.jpg,
// a2.jpg.
TEST(PeerFrames, ListsJpegFilesInByteOrderOfTheirNames) {
  TTempFolder folder("ostravix_peer_list");
  for (const char* name : {"b.JPG", "a10.jpg", "a2.jpg", "a.jpeg", "notes.txt", "c.jpg.bak"}) {
    test::WriteFile(folder / name, {1});
  }
  std::filesystem::create_directory(folder.Path() / "d.jpg");  // a folder, not a file
  std::vector<std::string> files;
  TFolderKind kind = TFolderKind::None;
  std::string error;
  ASSERT_TRUE(ListFrameFiles(folder.Path().string(), files, kind, error)) << error;
  EXPECT_EQ(NamesOf(files), (std::vector<std::string>{"a.jpeg", "a10.jpg", "a2.jpg", "b.JPG"}));
  EXPECT_EQ(kind, TFolderKind::Jpeg);

  // A missing folder fails the listing, while a folder with no frame files (the empty directory
  // "d.jpg") lists and only fails when opened, with the message naming every accepted extension.
  EXPECT_FALSE(ListFrameFiles((folder.Path() / "missing").string(), files, kind, error));
  EXPECT_EQ(OpenFolderFrames((folder.Path() / "d.jpg").string(), error), nullptr);
  EXPECT_NE(error.find("no JPEG (.jpg, .jpeg) or H.264 (.h264, .264) file"), std::string::npos) << error;
}

TEST(PeerFrames, ListsH264FilesAndRefusesAFolderMixingThemWithJpegFiles) {
  TTempFolder folder("ostravix_peer_list_h264");
  for (const char* name : {"b.264", "a.H264", "c.h264.bak", "notes.txt", "a.h265"}) test::WriteFile(folder / name, {1});
  std::filesystem::create_directory(folder.Path() / "d.jpg");  // a folder does not count
  std::vector<std::string> files;
  TFolderKind kind = TFolderKind::None;
  std::string error;
  ASSERT_TRUE(ListFrameFiles(folder.Path().string(), files, kind, error)) << error;
  EXPECT_EQ(NamesOf(files), (std::vector<std::string>{"a.H264", "b.264"}));
  EXPECT_EQ(kind, TFolderKind::H264);

  // One JPEG file is enough to turn a valid H.264 folder into a refused one, both when listing and
  // when opening.
  test::WriteFile(folder / "e.jpg", {1});
  EXPECT_FALSE(ListFrameFiles(folder.Path().string(), files, kind, error));
  EXPECT_NE(error.find("holds both JPEG and H.264 files"), std::string::npos) << error;
  EXPECT_EQ(OpenFolderFrames(folder.Path().string(), error), nullptr);
  EXPECT_NE(error.find("holds both JPEG and H.264 files"), std::string::npos) << error;

  // Listing an empty folder succeeds with kind None; opening it is what refuses it.
  TTempFolder empty("ostravix_peer_list_none");
  test::WriteFile(empty / "notes.txt", {1});
  ASSERT_TRUE(ListFrameFiles(empty.Path().string(), files, kind, error));
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(kind, TFolderKind::None);
  EXPECT_EQ(OpenFolderFrames(empty.Path().string(), error), nullptr);
  EXPECT_NE(error.find("no JPEG"), std::string::npos) << error;
}

// The low five bits of a NAL header byte give its type: 0x65 and 0x25 both give 5 (IDR), 0x41
// gives 1, 0x67 gives 7 (SPS), 0x68 gives 8 (PPS), 0x06 gives 6 (SEI). So nal_ref_idc does not
// matter, only the type does.
TEST(PeerFrames, AnH264UnitIsAKeyFrameWhenItHoldsAnIdrSlice) {
  struct TCase {
    const char* Name;
    TBytes Unit;
    int32_t Type;
  };
  const TBytes sps = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E}, pps = {0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  auto concat = [](std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Only a 0x65 that follows a full 3- or 4-byte start code and has bytes after it counts. A
  // header byte at the very end, a short "0 1" prefix, or a start code with nothing after it all
  // yield a plain frame.
  const std::vector<TCase> cases = {
      {"SPS, PPS and an IDR slice, 4-byte start codes", concat({sps, pps, {0, 0, 0, 1, 0x65, 0x88, 0x84}}),
       kH264KeyFrameType},
      {"an IDR slice behind a 3-byte start code", {0, 0, 1, 0x65, 0x88, 0x84}, kH264KeyFrameType},
      {"an IDR slice with nal_ref_idc 1", {0, 0, 1, 0x25, 0x88, 0x84}, kH264KeyFrameType},
      {"an IDR slice after an SEI", {0, 0, 0, 1, 0x06, 0x05, 0x01, 0xFF, 0, 0, 1, 0x65, 0x88, 0x84}, kH264KeyFrameType},
      {"a non-IDR slice", {0, 0, 0, 1, 0x41, 0x9A, 0x02}, kH264FrameType},
      {"a non-IDR slice and an SEI", {0, 0, 1, 0x06, 0x05, 0x01, 0, 0, 1, 0x01, 0x9A, 0x02}, kH264FrameType},
      {"parameter sets alone", concat({sps, pps}), kH264FrameType},
      {"0x65 behind no start code", {0, 1, 0x65, 0x88, 0x84, 0x00}, kH264FrameType},
      {"a start code cut off at the end", {0, 0, 1, 0x41, 0x9A, 0x02, 0, 0, 1}, kH264FrameType},
      {"an IDR header cut off at the end", {0, 0, 1, 0x41, 0x9A, 0x02, 0, 0, 0, 1, 0x65}, kH264FrameType},
      {"a lone 4-byte start code", {0, 0, 0, 1}, kH264FrameType},
      {"an empty file", {}, kH264FrameType},
  };
  for (const TCase& c : cases) EXPECT_EQ(H264FrameTypeOf(c.Unit), c.Type) << c.Name;
}

TEST(PeerFrames, FolderSourceGivesEachFileWhole) {
  TTempFolder folder("ostravix_peer_folder");
  const TBytes first = test::MakeJpeg(16, 8, 1), second = test::MakeJpeg(8, 16, 2);
  test::WriteFile(folder / "1.jpg", first);
  test::WriteFile(folder / "2.jpg", second);
  std::string error;
  auto source = OpenFolderFrames(folder.Path().string(), error);
  ASSERT_NE(source, nullptr) << error;
  TFrame frame;
  ASSERT_TRUE(source->Next(frame, error));
  EXPECT_EQ(frame.Data, first);
  EXPECT_EQ(frame.Type, kJpegFrameType);
  ASSERT_TRUE(source->Next(frame, error));
  EXPECT_EQ(frame.Data, second);
  // A false return with an empty error marks the end of the files, as distinct from a failure.
  EXPECT_FALSE(source->Next(frame, error));
  EXPECT_TRUE(error.empty());
}

// The size is judged before reading. The frame stays empty, and the sparse file costs no disk for
// its size.
TEST(PeerFrames, AFileLargerThanAFrameMayBeIsRefusedUnread) {
  TTempFolder folder("ostravix_peer_folder");
  test::WriteFile(folder / "1.jpg", test::MakeJpeg(16, 8, 1));
  // Sparse: the test writes nothing of its size.
  std::filesystem::resize_file(folder / "1.jpg", kDefaultMaxCommandFrameSize + 1);
  std::string error;
  auto source = OpenFolderFrames(folder.Path().string(), error);
  ASSERT_NE(source, nullptr) << error;
  TFrame frame;
  EXPECT_FALSE(source->Next(frame, error));
  EXPECT_NE(error.find("larger than a frame may be"), std::string::npos) << error;
  EXPECT_TRUE(frame.Data.empty());
}

TEST(PeerFrames, H264FolderSourceTypesEachEncodedUnitByItsKeyFrameFlag) {
  TTempFolder folder("ostravix_peer_folder_h264");
  // Nine units with a key frame every fourth one give keys at units 0, 4 and 8, hence the bound of
  // 3 below. Fewer units means the encoder library could not be used.
  const auto units = test::MakeH264Folder(folder, 9, 4);
  ASSERT_EQ(units.size(), 9u) << "libx264 is missing";
  std::string error;
  auto source = OpenFolderFrames(folder.Path().string(), error);
  ASSERT_NE(source, nullptr) << error;
  TFrame frame;
  int keys = 0;
  for (const auto& unit : units) {
    ASSERT_TRUE(source->Next(frame, error)) << error;
    EXPECT_EQ(frame.Data, unit.Data);
    EXPECT_EQ(frame.Type, unit.Key ? kH264KeyFrameType : kH264FrameType);
    keys += unit.Key;
  }
  EXPECT_FALSE(source->Next(frame, error));
  EXPECT_TRUE(units[0].Key);
  EXPECT_GE(keys, 3);  // every fourth unit at least
}

// A 64x48 clip of 12 frames must come back as 12 JPEG frames of the same size, ending with an
// empty error. A 4-byte file that is no video is refused at open, not at the first Next.
TEST(PeerFrames, VideoSourceReencodesEveryFrameAsJpeg) {
  TTempFolder folder("ostravix_peer_video");
  const std::string video = folder / "clip.avi";
  ASSERT_TRUE(test::MakeVideo(video, 64, 48, 12));
  std::string error;
  auto source = OpenVideoFrames(video, error);
  ASSERT_NE(source, nullptr) << error;
  TFrame frame;
  int frames = 0;
  while (source->Next(frame, error)) {
    int w = 0, h = 0;
    EXPECT_EQ(frame.Type, kJpegFrameType);
    ASSERT_TRUE(test::JpegSize(frame.Data, w, h));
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
