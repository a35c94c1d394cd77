// The shared library as a program loads it: from its folder, with the lens SDK found
// beside it, and without touching the caller's floating-point settings.
#include <dlfcn.h>
#include <fenv.h>
#include <gtest/gtest.h>

#include "dewarp/qrv_dewarp.h"
#include "outside/lens_sdk.h"

namespace {

TEST(DewarpLibrary, LoadsWithTheLensSDKAndLeavesTheFloatingPointSettingsAlone) {
  fesetround(FE_UPWARD);
  feenableexcept(FE_DIVBYZERO | FE_INVALID);  // a library that computes at load time would trap
  void* library = dlopen(QRV_DEWARP_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  const int exceptions = fegetexcept(), rounding = fegetround();
  fesetenv(FE_DFL_ENV);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(exceptions, FE_DIVBYZERO | FE_INVALID);
  EXPECT_EQ(rounding, FE_UPWARD);

  auto count = reinterpret_cast<decltype(&GetLensDescriptionCount)>(dlsym(library, "GetLensDescriptionCount"));
  auto lenses = reinterpret_cast<decltype(&GetLensDescription)>(dlsym(library, "GetLensDescription"));
  auto create = reinterpret_cast<decltype(&NewInterface)>(dlsym(library, "NewInterface"));
  auto destroy = reinterpret_cast<decltype(&DeleteInterface)>(dlsym(library, "DeleteInterface"));
  ASSERT_TRUE(count && lenses && create && destroy);
  EXPECT_EQ(count(), 3);
  EXPECT_STREQ(lenses()[0].Name, "EQD180");
  QRVDewarpHandle handle = create();
  EXPECT_NE(handle, nullptr);
  destroy(handle);
  // No version pair: the program takes this library as it is.
  EXPECT_EQ(dlsym(library, "GetMajorVersion"), nullptr);
  dlclose(library);
}

}  // namespace
