/*
 * Binds the outside localization library's C entry points at run time and wraps them with bounds
 * and text conversion. The constructor loads the library from the program folder, and Bind checks
 * its version before resolving the other exports; any failure frees the handle, so Loaded() is
 * false. Each getter checks Loaded() first, because unbound entry points stay null. Texts arrive
 * as zero-terminated UTF-16 and become UTF-8 Strings, and sizes the library reports are bounded
 * before anything is allocated.
 */
#include "core/i18n/localization_library.h"

#include "core/base/module_info.h"
#include "core/base/utf8.h"
#include "outside/localization.h"

namespace ostravix {

// One function pointer per export, typed from the header's declarations so each call is checked
// against them; all start null and only Bind fills them.
struct TLocalizationLibrary::TEntryPoints {
  decltype(&::GetLibraryVersion) GetLibraryVersion = nullptr;
  decltype(&::GetLanguageCount) GetLanguageCount = nullptr;
  decltype(&::GetLanguageList) GetLanguageList = nullptr;
  decltype(&::GetDefaultLanguageID) GetDefaultLanguageID = nullptr;
  decltype(&::GetDefaultSystemLanguageID) GetDefaultSystemLanguageID = nullptr;
  decltype(&::GetLanguageCountryFlagSize) GetLanguageCountryFlagSize = nullptr;
  decltype(&::GetLanguageCountryFlagData) GetLanguageCountryFlagData = nullptr;
  decltype(&::GetLocalizationResourceSize) GetLocalizationResourceSize = nullptr;
  decltype(&::GetLocalizationResourceData) GetLocalizationResourceData = nullptr;
};

namespace {

// Texts longer than this are cut: no identifier or language name comes near it.
constexpr size_t kMaxLibraryTextUnits = 4096;

// Copies units until the terminator or kMaxLibraryTextUnits, so an unterminated text stops after
// 4096 units; "en-US" gives five units and a five-byte String. A null pointer gives an empty
// String.
String FromLibraryText(const uint16_t* text) {
  if (text == nullptr) return {};
  std::u16string units;
  for (size_t i = 0; i < kMaxLibraryTextUnits && text[i] != 0; ++i) units += static_cast<char16_t>(text[i]);
  return Utf16ToUtf8(units);
}

template <class F>
bool BindEntry(HMODULE handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(GetProcAddress(handle, name));
  return entry != nullptr;
}

}  // namespace

TLocalizationLibrary::TLocalizationLibrary(const String& Name) : entries_(std::make_unique<TEntryPoints>()) {
  handle_ = LoadLibraryFromAppFolder(Name);
  // A library that loads but fails Bind is freed at once, so Loaded() reports the same as for an
  // absent file.
  if (handle_ != nullptr && !Bind()) {
    FreeLibraryAndNil(handle_);
    handle_ = nullptr;
  }
}

TLocalizationLibrary::~TLocalizationLibrary() {
  if (handle_ != nullptr) FreeLibraryAndNil(handle_);
}

bool TLocalizationLibrary::Bind() {
  TEntryPoints& e = *entries_;
  // The version export is resolved and called before any other, so a library of another version is
  // refused whatever else it exports.
  if (!BindEntry(handle_, "GetLibraryVersion", e.GetLibraryVersion)) return false;
  int32_t major = 0, minor = 0, release = 0;
  if (e.GetLibraryVersion(&major, &minor, &release) == 0) return false;
  // Only major and minor must match; release is read but never compared.
  if (major != QRV_LOCALIZATION_MAJOR_VERSION || minor != QRV_LOCALIZATION_MINOR_VERSION) return false;
  return BindEntry(handle_, "GetLanguageCount", e.GetLanguageCount) &&
         BindEntry(handle_, "GetLanguageList", e.GetLanguageList) &&
         BindEntry(handle_, "GetDefaultLanguageID", e.GetDefaultLanguageID) &&
         BindEntry(handle_, "GetDefaultSystemLanguageID", e.GetDefaultSystemLanguageID) &&
         BindEntry(handle_, "GetLanguageCountryFlagSize", e.GetLanguageCountryFlagSize) &&
         BindEntry(handle_, "GetLanguageCountryFlagData", e.GetLanguageCountryFlagData) &&
         BindEntry(handle_, "GetLocalizationResourceSize", e.GetLocalizationResourceSize) &&
         BindEntry(handle_, "GetLocalizationResourceData", e.GetLocalizationResourceData);
}

String TLocalizationLibrary::GetDefaultLanguageID() const {
  return Loaded() ? FromLibraryText(entries_->GetDefaultLanguageID()) : String();
}

String TLocalizationLibrary::GetDefaultSystemLanguageID() const {
  return Loaded() ? FromLibraryText(entries_->GetDefaultSystemLanguageID()) : String();
}

int32_t TLocalizationLibrary::GetLanguageCount() const { return Loaded() ? entries_->GetLanguageCount() : 0; }

bool TLocalizationLibrary::GetLanguageList(int32_t count, TLanguageIDDataArray& list) const {
  // On any false return list keeps its old contents, since it is cleared only after the library
  // reports success.
  if (!Loaded() || count < 1 || count > kMaxLocalizationLanguages) return false;
  // Zero-initialized, so name pointers the library leaves unset are null and FromLibraryText turns
  // them into empty Strings.
  std::vector<QrvLocalizationLanguage> entries(static_cast<size_t>(count), QrvLocalizationLanguage{});
  if (entries_->GetLanguageList(entries.data(), count) == 0) return false;
  list.clear();
  for (const auto& entry : entries) {
    list.push_back({FromLibraryText(entry.ID), FromLibraryText(entry.Name), entry.Charset, entry.Index, {}});
  }
  return true;
}

TBytes TLocalizationLibrary::GetLanguageCountryFlag(const String& languageID) const {
  if (!Loaded()) return {};
  const std::u16string id = Utf8ToUtf16(languageID);
  const auto* text = reinterpret_cast<const uint16_t*>(id.c_str());
  const int32_t size = entries_->GetLanguageCountryFlagSize(text);
  // The size call comes first so a buffer is allocated only for 1 byte to 1 MiB.
  if (size <= 0 || size > kMaxCountryFlagSize) return {};
  TBytes flag(static_cast<size_t>(size), 0);
  entries_->GetLanguageCountryFlagData(text, flag.data(), size);
  return flag;
}

bool TLocalizationLibrary::GetLocalizationResource(int32_t resource, TBytes& data) const {
  if (!Loaded()) return false;
  const int32_t size = entries_->GetLocalizationResourceSize(resource);
  if (size <= 0 || size > kMaxLocalizationResourceSize) return false;
  // data is resized before the data call, so after a false return from that call it holds that
  // many zero bytes.
  data.assign(static_cast<size_t>(size), 0);
  return entries_->GetLocalizationResourceData(resource, data.data(), size) != 0;
}

}  // namespace ostravix
