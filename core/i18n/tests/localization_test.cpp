/*
 * Tests the language side of localization against fixture libraries: which library versions are
 * accepted, that the library is unloaded after each use, the language list with flags and index
 * lookup, how the active language is chosen from the stored identifier and its fallbacks, and how
 * language-change handlers are notified. Handlers append their names to calls, so a test can
 * compare the order they ran in. Each fixture test gets its own TempRegistry and
 * ScopedLocalizationState.
 */
#include "core/i18n/localization.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/base/module_info.h"
#include "core/tests/localization_state.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

// What the handlers saw, in call order.
std::vector<std::string> calls;

void FirstProcedure() { calls.push_back("first"); }
void SecondProcedure() { calls.push_back("second"); }
// Records itself before throwing, so a test can tell that it ran while later handlers did not.
void RaisingProcedure() {
  calls.push_back("raising");
  throw std::runtime_error("handler failed");
}

struct Listener {
  void Changed() { calls.push_back("object"); }
};

class LocalizationTest : public testing::Test {
protected:
  // calls is shared by every test here, so it is emptied before each one.
  void SetUp() override { calls.clear(); }

  // Stores the identifier, or removes the value for none.
  static void StoreActiveLanguage(const std::optional<String>& id) {
    TConfig config;
    ASSERT_TRUE(config.Open("Software\\Quorvane\\Global", true));
    ASSERT_TRUE(config.OpenSection("Language", true));
    // Deleting for nullopt keeps the nothing-stored case independent of what an earlier case
    // wrote.
    if (id) {
      config.WriteString("ActiveLanguageID", *id);
    } else {
      config.DeleteValue("ActiveLanguageID");
    }
  }

  TempRegistry registry_;
  ScopedLocalizationState state_;
};

// Versions 5.1 and 4.0, a failing version call, a missing export and a missing file must all be
// refused, and a refused library leaves the language list empty.
TEST(LocalizationLibraryTest, OnlyVersionFiveZeroWithEveryEntryPointIsUsed) {
  struct Case {
    const char* library;
    bool used;
  };
  const Case cases[] = {
      {"LocalizationV50.dll", true},           {"LocalizationV51.dll", false},
      {"LocalizationV40.dll", false},          {"LocalizationVersionFails.dll", false},
      {"LocalizationNoResourceData.dll", false}, {"LocalizationMissing.dll", false},
  };
  ScopedLocalizationState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(TLocalizationLibrary(c.library).Loaded(), c.used);
    LoadLanguageList(c.library);
    EXPECT_EQ(LanguageList().LanguagesKnown(), c.used);
    EXPECT_EQ(LanguageList().Items().size(), c.used ? 3u : 0u);
  }
}

TEST(LocalizationLibraryTest, IsFreedAfterEachUse) {
  // The checks follow both LoadLanguageList and a TLocalizationLibrary leaving scope, so neither
  // may keep the library loaded.
  const String path = GetApplicationFolder() + "libLocalizationV50.so";
  ScopedLocalizationState state;
  LoadLanguageList("LocalizationV50.dll");
  EXPECT_TRUE(LanguageList().LanguagesKnown());
  EXPECT_FALSE(IsSharedLibraryLoaded(path));
  { TLocalizationLibrary library("LocalizationV50.dll"); }
  EXPECT_FALSE(IsSharedLibraryLoaded(path));
}

TEST_F(LocalizationTest, LanguageListHoldsEachLanguageWithItsFlag) {
  LoadLanguageList("LocalizationV50.dll");
  const TLanguageList& list = LanguageList();
  EXPECT_EQ(list.DefaultLanguageID(), "pt-BR");
  EXPECT_EQ(list.DefaultSystemLanguageID(), "en-US");
  ASSERT_EQ(list.Items().size(), 3u);

  const TLanguageIDData& pt = list.Items()[0];
  EXPECT_EQ(pt.ID, "pt-BR");
  EXPECT_EQ(pt.Name, "Português (Brasil)");
  EXPECT_EQ(pt.Index, 1);
  EXPECT_EQ(pt.FlagBitmap, TBytes(5, 1));
  EXPECT_EQ(list.Items()[1].Name, "English");
  EXPECT_EQ(list.Items()[1].FlagBitmap, TBytes(6, 2));
  EXPECT_EQ(list.Items()[2].Charset, 1);
  EXPECT_TRUE(list.Items()[2].FlagBitmap.empty());

  // Lookup ignores letter case and returns the language's Index, not its list position; unknown
  // and empty identifiers give -1.
  EXPECT_EQ(LanguageIndexFromID("EN-us"), 2);
  EXPECT_EQ(LanguageIndexFromID("es-ES"), 3);
  EXPECT_EQ(LanguageIndexFromID("fr-FR"), -1);
  EXPECT_EQ(LanguageIndexFromID(""), -1);
}

TEST_F(LocalizationTest, LoadingAgainWithoutTheLibraryEmptiesTheList) {
  LoadLanguageList("LocalizationV50.dll");
  LoadLanguageList("LocalizationMissing.dll");
  EXPECT_FALSE(LanguageList().LanguagesKnown());
  EXPECT_TRUE(LanguageList().Items().empty());
  // Without a library both indexes fall back to 1.
  EXPECT_EQ(LanguageList().DefaultIndex(), 1);
  EXPECT_EQ(LanguageList().FallbackIndex(), 1);
}

TEST_F(LocalizationTest, ActiveLanguageComesFromTheStoredIdentifierOrTheFallbacks) {
  struct Case {
    const char* name;
    const char* library;
    std::optional<String> stored;
    int active;
  };
  // Tried in order: the stored identifier, the default system language, the default language, then
  // 1. For example fr-FR with LocalizationSystemUnknown.dll passes over the unknown system
  // language and lands on the default es-ES, index 3.
  const Case cases[] = {
      {"nothing stored: the default system language", "LocalizationV50.dll", std::nullopt, 2},
      {"stored in other letter case", "LocalizationV50.dll", "ES-es", 3},
      {"unknown: the default system language", "LocalizationV50.dll", "fr-FR", 2},
      {"unknown, system language unknown: the default", "LocalizationSystemUnknown.dll", "fr-FR", 3},
      {"unknown, both defaults unknown: 1", "LocalizationNoneKnown.dll", "fr-FR", 1},
      {"known although the defaults are not", "LocalizationNoneKnown.dll", "en-US", 2},
      {"no library", "LocalizationMissing.dll", "en-US", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadLanguageList(c.library);
    // Resetting to 0 keeps one case's result from carrying into the next.
    SetActiveLanguageIndex(0);
    StoreActiveLanguage(c.stored);
    LoadActiveLanguage(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(GetActiveLanguageIndex(), c.active);
  }
}

TEST_F(LocalizationTest, ActiveLanguageIsReadUnderTheGivenRoot) {
  LoadLanguageList("LocalizationV50.dll");
  TConfig user;
  user.SetRootKey(HKEY_CURRENT_USER);
  // This key equals the key plus section that StoreActiveLanguage writes through, here under the
  // current user.
  ASSERT_TRUE(user.Open("Software\\Quorvane\\Global\\Language", true));
  user.WriteString("ActiveLanguageID", "es-ES");
  LoadActiveLanguage(HKEY_CURRENT_USER);
  EXPECT_EQ(GetActiveLanguageIndex(), 3);
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  // Nothing is stored under the local machine root, so the default system language en-US, index 2,
  // is chosen.
  EXPECT_EQ(GetActiveLanguageIndex(), 2);
}

TEST_F(LocalizationTest, SettingTheLanguageNotifiesProceduresThenObjectsOnceEach) {
  Listener listener;
  LanguageUpdateNotifier().Subscribe(&listener, &Listener::Changed, false);
  {
    ScopedLanguageSubscription first(FirstProcedure, false);
    ScopedLanguageSubscription second(SecondProcedure, false);
    LanguageUpdateNotifier().Subscribe(FirstProcedure, false);  // already there: no second entry
    LoadActiveLanguage(HKEY_LOCAL_MACHINE);
    // Procedures run in subscription order before objects, and the repeated subscription adds no
    // entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "object"}));
  }
  LanguageUpdateNotifier().Unsubscribe(&listener, &Listener::Changed);
  calls.clear();
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(calls.empty());
}

TEST_F(LocalizationTest, HandlerSubscribedWithTheFlagRunsAtOnceOnlyWhenALanguageIsActive) {
  SetActiveLanguageIndex(0);
  {
    // Index 0 means no active language, so the flag does not run the handler.
    ScopedLanguageSubscription early(FirstProcedure, true);
    EXPECT_TRUE(calls.empty());
  }
  SetActiveLanguageIndex(1);
  {
    ScopedLanguageSubscription withoutFlag(SecondProcedure, false);
    EXPECT_TRUE(calls.empty());
    // With index 1 the flag runs the handler during subscription; the one without the flag waits.
    ScopedLanguageSubscription late(FirstProcedure, true);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
  }
}

TEST_F(LocalizationTest, RaisingHandlerEndsTheNotificationQuietly) {
  Listener listener;
  LanguageUpdateNotifier().Subscribe(&listener, &Listener::Changed, false);
  {
    ScopedLanguageSubscription raising(RaisingProcedure, false);
    ScopedLanguageSubscription second(SecondProcedure, false);
    EXPECT_NO_THROW(LoadActiveLanguage(HKEY_LOCAL_MACHINE));
    // The throw ends the notification before SecondProcedure and the object, and does not leave
    // LoadActiveLanguage.
    EXPECT_EQ(calls, std::vector<std::string>{"raising"});
    EXPECT_EQ(GetActiveLanguageIndex(), 1);
  }
  LanguageUpdateNotifier().Unsubscribe(&listener, &Listener::Changed);
}

TEST(LocalizationResourceTest, ModulesAreNumberedFromOneToThirteen) {
  EXPECT_EQ(LocalizationResourceNumber(lmLibrary), 1);
  // 12 is the last module with a resource; 13 and -1 give 0, which TLocalizationResources treats
  // as no resource.
  EXPECT_EQ(LocalizationResourceNumber(12), 13);
  EXPECT_EQ(LocalizationResourceNumber(13), 0);
  EXPECT_EQ(LocalizationResourceNumber(-1), 0);
}

}  // namespace
}  // namespace ostravix
