// The VCA SDK's metadata reaches the reader as it comes: any bytes, with any length the SDK
// reports, must be read without a fault, twice in a row so that remembered objects and open
// events from the first pass meet the second.
#include <libxml/parser.h>

#include <cstdint>
#include <cstring>

#include "server/vca/tests/vca_reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = (xmlInitParser(), true);
  (void)initialized;
  if (size > 2 * VCA5_METADATA_SIZE) return 0;
  ostravix::testing_support::VCAReaderHarness harness;
  // The first byte pair, when there is one, says what length the SDK reported.
  int64_t reported = int64_t(size);
  if (size >= 2 && data[0] == 0xFF) {
    reported = int64_t(data[1]) * 512;
    data += 2;
    size -= 2;
  }
  harness.Reader.Read({data, size}, reported);
  harness.Reader.Read({data, size}, reported);
  return 0;
}
