/*
 * Starts eight threads behind a spin barrier right after the data is freed, so their first lookups
 * race to create the process instance, and thread 0 frees it again after its lookup. All must read
 * the same text in each of twenty rounds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/i18n/translation_data.h"

namespace ostravix {
namespace {

TEST(TranslationDataThreadsTest, FirstLookupsFromManyThreadsAtOnceAgree) {
  for (int round = 0; round < 20; ++round) {
    FreeTranslationData();
    std::atomic<int> waiting{8};
    std::vector<std::string> texts(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&, i] {
        --waiting;
        while (waiting.load() > 0) std::this_thread::yield();
        texts[i] = GetLocalizedText("IDS_33001");
        if (i == 0) FreeTranslationData();
      });
    }
    for (auto& t : threads) t.join();
    for (const auto& text : texts) EXPECT_EQ(text, "Perfil padrão de gravação de vídeo");
  }
  FreeTranslationData();
}

}  // namespace
}  // namespace ostravix
