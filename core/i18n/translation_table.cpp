/*
 * Keeps translated texts per identifier as one vector per identifier, with language n in slot n-1.
 * SetText writes one slot and grows the vector as needed, and GetText reads one slot back.
 * AddBuiltInTexts fills language 1 from the built-in list. Merge splits resource data into lines,
 * cuts each line at the language delimiter, unescapes the pieces and replaces whole entries.
 */
#include "core/i18n/translation_table.h"

#include "core/i18n/localization_library.h"
#include "core/base/utf8.h"

namespace ostravix {
namespace {

constexpr char kLanguageDelimiter = '\x01';

// A resource text with its escapes resolved: "\n" is a line break, "\\" a backslash.
String Unescape(std::string_view text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits one entry line into its identifier and its texts (language 1 first).
bool ParseEntry(std::string_view line, std::string_view& id, std::vector<String>& texts) {
  // The identifier is everything before the first delimiter, and each further delimiter starts
  // another text: "id", delimiter, "a", delimiter, "b" gives id with texts a and b. A trailing
  // delimiter adds an empty text, and texts past the language bound are dropped.
  size_t pos = line.find(kLanguageDelimiter);
  if (pos == std::string_view::npos) return false;
  id = line.substr(0, pos);
  texts.clear();
  while (pos != std::string_view::npos && texts.size() < static_cast<size_t>(kMaxLocalizationLanguages)) {
    const size_t next = line.find(kLanguageDelimiter, pos + 1);
    const size_t end = next == std::string_view::npos ? line.size() : next;
    texts.push_back(Unescape(line.substr(pos + 1, end - pos - 1)));
    pos = next;
  }
  // A line that starts with the delimiter has an empty identifier and is rejected, although texts
  // has already been filled by then.
  return !id.empty();
}

}  // namespace

String TextIdentifier(int number) { return "IDS_" + std::to_string(number); }

void TTranslationTable::SetText(std::string_view ID, int index, std::string_view text) {
  if (index < 1 || index > kMaxLocalizationLanguages) return;
  // operator[] creates an empty entry for a new ID, so setting only language 3 leaves slots 1 and
  // 2 as empty strings.
  auto& texts = texts_[String(ID)];
  if (texts.size() < static_cast<size_t>(index)) texts.resize(static_cast<size_t>(index));
  texts[static_cast<size_t>(index) - 1] = String(text);
}

String TTranslationTable::GetText(std::string_view ID, int index) const {
  const auto it = texts_.find(ID);
  // A missing identifier, an index below 1 and a slot past the stored vector all give an empty
  // string, the same as a slot that holds an empty text.
  if (it == texts_.end() || index < 1 || static_cast<size_t>(index) > it->second.size()) return {};
  return it->second[static_cast<size_t>(index) - 1];
}

void TTranslationTable::AddBuiltInTexts() {
  for (const auto& entry : BuiltInTexts()) SetText(TextIdentifier(entry.Number), kBuiltInLanguageIndex, entry.Text);
}

void TTranslationTable::Merge(std::string_view data) {
  const String text = SanitizeUtf8(data);
  // The views below point into text, which lives until Merge returns.
  std::string_view rest = text;
  std::vector<String> texts;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    // The last line needs no newline, and a final newline ends the loop without producing an empty
    // line.
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view id;
    // Assignment replaces the whole vector, so any language the merged line lacks is lost for that
    // identifier.
    if (ParseEntry(line, id, texts)) texts_[String(id)] = texts;
  }
}

}  // namespace ostravix
