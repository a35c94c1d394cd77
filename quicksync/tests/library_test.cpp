// The shared library as the program loads it. No render node of a GPU exists on the build
// and CI machines, so there "no decoder" is what the library must answer, cleanly.
#include <dlfcn.h>
#include <glob.h>
#include <gtest/gtest.h>

#include <string>

#include "quicksync/qrv32_quicksync.h"

namespace {

class SharedLibrary {
public:
  SharedLibrary() : handle_(dlopen(QRV_QUICKSYNC_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~SharedLibrary() {
    if (handle_) dlclose(handle_);
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  template <class F>
  F Find(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

private:
  void* handle_;
};

bool RenderNodeExists() {
  glob_t found{};
  const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

using TGetVersion = int32_t (*)();

TEST(QuickSyncLibrary, IsVersionOnePointOneOfMajorOne) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.Loaded()) << dlerror();
  auto major = lib.Find<TGetVersion>("GetMajorVersion");
  auto minor = lib.Find<TGetVersion>("GetMinorVersion");
  auto bugfix = lib.Find<TGetVersion>("GetBugfixVersion");
  ASSERT_TRUE(major && minor && bugfix);
  EXPECT_EQ(major(), 1);
  EXPECT_EQ(minor(), 1);
  EXPECT_EQ(bugfix(), 0);
  // Nothing of the library's own code is visible from outside.
  EXPECT_EQ(lib.Find<void*>("_ZN8ostravix9quicksync17TQuickSyncDecoder6CreateEi"), nullptr);
}

TEST(QuickSyncLibrary, WithoutAGPUNoDecoderIsMadeAndNothingIsLeftAllocated) {
  if (RenderNodeExists()) GTEST_SKIP() << "this machine has a GPU render node";
  SharedLibrary lib;
  ASSERT_TRUE(lib.Loaded()) << dlerror();
  auto create = lib.Find<TQuickSyncCreateVideoDecoder>("CreateVideoDecoder");
  auto free = lib.Find<TQuickSyncFreeVideoDecoder>("FreeVideoDecoder");
  auto decode = lib.Find<TQuickSyncDecodeVideoFrame>("DecodeVideoFrame");
  ASSERT_TRUE(create && free && decode);
  EXPECT_EQ(create(QRV_QUICKSYNC_CODEC_H264), nullptr);
  EXPECT_EQ(create(QRV_QUICKSYNC_CODEC_H265), nullptr);
  free(nullptr);
  const uint8_t frame[] = {0, 0, 1, 0x65, 0};
  uint8_t* plane = nullptr;
  int32_t value = -1;
  EXPECT_EQ(decode(nullptr, frame, sizeof frame, 1, &value, &plane, &value, &value, &value, &value),
            QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_EQ(plane, nullptr);
  EXPECT_EQ(value, -1);
  // Leaks would be reported by the sanitizer at exit.
}

}  // namespace
