#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/i18n/translated_texts.h"

namespace ostravix {
namespace {

// Readers see either no text or the whole translated one while a handler reloads and clears.
TEST(TranslatedTextsThreadsTest, ReadersNeverSeeAHalfLoadedText) {
  TTranslatedTexts<1> texts({"IDS_201001"});
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  std::atomic<int> odd{0};
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const String text = texts.Text(0);
        if (!text.empty() && text != "Troca de perfil de gravação") ++odd;
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    texts.Load();
    texts.Clear();
  }
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(odd.load(), 0);
}

}  // namespace
}  // namespace ostravix
