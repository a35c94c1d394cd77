/*
 * Translates errno values and getaddrinfo results into the TSocketError numbers and gives each
 * number a short text. Both tables are searched from the start and the first matching entry wins,
 * so the order of entries only matters if a key is listed twice. SocketErrorFromResolver hands
 * EAI_SYSTEM to SocketErrorFromErrno, and SocketErrorDesc falls back to the system's errno text
 * for numbers below 10000.
 */
#include "platform/socket_errors.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace ostravix {
namespace {

struct ErrnoMapping {
  int err;
  TSocketError code;
};

// Several errno values share one code: EACCES and EPERM both give 10013, EMFILE and ENFILE 10024,
// ECONNRESET and EPIPE 10054, ENOBUFS and ENOMEM 10055, so the mapping cannot be reversed.
constexpr ErrnoMapping kErrnoTable[] = {
    {EINTR, sckInterrupted},
    {EBADF, sckBadHandle},
    {EACCES, sckAccessDenied},
    {EPERM, sckAccessDenied},
    {EFAULT, sckBadAddress},
    {EINVAL, sckInvalidArgument},
    {EMFILE, sckTooManyOpenSockets},
    {ENFILE, sckTooManyOpenSockets},
    {EAGAIN, sckWouldBlock},
    {EINPROGRESS, sckInProgress},
    {EALREADY, sckAlreadyInProgress},
    {ENOTSOCK, sckNotASocket},
    {EDESTADDRREQ, sckDestinationRequired},
    {EMSGSIZE, sckMessageTooLong},
    {EPROTOTYPE, sckWrongProtocolType},
    {ENOPROTOOPT, sckBadProtocolOption},
    {EPROTONOSUPPORT, sckProtocolNotSupported},
    {ESOCKTNOSUPPORT, sckSocketTypeNotSupported},
    {EOPNOTSUPP, sckOperationNotSupported},
    {EAFNOSUPPORT, sckFamilyNotSupported},
    {EADDRINUSE, sckAddressInUse},
    {EADDRNOTAVAIL, sckAddressNotAvailable},
    {ENETDOWN, sckNetworkDown},
    {ENETUNREACH, sckNetworkUnreachable},
    {ENETRESET, sckNetworkReset},
    {ECONNABORTED, sckConnectionAborted},
    {ECONNRESET, sckConnectionReset},
    {EPIPE, sckConnectionReset},
    {ENOBUFS, sckNoBufferSpace},
    {ENOMEM, sckNoBufferSpace},
    {EISCONN, sckAlreadyConnected},
    {ENOTCONN, sckNotConnected},
    {ESHUTDOWN, sckShutDown},
    {ETIMEDOUT, sckTimedOut},
    {ECONNREFUSED, sckConnectionRefused},
    {ENAMETOOLONG, sckNameTooLong},
    {EHOSTDOWN, sckHostDown},
    {EHOSTUNREACH, sckHostUnreachable},
};

struct ErrorText {
  TSocketError code;
  const char* text;
};

// A TSocketError number left out of this table gets only "Error <n>" from SocketErrorDesc, since
// every such number is 10000 or more and so skips the strerror_r fallback.
constexpr ErrorText kTexts[] = {
    {sckInterrupted, "Interrupted function call"},
    {sckBadHandle, "Bad file descriptor"},
    {sckAccessDenied, "Permission denied"},
    {sckBadAddress, "Bad address"},
    {sckInvalidArgument, "Invalid argument"},
    {sckTooManyOpenSockets, "Too many open files"},
    {sckWouldBlock, "Resource temporarily unavailable"},
    {sckInProgress, "Operation now in progress"},
    {sckAlreadyInProgress, "Operation already in progress"},
    {sckNotASocket, "Socket operation on non-socket"},
    {sckDestinationRequired, "Destination address required"},
    {sckMessageTooLong, "Message too long"},
    {sckWrongProtocolType, "Protocol wrong type for socket"},
    {sckBadProtocolOption, "Bad protocol option"},
    {sckProtocolNotSupported, "Protocol not supported"},
    {sckSocketTypeNotSupported, "Socket type not supported"},
    {sckOperationNotSupported, "Operation not supported"},
    {sckFamilyNotSupported, "Address family not supported by protocol family"},
    {sckAddressInUse, "Address already in use"},
    {sckAddressNotAvailable, "Cannot assign requested address"},
    {sckNetworkDown, "Network is down"},
    {sckNetworkUnreachable, "Network is unreachable"},
    {sckNetworkReset, "Network dropped connection on reset"},
    {sckConnectionAborted, "Software caused connection abort"},
    {sckConnectionReset, "Connection reset by peer"},
    {sckNoBufferSpace, "No buffer space available"},
    {sckAlreadyConnected, "Socket is already connected"},
    {sckNotConnected, "Socket is not connected"},
    {sckShutDown, "Cannot send after socket shutdown"},
    {sckTimedOut, "Connection timed out"},
    {sckConnectionRefused, "Connection refused"},
    {sckNameTooLong, "File name too long"},
    {sckHostDown, "Host is down"},
    {sckHostUnreachable, "No route to host"},
    {sckHostNotFound, "Host not found"},
    {sckTryAgain, "Non-authoritative host not found"},
    {sckNoRecovery, "This is a non-recoverable error"},
    {sckNoData, "Valid name, no data record of requested type"},
};

}  // namespace

uint16_t SocketErrorFromErrno(int err) {
  for (const auto& m : kErrnoTable) {
    if (m.err == err) return m.code;
  }
  // Unmapped values pass through unchanged; the conversion keeps only the low 16 bits.
  return static_cast<uint16_t>(err);
}

uint16_t SocketErrorFromResolver(int eaiCode, int sysErrno) {
  switch (eaiCode) {
    case 0:
      return 0;
    case EAI_AGAIN:
      return sckTryAgain;
    case EAI_FAIL:
      return sckNoRecovery;
    case EAI_NODATA:
      return sckNoData;
    case EAI_MEMORY:
      return sckNoBufferSpace;
    case EAI_FAMILY:
      return sckFamilyNotSupported;
    case EAI_SYSTEM:
      // sysErrno is only read here, so callers pass errno as it stood right after the getaddrinfo
      // call.
      return SocketErrorFromErrno(sysErrno);
    default:  // EAI_NONAME, EAI_SERVICE, EAI_ADDRFAMILY, ...: the name leads nowhere
      return sckHostNotFound;
  }
}

std::string SocketErrorDesc(int code) {
  for (const auto& t : kTexts) {
    if (t.code == code) return t.text;
  }
  // Example: 10061 is found in kTexts above; 2 falls here and gets the system's text for errno 2;
  // 0, -5 and 12345 end as "Error 0", "Error -5" and "Error 12345".
  if (code > 0 && code < 10000) {
    char buffer[128];
    // The text strerror_r gives is copied into the returned string while buffer is still in scope.
    return strerror_r(code, buffer, sizeof buffer);
  }
  return "Error " + std::to_string(code);
}

}  // namespace ostravix
