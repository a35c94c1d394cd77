// The libraries as the program loads them: by absolute path from the program folder, with
// their entry points bound by name.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "outside/codec_jpeg.h"
#include "outside/codecs.h"
#include "outside/image_utils.h"

namespace {

struct Library {
  const char* file;
  std::vector<const char*> names;
  int major, minMinor;
};

const Library kLibraries[] = {
    {QRV_CODEC_JPEG_LIBRARY,
     {"JPEGCreateDecoder", "JPEGFreeDecoder", "JPEGRead", "JPEGReadScaled", "JPEGDecode", "JPEGCreateEncoder",
      "JPEGFreeEncoder", "JPEGEncode", "GetMajorVersion", "GetMinorVersion", "GetBugfixVersion"},
     1, 1},
    {QRV_IMAGE_UTILS_LIBRARY,
     {"ResizeRGB24Nearest", "ResizeRGB24Linear", "ConvertYUV420ToBGR", "ConvertYUV420ToRGB", "ConvertYCbCr420ToBGR",
      "ConvertYCbCr420ToRGB", "GetMajorVersion", "GetMinorVersion", "GetBugfixVersion"},
     1, 2},
    {QRV_CODECS_LIBRARY,
     {"CreateVideoDecoder", "DecodeVideoPacket", "GetAVFrameData", "FreeAVFrame", "FreeAVCodec", "GetMajorVersion",
      "GetMinorVersion", "GetBugfixVersion"},
     4, 0},
};

// The string a dynamic-section tag names, or empty when the tag is absent.
std::string DynamicString(void* handle, Elf64_Sxword tag) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return "";
  const char* strings = nullptr;
  Elf64_Xword offset = 0;
  bool found = false;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    if (d->d_tag == tag) offset = d->d_un.d_val, found = true;
  }
  return found && strings != nullptr ? std::string(strings + offset) : "";
}

void PrintTo(const Library& lib, std::ostream* os) { *os << lib.file; }

class OutsideLibrary : public ::testing::TestWithParam<Library> {};

TEST_P(OutsideLibrary, LoadsFromTheProgramFolderWithEveryEntryPointAndAPassingVersion) {
  const Library& lib = GetParam();
  const std::string path = std::string(OSTRAVIX_PROGRAM_DIR) + "/" + lib.file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : lib.names) EXPECT_NE(dlsym(handle, name), nullptr) << name;
  auto major = reinterpret_cast<TGetVersion>(dlsym(handle, "GetMajorVersion"));
  auto minor = reinterpret_cast<TGetVersion>(dlsym(handle, "GetMinorVersion"));
  ASSERT_TRUE(major && minor);
  EXPECT_EQ(major(), lib.major);
  EXPECT_GE(minor(), lib.minMinor);
  EXPECT_EQ(DynamicString(handle, DT_RUNPATH), "$ORIGIN");
  EXPECT_EQ(DynamicString(handle, DT_RPATH), "");
  // Left loaded, as the program leaves them: libavcodec's dependencies keep blocks from
  // their start-up that an unload would turn into leaks.
}

INSTANTIATE_TEST_SUITE_P(All, OutsideLibrary, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) {
                           const std::string file = info.param.file;  // lib<name>.so
                           return file.substr(3, file.size() - 6);
                         });

}  // namespace
