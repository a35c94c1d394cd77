/*
 * Builds the translation data from the built-in texts with the library resource merged over them.
 * One process-wide instance is kept behind instanceLock, and lookups share it through shared_ptr.
 */
#include "core/i18n/translation_data.h"

#include <memory>
#include <mutex>

#include "core/base/compression.h"
#include "core/i18n/localization_library.h"

namespace ostravix {
namespace {

std::mutex instanceLock;
std::shared_ptr<const TD_Traducao> instance;

// The process's translation data, created when missing. Lookups hold their own reference,
// so freeing it never pulls it from under a lookup on another thread.
std::shared_ptr<const TD_Traducao> Instance() {
  std::lock_guard<std::mutex> guard(instanceLock);
  if (!instance) instance = std::make_shared<const TD_Traducao>();
  return instance;
}

}  // namespace

TLocalizationResources::TLocalizationResources(TLocalizationModuleType Module, const String& libraryName)
    : module_(Module) {
  const int resource = LocalizationResourceNumber(Module);
  TLocalizationLibrary library(libraryName);
  TBytes compressed;
  // Resource 0 marks a module without a resource; either failure leaves loaded_ false and stream_
  // empty.
  if (resource == 0 || !library.GetLocalizationResource(resource, compressed)) return;
  stream_ = DecompressBytes(compressed);
  loaded_ = !stream_.empty();
}

void TLocalizationResources::LoadToLang(TTranslationTable& Lang) const {
  if (!loaded_) return;
  Lang.Merge(std::string_view(reinterpret_cast<const char*>(stream_.data()), stream_.size()));
}

TD_Traducao::TD_Traducao(const String& libraryName)
    : resources_(lmLibrary, libraryName), defaultIndex_(LanguageList().DefaultIndex()) {
  table_.AddBuiltInTexts();
  resources_.LoadToLang(table_);
}

String TD_Traducao::GetTextOrDefault(std::string_view TextID) const {
  const int active = GetActiveLanguageIndex();
  const int language = active >= 1 ? active : kBuiltInLanguageIndex;
  String text = table_.GetText(TextID, language);
  // For example, with active 2, a text missing in language 2 and defaultIndex_ 1, the second
  // lookup in language 1 answers.
  if (text.empty() && language != defaultIndex_) text = table_.GetText(TextID, defaultIndex_);
  return text;
}

String GetLocalizedText(std::string_view TextID) { return Instance()->GetTextOrDefault(TextID); }

void CreateTranslationData() { Instance(); }

void FreeTranslationData() {
  // old is declared before the guard, so it is destroyed after the unlock: the dropped instance is
  // destroyed outside the lock, and only once no lookup still holds it.
  std::shared_ptr<const TD_Traducao> old;
  std::lock_guard<std::mutex> guard(instanceLock);
  old.swap(instance);
}

}  // namespace ostravix
