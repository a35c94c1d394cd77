/*
 * Writes an object identifier as a Bytes parameter of its stored bytes, and reads one back after
 * first clearing it.
 */
#include "model/registration/registration_params.h"

namespace ostravix {

void WriteQUIDParam(TCommParams& params, std::string_view name, const TQUID& id) {
  params.CreateBytesParam(name, std::span<const uint8_t>(id.Data));
}

bool ReadQUIDParam(TCommParams& params, std::string_view name, TQUID& id) {
  id.Clear();
  return id.FromBytes(params.ReadBytesView(name, true));
}

}  // namespace ostravix
