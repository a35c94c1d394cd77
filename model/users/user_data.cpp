/*
 * Orders domain users by UserName alone, using locale-aware text comparison, for sorting
 * TDomainUserDataList.
 */
#include "model/users/user_data.h"

#include "core/base/text_helpers.h"

namespace ostravix {

int TDomainUserDataList::Compare(const TDomainUserData& a, const TDomainUserData& b) const {
  return CompareTextLocale(a.UserName, b.UserName);
}

}  // namespace ostravix
