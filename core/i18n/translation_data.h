// The translation data every module looks its texts up in: the built-in Portuguese (Brazil)
// texts, merged with the library module's resource of the outside localization library
// when that library is present.
//
// GetLocalizedText is the lookup for everyone. The process's TD_Traducao is created by the
// deferred library initialization, or earlier by the first lookup from any thread, and
// freed by the finalization; a lookup after that creates it again.
#pragma once

#include <string_view>

#include "core/i18n/localization.h"
#include "core/i18n/translation_table.h"
#include "core/base/types.h"

namespace ostravix {

// One module's translation data from the outside library.
class TLocalizationResources {
public:
  // Reads the module's resource from the library (loaded for the call, then freed) and
  // inflates it. Loaded stays false without the library or with an empty or damaged
  // resource.
  explicit TLocalizationResources(TLocalizationModuleType Module,
                                  const String& libraryName = String(kLocalizationLibraryName));

  TLocalizationModuleType Module() const { return module_; }
  bool Loaded() const { return loaded_; }
  // The inflated resource.
  const TBytes& Stream() const { return stream_; }

  // When loaded, merges the resource into Lang (see TTranslationTable::Merge).
  void LoadToLang(TTranslationTable& Lang) const;

private:
  TLocalizationModuleType module_;
  bool loaded_ = false;
  TBytes stream_;
};

class TD_Traducao {
public:
  // The built-in texts, then the library's resource over them; the default language is the
  // language list's default index as it stands now.
  explicit TD_Traducao(const String& libraryName = String(kLocalizationLibraryName));

  // The text in the active language (language 1 while none is set), else in the default
  // language; empty for an identifier without a text. The active language is read at each
  // lookup, so a language-change handler sees the new language whatever its place in the
  // notification order.
  String GetTextOrDefault(std::string_view TextID) const;

  int DefaultLanguageIndex() const { return defaultIndex_; }
  const TLocalizationResources& Resources() const { return resources_; }

private:
  TTranslationTable table_;
  TLocalizationResources resources_;
  int defaultIndex_;
};

// The text of TextID from the process's translation data, created first if need be.
// Thread-safe.
String GetLocalizedText(std::string_view TextID);

// The deferred initialization and finalization of the process's translation data.
void CreateTranslationData();
void FreeTranslationData();

}  // namespace ostravix
