// Socket error numbers as the system reports them to its users: the original platform's
// numbers (10061 refused, 11001 host not found, ...), made from errno and resolver results,
// with a short text for each. Peers and logs of the product family know these numbers.
#pragma once

#include <cstdint>
#include <string>

namespace ostravix {

enum TSocketError : uint16_t {
  sckInterrupted = 10004,
  sckBadHandle = 10009,
  sckAccessDenied = 10013,
  sckBadAddress = 10014,
  sckInvalidArgument = 10022,
  sckTooManyOpenSockets = 10024,
  sckWouldBlock = 10035,
  sckInProgress = 10036,
  sckAlreadyInProgress = 10037,
  sckNotASocket = 10038,
  sckDestinationRequired = 10039,
  sckMessageTooLong = 10040,
  sckWrongProtocolType = 10041,
  sckBadProtocolOption = 10042,
  sckProtocolNotSupported = 10043,
  sckSocketTypeNotSupported = 10044,
  sckOperationNotSupported = 10045,
  sckFamilyNotSupported = 10047,
  sckAddressInUse = 10048,
  sckAddressNotAvailable = 10049,
  sckNetworkDown = 10050,
  sckNetworkUnreachable = 10051,
  sckNetworkReset = 10052,
  sckConnectionAborted = 10053,
  sckConnectionReset = 10054,
  sckNoBufferSpace = 10055,
  sckAlreadyConnected = 10056,
  sckNotConnected = 10057,
  sckShutDown = 10058,
  sckTimedOut = 10060,
  sckConnectionRefused = 10061,
  sckNameTooLong = 10063,
  sckHostDown = 10064,
  sckHostUnreachable = 10065,
  sckHostNotFound = 11001,
  sckTryAgain = 11002,
  sckNoRecovery = 11003,
  sckNoData = 11004,
};

// The socket error number for an errno value; errno values without a counterpart keep
// their own number (all far below 10000).
uint16_t SocketErrorFromErrno(int err);
// The socket error number for a getaddrinfo result (EAI_*); EAI_SYSTEM uses sysErrno.
uint16_t SocketErrorFromResolver(int eaiCode, int sysErrno);

// A short text for a socket error number ("Connection refused"); numbers without a text of
// ours get the system's text for them as an errno value, or "Error <n>".
std::string SocketErrorDesc(int code);

}  // namespace ostravix
