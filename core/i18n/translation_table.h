// Translated texts by text identifier ("IDS_<n>") and language index (from 1), and the
// built-in texts of the default language.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/text_compare.h"
#include "core/base/types.h"

namespace ostravix {

// The language the built-in texts are in: Portuguese (Brazil), index 1.
inline constexpr int kBuiltInLanguageIndex = 1;

struct TBuiltInText {
  int Number;  // the identifier is "IDS_" and this number
  const char* Text;
};

// Exactly the texts the system shows that have a text in the built-in language.
std::span<const TBuiltInText> BuiltInTexts();

// The identifier of a text number: "IDS_" followed by the number in decimal.
String TextIdentifier(int number);

// Identifiers compare without case. Not locked: fill it, then share it read-only.
class TTranslationTable {
public:
  // Sets the text of ID in language index (1 .. the library's language bound; others are
  // ignored).
  void SetText(std::string_view ID, int index, std::string_view text);
  // The text of ID in language index; empty when there is none.
  String GetText(std::string_view ID, int index) const;
  int Count() const { return static_cast<int>(texts_.size()); }

  // Adds the built-in texts as language 1.
  void AddBuiltInTexts();

  // Merges translation data in the resource layout (outside/localization.h): an entry of
  // data replaces the whole entry of the same identifier (every language), other entries
  // are added. Lines without a language delimiter are skipped; ill-formed UTF-8 is repaired.
  void Merge(std::string_view data);

private:
  std::unordered_map<String, std::vector<String>, TextNoCaseHash, TextNoCaseEqual> texts_;
};

}  // namespace ostravix
