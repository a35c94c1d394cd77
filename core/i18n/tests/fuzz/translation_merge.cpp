// The translation resource comes from the outside localization library, which may be broken:
// any bytes must merge without a fault into a table holding the built-in texts. Every text
// the data names is UTF-8 within the language bound, entries it does not name keep their
// built-in text, and merging the same data again changes nothing.
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/base/text_compare.h"
#include "core/base/utf8.h"
#include "core/i18n/localization_library.h"
#include "core/i18n/translation_table.h"

namespace ostravix {
namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The identifiers the data has entries for (an identifier is what precedes the first
// language delimiter), as the merge reads them: repaired UTF-8, lines cut at LF.
std::set<String, TextNoCaseLess> NamedIdentifiers(std::string_view data) {
  const String text = SanitizeUtf8(data);
  std::set<String, TextNoCaseLess> ids;
  size_t start = 0;
  while (start < text.size()) {
    const size_t eol = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, eol - start);
    const size_t delimiter = line.find('\x01');
    if (delimiter != std::string_view::npos && delimiter > 0) ids.insert(String(line.substr(0, delimiter)));
    start = eol + 1;
  }
  return ids;
}

void CheckEntry(const TTranslationTable& table, const String& id) {
  for (int index = 1; index <= 3; ++index) Check(IsValidUtf8(table.GetText(id, index)));
  Check(table.GetText(id, kMaxLocalizationLanguages + 1).empty() && table.GetText(id, 0).empty());
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TTranslationTable table;
  table.AddBuiltInTexts();
  const int builtIn = table.Count();
  table.Merge(text);
  const auto ids = NamedIdentifiers(text);
  Check(table.Count() >= builtIn && table.Count() <= builtIn + int(ids.size()));
  TTranslationTable again = table;
  again.Merge(text);
  Check(again.Count() == table.Count());
  for (const String& id : ids) {
    CheckEntry(table, id);
    for (int index = 1; index <= 3; ++index) Check(again.GetText(id, index) == table.GetText(id, index));
  }
  // Entries the data does not name keep their built-in text.
  for (const TBuiltInText& entry : BuiltInTexts()) {
    const String id = TextIdentifier(entry.Number);
    if (!ids.contains(id)) Check(table.GetText(id, kBuiltInLanguageIndex) == entry.Text);
  }
  return 0;
}
