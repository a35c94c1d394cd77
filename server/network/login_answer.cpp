/*
 * Hashes the two nonces, then hashes that result again behind a prefix that carries the password
 * only for an administrator.
 */
#include "server/network/login_answer.h"

#include "core/config/crypt.h"

namespace ostravix {

String LoginAuth(const String& NOnce, const String& CNOnce, bool Admin, const String& Password) {
  const String ha1 = TCrypt::Hash(NOnce + CNOnce, kHashMD5);
  const String prefix = Admin ? "admin:" + Password + ":" : String("::");
  return TCrypt::Hash(prefix + ha1, kHashMD5);
}

}  // namespace ostravix
