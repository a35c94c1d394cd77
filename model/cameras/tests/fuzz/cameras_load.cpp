// Camera blocks come from peers: the camera commands and lists, and the processing servers'
// configuration commands that carry the connection data. Any input must read or fail
// without a fault, and what reads must write a block that reads back and writes the same
// bytes (values are compared as bytes: a NaN read from a peer is kept as sent). The view
// and filters forms are written too; they are not meant to read back to the same record.
#include <cstdlib>
#include <span>

#include "model/cameras/camera_connection_data.h"
#include "model/cameras/camera_data.h"
#include "model/cameras/camera_status_data.h"

namespace ostravix {
namespace {

template <class Record, class Write>
void ReadAndCheckResend(std::span<const uint8_t> data, Write write) {
  Record record;
  if (!record.Deserialize(data)) return;
  const TBytes bytes = write(record);
  Record again;
  if (!again.Deserialize(bytes) || write(again) != bytes) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const std::span<const uint8_t> input(data, size);
  ReadAndCheckResend<TCameraData>(input, [](const TCameraData& camera) { return camera.Serialize(cdsFull); });
  TCameraData camera;
  if (camera.Deserialize(input)) {
    camera.Serialize(cdsView);
    camera.Serialize(cdsFilters);
  }
  ReadAndCheckResend<TCameraStatusData>(input, [](const TCameraStatusData& status) { return status.Serialize(); });
  ReadAndCheckResend<TCameraConnectionData>(input, [](const TCameraConnectionData& c) { return c.Serialize(); });
  ReadAndCheckResend<TCameraDataList>(input, [](const TCameraDataList& list) { return list.Serialize(); });
  return 0;
}
