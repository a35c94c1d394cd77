/*
 * Hands back a kept encoded zone-list command and rebuilds it only when the session name or some
 * sent field of the list differs from the kept copy.
 */
#include "server/network/zone_list_frame.h"

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_payload_commands.h"

namespace ostravix {
namespace {

// Every field a zone list sends; compared in place, so the same list again costs no copy.
bool SameZone(const TAnalyticsZone* A, const TAnalyticsZone* B) {
  // Two null entries count as equal; one null against a non-null entry differs.
  if (A == nullptr || B == nullptr) return A == B;
  return A->ID == B->ID && A->Name == B->Name && A->Color == B->Color && A->ZoneStyle == B->ZoneStyle &&
         A->Position == B->Position;
}

bool SameList(const TAnalyticsZoneList& A, const TAnalyticsZoneList& B) {
  // The counts are compared first, so the loop never indexes past the shorter list.
  if (A.Width != B.Width || A.Height != B.Height || A.Count() != B.Count()) return false;
  for (int i = 0; i < A.Count(); ++i) {
    if (!SameZone(A[i], B[i])) return false;
  }
  return true;
}

}  // namespace

const TBytes& TZoneListFrame::FrameOf(const String& Name, const TAnalyticsZoneList& List) {
  // An empty frame_ means nothing has been built yet, so the first call always encodes.
  if (!frame_.empty() && Name == name_ && SameList(List, list_)) return frame_;
  TCommCommandAnalyticsZoneList command(Name, List);
  frame_ = EncodeCommandFrame(command);
  name_ = Name;
  // Later calls compare against this copy, not against the caller's list, which may change
  // afterwards.
  list_.Assign(List);
  return frame_;
}

}  // namespace ostravix
