/*
 * Builds the field-string texts for media profiles: one profile text from a resolution and two
 * numbers, and a list text with a count item followed by one numbered item per profile. A default
 * list of two profiles is built once per process under a lock and cached.
 */
#include "model/server/media_profiles.h"

#include <mutex>

#include "core/base/compression.h"
#include "core/serialization/field_strings.h"
#include "core/i18n/translation_data.h"
#include "model/server/default_profile_names.h"

namespace ostravix {
namespace {

String ProfileEntry(const TMediaProfileData& profile) {
  // The compression is written as its integer ordinal and the audio switch as 1 or 0.
  const String items[] = {
      "NO:" + profile.Name,
      "DE:" + profile.Description,
      "CV:" + std::to_string(static_cast<int>(profile.Video.Compression)),
      "PV:" + profile.Video.Profile,
      String("AA:") + (profile.Audio.Activate ? "1" : "0"),
  };
  return PackStringList(items);
}

TMediaProfileData DefaultProfile(String name, const char* descriptionID, int32_t txq) {
  TMediaProfileData profile;
  profile.Name = std::move(name);
  profile.Description = GetLocalizedText(descriptionID);
  profile.Video.Compression = vcNone;
  // Both defaults use an empty resolution and TQM 0; only their TXQ numbers differ.
  profile.Video.Profile = BuildMediaProfileString("", txq, 0);
  return profile;
}

}  // namespace

String BuildMediaProfileString(std::string_view Resolution, int32_t TXQ, uint8_t TQM) {
  const String items[] = {
      "RES:" + String(Resolution),
      "TXQ:" + std::to_string(TXQ),
      "TQM:" + std::to_string(TQM),
  };
  return PackStringList(items);
}

String EncodeMediaProfileList(std::span<const TMediaProfileData> Profiles, bool Compress) {
  std::vector<String> items;
  items.reserve(Profiles.size() + 1);
  items.push_back("CO:" + std::to_string(Profiles.size()));
  for (size_t i = 0; i < Profiles.size(); ++i) {
    // Items are numbered from 1, so the first profile becomes "AC1:".
    items.push_back("AC" + std::to_string(i + 1) + ":" + ProfileEntry(Profiles[i]));
  }
  const String text = PackStringList(items);
  return Compress ? CompressTextToBase64(text) : text;
}

String BuildDefaultMediaProfilesText() {
  const TMediaProfileData profiles[] = {
      DefaultProfile(DefaultRecordingProfileName(), "IDS_33001", 4),
      DefaultProfile(DefaultVisualizationProfileName(), "IDS_33003", 7),
  };
  return EncodeMediaProfileList(profiles, false);
}

String GetDefaultMediaProfilesText() {
  static std::mutex lock;
  static String cache;
  std::lock_guard<std::mutex> guard(lock);
  // The text is built on the first call only: a name that was still empty then, because the names
  // were not yet loaded, stays empty in every later answer.
  if (cache.empty()) cache = BuildDefaultMediaProfilesText();
  return cache;
}

}  // namespace ostravix
