#include "core/base/compression.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "core/base/base64.h"
#include "core/base/inflate_budget.h"
#include "core/base/utf8.h"

namespace ostravix {

namespace {

std::atomic<size_t> gMaxDecompressedSize{kDefaultMaxDecompressedSize};

// The output size to grow to: Want, within the cap's limit and one byte past what the
// budget has left.
size_t Ceiling(size_t limit, size_t produced, const TInflateBudget* budget, size_t want) {
  size_t ceiling = std::min(limit, want);
  if (budget && budget->Left() < ceiling - produced) ceiling = produced + budget->Left() + 1;
  return ceiling;
}

class Inflater {
public:
  Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The whole output, or false. Under an open budget no call makes more than one byte past
  // what the budget has left, and what each call made is charged before the next.
  bool Run(std::span<const uint8_t> data, size_t maxOutput, TBytes& out) {
    if (!ok_ || data.size() > UINT_MAX) return false;
    TInflateBudget* budget = OpenInflateBudget();
    if (budget && budget->Exceeded()) return false;
    z_.next_in = const_cast<Bytef*>(data.data());
    z_.avail_in = static_cast<uInt>(data.size());
    // One byte over the cap tells an over-long stream from one that just fits.
    const size_t limit = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    size_t produced = 0;
    out.resize(Ceiling(limit, produced, budget, std::max<size_t>(data.size() * 4, 4096)));
    for (;;) {
      if (produced == out.size()) {
        if (out.size() >= limit) return false;
        out.resize(Ceiling(limit, produced, budget, out.size() * 2));
      }
      const size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
      z_.next_out = out.data() + produced;
      z_.avail_out = static_cast<uInt>(room);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const size_t made = room - z_.avail_out;
      produced += made;
      if (budget && !budget->Draw(made)) return false;
      if (rc == Z_STREAM_END) break;
      // Z_BUF_ERROR with input left means "no room"; without input, a truncated stream.
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_out == 0)) return false;
      if (z_.avail_in == 0 && z_.avail_out != 0) return false;
    }
    if (produced > maxOutput) return false;
    out.resize(produced);
    return true;
  }

private:
  z_stream z_{};
  bool ok_ = false;
};

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

size_t GetMaxDecompressedSize() { return gMaxDecompressedSize.load(std::memory_order_relaxed); }

void SetMaxDecompressedSize(size_t bytes) { gMaxDecompressedSize.store(bytes, std::memory_order_relaxed); }

TBytes CompressBytes(std::span<const uint8_t> data) {
  if (data.empty()) return {};
  try {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    TBytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
      return {};
    }
    out.resize(size);
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

TBytes DecompressBytes(std::span<const uint8_t> data) { return DecompressBytes(data, GetMaxDecompressedSize()); }

TBytes DecompressBytes(std::span<const uint8_t> data, size_t maxOutput) {
  if (data.empty()) return {};
  try {
    TBytes out;
    Inflater inflater;
    if (!inflater.Run(data, maxOutput, out)) return {};
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

String CompressTextToBase64(std::string_view text) {
  if (text.empty()) return {};
  const TBytes packed = CompressBytes(AsBytes(text));
  return packed.empty() ? String() : BytesToBase64(packed);
}

String DecompressTextFromBase64(std::string_view text) {
  if (text.empty()) return {};
  const TBytes packed = Base64ToBytes(text);
  const TBytes bytes = DecompressBytes(packed);
  return SanitizeUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace ostravix
