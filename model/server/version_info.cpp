/*
 * Builds the version texts from the compile-time constants in version_info.h and holds the
 * process-wide maintenance switch. Each Get* function makes a fresh TVersionNumbers through
 * BuildVersion and asks it for one text. As a result, the release date text follows whatever
 * short-date format is current at the call.
 */
#include "model/server/version_info.h"

#include "core/config/config.h"
#include "core/base/date_text.h"
#include "core/config/format_settings.h"

namespace ostravix {

// The switch stays false until LoadMaintenanceMode stores the configured value.
std::atomic<bool> MaintenanceMode{false};

String TVersionNumbers::VersionString() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
         std::to_string(Build);
}

String TVersionNumbers::ProductVersionString() const {
  return "QUORVANE " + std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + " " +
         ReleaseTypeString();
}

// Kind 6 is checked first because the table names only kinds 0 to 5, and the range check keeps the
// index inside it. For example, Kind 2 with Number 3 gives "Preview 3".
String TVersionNumbers::ReleaseTypeString() const {
  static constexpr const char* kPreReleaseNames[] = {"Alpha", "Beta", "Preview", "Candidate", "Test", "Dev"};
  if (Kind == 6) return "Final";
  if (Kind < 0 || Kind > 5) return {};
  return String(kPreReleaseNames[Kind]) + " " + std::to_string(Number);
}

String TVersionNumbers::ReleaseDateString() const { return FormatShortDate(ReleaseDate); }

// The release date is encoded from the year, month and day constants into v.ReleaseDate.
TVersionNumbers BuildVersion() {
  TVersionNumbers v{VersionMajor, VersionMinor, VersionRelease, VersionBuild, ReleaseKind, ReleaseNumber, {}};
  TryEncodeDate(ReleaseYear, ReleaseMonth, ReleaseDay, v.ReleaseDate);
  return v;
}

String GetVersionString() { return BuildVersion().VersionString(); }
String GetProductVersionString() { return BuildVersion().ProductVersionString(); }
String GetReleaseTypeString() { return BuildVersion().ReleaseTypeString(); }
TDateTime GetReleaseDate() { return BuildVersion().ReleaseDate; }
String GetReleaseDateString() { return BuildVersion().ReleaseDateString(); }

// The value is read at call time and falls back to false when it is absent.
void LoadMaintenanceMode() {
  MaintenanceMode.store(ReadRegistryBoolean("Software\\Quorvane\\Drivers", "MaintenanceMode", false));
}

}  // namespace ostravix
