// The bounds a hostile client meets, as the hostile-client tests judge the server by them:
// one place, so that each follows the server's own constant. Those marked "stand-in" are
// bounds the server does not have a constant for yet; each gives the figure the server is
// to keep and is to name the server's constant once there is one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/protocol/command_frame.h"
#include "core/protocol/protocol_connection.h"
#include "server/network/ostravix_network_connection.h"
#include "server/network/ostravix_network_interface.h"

namespace ostravix::faults::hostile {

// The parameters one received frame may hold, nested blocks included, and any one block.
inline constexpr int64_t kFrameParamBudget = kDefaultMaxCommandFrameParams;
inline constexpr int64_t kBlockParamBudget = kDefaultMaxCommandBlockParams;

// What one received frame may inflate over all its compressed values.
inline constexpr size_t kInflateBudgetBytes = kDefaultMaxCommandFrameInflate;

// Unread answers beyond which the server reads no more of the connection's requests.
inline constexpr size_t kMaxUnreadAnswerBytes = TCustomQuorvaneProtocolServerClientConnection::kDefaultMaxUnsentBytes;

// The largest frame a connection may send before its login.
inline constexpr size_t kLoginMaxFrameBytes = TOstravixNetworkInterfaceClientConnection::kLoginMaxFrameSize;

// A connection that has not logged in by then is closed, whatever it sends.
inline constexpr std::chrono::milliseconds kLoginDeadline{TOstravixNetworkInterface::kLoginDeadline};

// The allowance for one connection's sessions, each fed 768 x 576 pictures, that the
// attacks with sessions start from. Not a measurement, and no longer what the session cap
// is sized by (the memory budget keeps sessions within the machine): docs/operations.md
// gives what 400 one-zone sessions fed so hold on the release build, about 1.3 GiB, and
// the attacks that feed that many add to this their own margin.
inline constexpr int64_t kSessionBytesPerConnection = int64_t(1) << 30;

// The sessions one connection may hold, as docs/operations.md gives the figure: stated here,
// not read from the server's constant, since an allowance that followed the constant would
// grow with a cap set too loose. And what an idle session holds in the sanitized test
// build: 400 idle sessions raised the peak by 118 MiB there, 1000 by 289 MiB, the calm
// clients' growth included (docs/operations.md gives under 0.5 MiB, a bound, for the
// release build).
inline constexpr int kSessionsPerConnection = 400;
inline constexpr int64_t kIdleSessionBytes = int64_t(300) << 10;

// The stderr lines one connection may cause per kind of line and minute: the throttle lets
// one out per window, and the next one out says how many it held back.
inline constexpr int kLinesPerKindAndMinute = 2;

}  // namespace ostravix::faults::hostile
