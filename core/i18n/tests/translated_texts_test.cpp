/*
 * Checks that TTranslatedTexts gives empty texts before Load and after Clear, and the looked-up
 * texts, in order, in between.
 */
#include "core/i18n/translated_texts.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

TEST(TranslatedTextsTest, EmptyUntilLoadedAndAfterClear) {
  TTranslatedTexts<2> texts({"IDS_201000", "IDS_16000"});
  EXPECT_EQ(texts.Text(0), "");
  texts.Load();
  EXPECT_EQ(texts.Text(0), "Gravação de borda");
  EXPECT_EQ(texts.Text(1), "Gravação");
  texts.Clear();
  EXPECT_EQ(texts.Text(1), "");
}

}  // namespace
}  // namespace ostravix
