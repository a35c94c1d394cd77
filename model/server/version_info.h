// The build's version numbers, release kind and release date, and the texts made from them.
// The analytics login compares the client's version text with GetProductVersionString; the
// health answer carries the version, release date and release type texts.
#pragma once

#include <atomic>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

inline constexpr int VersionMajor = 7;
inline constexpr int VersionMinor = 3;
inline constexpr int VersionRelease = 0;
inline constexpr int VersionBuild = 2;
// 0 Alpha, 1 Beta, 2 Preview, 3 Candidate, 4 Test, 5 Dev, 6 Final.
inline constexpr int ReleaseKind = 6;
// The pre-release's number; the kinds 0 to 5 show it.
inline constexpr int ReleaseNumber = 1;
inline constexpr int ReleaseYear = 2020;
inline constexpr int ReleaseMonth = 7;
inline constexpr int ReleaseDay = 31;

// The platform this build runs on, as the server information reports it.
inline constexpr std::string_view ReleasePlatform = "Linux";

// A set of version numbers and the texts made from them; the build's own is BuildVersion().
struct TVersionNumbers {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
  int Kind = 0;
  int Number = 0;
  TDateTime ReleaseDate;

  // "7.3.0.2": the only text with the build number.
  String VersionString() const;
  // "QUORVANE 7.3.0 Final".
  String ProductVersionString() const;
  // The kind's text: "Alpha <n>", "Beta <n>", "Preview <n>", "Candidate <n>", "Test <n>",
  // "Dev <n>" or "Final"; empty for a kind outside 0 to 6.
  String ReleaseTypeString() const;
  // The release date in the process's short-date format (core/format_settings.h).
  String ReleaseDateString() const;
};

TVersionNumbers BuildVersion();

String GetVersionString();
String GetProductVersionString();
String GetReleaseTypeString();
TDateTime GetReleaseDate();
String GetReleaseDateString();

// The product-wide maintenance switch: False until LoadMaintenanceMode, the module's deferred
// initialization procedure, reads "MaintenanceMode" under "Software\Quorvane\Drivers".
extern std::atomic<bool> MaintenanceMode;
void LoadMaintenanceMode();

}  // namespace ostravix
