// Announcement datagrams come from anyone on the local network: any bytes must parse or be
// refused whole without a fault, parsed names must be valid UTF-8, a parsed datagram must
// build back to one that parses the same, and a listener fed the bytes must keep its table
// within its cap and its networks in step with it.
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/protocol/announced_services.h"
#include "core/protocol/services_announcement_client.h"
#include "core/base/utf8.h"

namespace ostravix {
namespace {

void CheckDatagram(const uint8_t* data, size_t size) {
  TAnnouncedServicesList parsed;
  uint8_t type = 0;
  const size_t used = ParseAnnouncementDatagram(data, size, type, parsed);
  if (used == 0) {
    if (parsed.Count() != 0) std::abort();
  } else {
    if (used < kAnnouncementHeaderSize || used > size || parsed.Count() > data[8]) std::abort();
    for (int i = 0; i < parsed.Count(); ++i) {
      if (!IsValidUtf8(parsed.Items(i)->Network) || !IsValidUtf8(parsed.Items(i)->Service)) std::abort();
    }
    const TBytes again = BuildAnnouncementDatagram(type, parsed);
    TAnnouncedServicesList back;
    uint8_t typeAgain = 0;
    if (ParseAnnouncementDatagram(again.data(), again.size(), typeAgain, back) != again.size()) std::abort();
    if (typeAgain != type || back.Count() != parsed.Count()) std::abort();
    // Without duplicates dropped, the datagram builds back byte for byte.
    if (parsed.Count() == data[8] && TBytes(data, data + used) != again) std::abort();
  }

  // The listener lives across inputs, so a run of inputs fills its table.
  static auto* listener = new TServicesAnnouncementClient(std::vector<String>{});
  listener->ProcessDatagram(data, size, "10.0.0.1");
  if (listener->Count() > TServicesAnnouncementClient::kMaxServices) std::abort();
  // The networks are rebuilt from the table: never more of them than entries, and the
  // newest entry's network is among them.
  if (listener->NetworkCount() > listener->Count()) std::abort();
  if (listener->Count() > 0 && !listener->LocateNetwork(listener->Items(listener->Count() - 1)->Network)) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostravix::CheckDatagram(data, size);
  return 0;
}
