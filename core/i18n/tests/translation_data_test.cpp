/*
 * Tests how TD_Traducao merges the built-in texts with a fixture library's resource and picks a
 * text by active and default language. Also covers the process-wide instance's lifetime, the
 * built-in table, and TTranslationTable's line format and bounds. Each fixture test gets its own
 * localization state, so language lists and active indexes do not leak between tests.
 */
#include "core/i18n/translation_data.h"

#include <gtest/gtest.h>

#include <set>

#include "core/tests/localization_state.h"
#include "core/i18n/translation_table.h"

namespace ostravix {
namespace {

constexpr const char* kRecordingProfile = "Perfil padrão de gravação de vídeo";
constexpr const char* kViewProfile = "Perfil padrão de visualização de vídeo";

class TranslationDataTest : public testing::Test {
protected:
  ScopedLocalizationState state_;
};

TEST_F(TranslationDataTest, WithoutTheLibraryTextsComeFromTheBuiltInLanguage) {
  LoadLanguageList("LocalizationMissing.dll");
  const TD_Traducao data("LocalizationMissing.dll");
  EXPECT_FALSE(data.Resources().Loaded());
  EXPECT_EQ(data.DefaultLanguageIndex(), 1);
  // Active 0 reads language 1; active 2 has no texts without the library and falls back to the
  // default 1, so all three give the built-in text.
  for (int active : {0, 1, 2}) {
    SCOPED_TRACE(active);
    SetActiveLanguageIndex(active);
    EXPECT_EQ(data.GetTextOrDefault("IDS_33001"), kRecordingProfile);
    EXPECT_EQ(data.GetTextOrDefault("ids_33003"), kViewProfile);
    EXPECT_EQ(data.GetTextOrDefault("IDS_1"), "");
    EXPECT_EQ(data.GetTextOrDefault(""), "");
  }
}

TEST_F(TranslationDataTest, LibraryResourceAddsLanguagesAndReplacesWholeEntries) {
  LoadLanguageList("LocalizationV50.dll");
  const TD_Traducao data("LocalizationV50.dll");
  ASSERT_TRUE(data.Resources().Loaded());
  EXPECT_EQ(data.Resources().Module(), lmLibrary);
  struct Case {
    int active;
    const char* id;
    const char* text;
  };
  // A resource entry replaces the whole built-in entry: IDS_16000's resource entry has no language
  // 1 text, so language 1 reads empty, and with the default also 1 there is nothing to fall back
  // to.
  const Case cases[] = {
      {2, "IDS_33001", "Default video recording profile"},
      {3, "IDS_33001", "Perfil predeterminado de grabación de vídeo"},
      {1, "IDS_33001", kRecordingProfile},
      {2, "IDS_33003", kViewProfile},  // no English text: the default language's
      {3, "IDS_33003", "Perfil predeterminado de visualización"},
      {1, "IDS_90000", "Linha um\nLinha dois"},
      {2, "IDS_90000", "Line one\nLine two \\n"},
      {2, "IDS_16000", "Recording"},
      {1, "IDS_16000", ""},  // the resource's entry replaced the built-in one
      {2, "IDS_42001", "Erro no parsing do HTTP"},  // built-in, untouched by the resource
      {2, "a line without a language delimiter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " in " + std::to_string(c.active));
    SetActiveLanguageIndex(c.active);
    EXPECT_EQ(data.GetTextOrDefault(c.id), c.text);
  }
}

TEST_F(TranslationDataTest, MissingTextsComeFromTheLibrarysDefaultLanguage) {
  LoadLanguageList("LocalizationSystemUnknown.dll");  // default language es-ES, index 3
  const TD_Traducao data("LocalizationSystemUnknown.dll");
  EXPECT_EQ(data.DefaultLanguageIndex(), 3);
  SetActiveLanguageIndex(2);
  EXPECT_EQ(data.GetTextOrDefault("IDS_33003"), "Perfil predeterminado de visualización");
  EXPECT_EQ(data.GetTextOrDefault("IDS_10000"), "");  // built-in texts are language 1 only
}

// Both libraries leave Resources unloaded, and the built-in texts answer as though no library were
// present.
TEST_F(TranslationDataTest, UnusableResourceLeavesTheBuiltInTextsAlone) {
  for (const char* library : {"LocalizationBadResource.dll", "LocalizationNoResourceData.dll"}) {
    SCOPED_TRACE(library);
    const TD_Traducao data(library);
    EXPECT_FALSE(data.Resources().Loaded());
    SetActiveLanguageIndex(1);
    EXPECT_EQ(data.GetTextOrDefault("IDS_33001"), kRecordingProfile);
  }
}

// Each lookup after FreeTranslationData builds a new instance; CreateTranslationData builds one
// ahead of the lookup.
TEST_F(TranslationDataTest, ProcessLookupCreatesTheDataAgainAfterItWasFreed) {
  SetActiveLanguageIndex(1);
  EXPECT_EQ(GetLocalizedText("IDS_42000"), "Erro de conexão: %d (%s)");
  FreeTranslationData();
  EXPECT_EQ(GetLocalizedText("IDS_201001"), "Troca de perfil de gravação");
  FreeTranslationData();
  CreateTranslationData();
  EXPECT_EQ(GetLocalizedText("IDS_201000"), "Gravação de borda");
}

// Numbers must be unique and every built-in text non-empty; three long texts are compared whole as
// they appear in language 1.
TEST(BuiltInTextsTest, EachIdentifierHasOneNonEmptyText) {
  std::set<int> numbers;
  for (const auto& entry : BuiltInTexts()) {
    EXPECT_TRUE(numbers.insert(entry.Number).second) << entry.Number;
    EXPECT_NE(std::string(entry.Text), "") << entry.Number;
  }
  TTranslationTable table;
  table.AddBuiltInTexts();
  EXPECT_EQ(table.GetText("IDS_10016", 1),
            "Atenção: A configuração de compressão de vídeo do Encoder no seu equipamento deve estar "
            "configurada em \"MPEG4 Compliant\"");
  EXPECT_EQ(table.GetText("IDS_10020", 1), "O método de streaming do seu equipamento deve estar configurado como TCP");
  EXPECT_EQ(table.GetText("IDS_41013", 1), "Veículo");
}

TEST(TranslationTableTest, MergeReadsEntriesLineByLine) {
  TTranslationTable table;
  table.SetText("IDS_1", 1, "um");
  table.SetText("IDS_2", 2, "two");
  // Lines are split at LF and a trailing CR is dropped; the blank line, the line without a
  // delimiter and the one with an empty identifier are skipped.
  table.Merge(
      "IDS_2\x01" "dois\r\n"
      "\n"
      "no delimiter\n"
      "\x01without identifier\n"
      "IDS_3\x01\x01three\x01\xFF");
  EXPECT_EQ(table.GetText("IDS_1", 1), "um");
  // IDS_2's line replaces its whole entry, so its earlier language 2 text is gone.
  EXPECT_EQ(table.GetText("IDS_2", 1), "dois");
  EXPECT_EQ(table.GetText("IDS_2", 2), "");
  EXPECT_EQ(table.GetText("ids_3", 2), "three");
  // The fields after the identifier are languages 1, 2 and 3 in turn: an empty field gives an
  // empty text, and the invalid last byte comes back repaired as valid UTF-8.
  EXPECT_EQ(table.GetText("IDS_3", 3), "\xEF\xBF\xBD");
  EXPECT_EQ(table.GetText("IDS_3", 4), "");
  // IDS_1 kept, IDS_2 replaced, IDS_3 added: three entries.
  EXPECT_EQ(table.Count(), 3);
}

TEST(TranslationTableTest, LanguageIndexesOutsideTheBoundAreIgnored) {
  TTranslationTable table;
  // SetText ignores index 0 and kMaxLocalizationLanguages + 1, so no entry is created.
  table.SetText("IDS_1", 0, "zero");
  table.SetText("IDS_1", kMaxLocalizationLanguages + 1, "too far");
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.GetText("IDS_1", 0), "");
  EXPECT_EQ(TextIdentifier(33001), "IDS_33001");
}

}  // namespace
}  // namespace ostravix
