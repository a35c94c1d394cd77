// The binding of the outside localization library "QRV32Localization.dll" (the C interface
// in outside/localization.h). It is loaded for each use and freed at its end, never kept.
//
// The library counts as absent, and is freed at once, unless it exports all nine entry
// points and reports version 5.0 exactly (any release number). Nothing is reported.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "platform/dynamic_library.h"

struct QrvLocalizationLanguage;

namespace ostravix {

inline constexpr std::string_view kLocalizationLibraryName = "QRV32Localization.dll";

// One installed language as the library describes it.
struct TLanguageIDData {
  String ID;
  String Name;
  uint8_t Charset = 0;  // the font character set
  int32_t Index = 0;    // the language's number in the translation data, from 1
  TBytes FlagBitmap;    // the country flag picture as the library gives it
};
using TLanguageIDDataArray = std::vector<TLanguageIDData>;

// What the library may hand over: it is trusted code, but a broken one must not make the
// process allocate without bound.
inline constexpr int32_t kMaxLocalizationLanguages = 1000;
inline constexpr int32_t kMaxCountryFlagSize = 1 << 20;
inline constexpr int32_t kMaxLocalizationResourceSize = 64 << 20;

class TLocalizationLibrary {
public:
  // Loads the library by name from the program folder (see LoadLibraryFromAppFolder).
  explicit TLocalizationLibrary(const String& Name = String(kLocalizationLibraryName));
  ~TLocalizationLibrary();
  TLocalizationLibrary(const TLocalizationLibrary&) = delete;
  TLocalizationLibrary& operator=(const TLocalizationLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

  // Empty when the library is absent or gives no text.
  String GetDefaultLanguageID() const;
  String GetDefaultSystemLanguageID() const;
  // 0 when absent.
  int32_t GetLanguageCount() const;
  // The first count languages, without their flags; false when the library reports failure
  // or count is outside 1 .. kMaxLocalizationLanguages.
  bool GetLanguageList(int32_t count, TLanguageIDDataArray& list) const;
  // The language's flag picture; empty when it has none or its size is out of bounds.
  TBytes GetLanguageCountryFlag(const String& languageID) const;
  // The raw (compressed) resource; false when it is empty, out of bounds or not delivered.
  bool GetLocalizationResource(int32_t resource, TBytes& data) const;

private:
  struct TEntryPoints;
  bool Bind();

  HMODULE handle_ = nullptr;
  std::unique_ptr<TEntryPoints> entries_;
};

}  // namespace ostravix
