/*
 * Keeps one zone list's compressed serialized block. Pack compares the list it is given, zone by
 * zone, with a copy of the last list it packed, and recompresses only when they differ or nothing
 * is packed yet.
 */
#include "server/commands/packed_zone_list.h"

#include "core/base/compression.h"

namespace ostravix {
namespace {

bool SameZone(const TAnalyticsZone* A, const TAnalyticsZone* B) {
  // Two null entries match each other; a null entry never matches a zone.
  if (A == nullptr || B == nullptr) return A == B;
  return A->ID == B->ID && A->Name == B->Name && A->Color == B->Color && A->ZoneStyle == B->ZoneStyle &&
         A->Position == B->Position;
}

bool SameList(const TAnalyticsZoneList& A, const TAnalyticsZoneList& B) {
  if (A.Width != B.Width || A.Height != B.Height || A.Count() != B.Count()) return false;
  for (int i = 0; i < A.Count(); ++i) {
    if (!SameZone(A[i], B[i])) return false;
  }
  return true;
}

}  // namespace

const TBytes& TPackedZoneList::Pack(const TAnalyticsZoneList& List) {
  if (packed_.empty() || !SameList(List, last_)) {
    last_.Assign(List);
    packed_ = CompressBytes(List.Serialize());
  }
  return packed_;
}

}  // namespace ostravix
