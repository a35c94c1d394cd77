// The exported entry points of libVCA5Lib.so: argument checks, the channels, and the
// test-only call log, scripted blocks and forced results. Everything else is hidden.
#pragma GCC visibility push(default)
#include "outside/vca5.h"
#pragma GCC visibility pop

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "outside/vca5/vca_channel.h"

namespace {

// Errors VCA5GetLastErrorCode reports.
constexpr uint32_t kErrorNone = 0;
// Codes Fail stores for VCA5GetLastErrorCode; a later success leaves the stored code as it was.
constexpr uint32_t kErrorArgument = 1;
constexpr uint32_t kErrorChannel = 2;
constexpr uint32_t kErrorRecord = 3;
constexpr uint32_t kErrorMemory = 4;

// More channels than any server opens; beyond it VCA5Open refuses.
constexpr size_t kMaxChannels = 4096;

// Per thread, so a failure on one thread is never seen by VCA5GetLastErrorCode on another.
thread_local uint32_t lastError = kErrorNone;

// Records the error and returns the 0 that every entry point answers on failure.
int32_t Fail(uint32_t error) {
  lastError = error;
  return 0;
}

// Held by shared_ptr, so a call that has found the channel keeps it alive even if VCA5Close
// removes it from the table in the meantime. Lock serialises the channel's own work.
struct TOpenChannel {
  std::mutex Lock;
  vca5::TChannel Channel;
  explicit TOpenChannel(const TVCAOpenRecord& open) : Channel(open) {}
};

struct TScriptedBlock {
  std::string Data;
  uint32_t ReportedLength;
};

// Guards the tables below; a channel's own work runs under the channel's lock only.
std::mutex registryLock;
// VCA5Open adds entries and VCA5Close removes them; the table is capped at kMaxChannels.
std::map<uint32_t, std::shared_ptr<TOpenChannel>> channels;
// A channel's log is erased at each VCA5Open of it, so the log starts with that open. Close
// entries are added even for channels that were never opened.
std::map<uint32_t, std::vector<TVCA5LogEntry>> logs;
// Queued per channel; VCA5Process takes them front first.
std::map<uint32_t, std::deque<TScriptedBlock>> scripts;
// -1 lets VCA5Init and VCA5Open decide as usual; 0 or 1 is answered instead.
int32_t forcedInit = -1;
int32_t forcedOpen = -1;

// Returns a copy of the pointer, so the registry lock is held only for the lookup.
std::shared_ptr<TOpenChannel> FindChannel(uint32_t channel) {
  std::lock_guard lock(registryLock);
  const auto it = channels.find(channel);
  return it != channels.end() ? it->second : nullptr;
}

// The size of the record p1 points to for a control code; 0 when p1 is a value.
uint32_t RecordSize(uint32_t code) {
  // The largest of these sizes, the rule's 608 bytes, is the size of TVCA5LogEntry::Record, so
  // every logged record fits.
  switch (code) {
    case VCA5_ADD_ZONE: return sizeof(TVCAZoneRecord);
    case VCA5_ADD_RULE: return sizeof(TVCARule);
    case VCA5_SET_CLOCK: return sizeof(TVCAClockRecord);
    case VCA5_ADD_COUNTER: return sizeof(TVCACounter);
    case VCA5_CALIBRATION: return sizeof(TVCACalibrationRecord);
    case VCA5_ADD_CLASS: return sizeof(TVCAClassRecord);
    case VCA5_TAMPER: return sizeof(TVCATamperRecord);
    case VCA5_TRACKER: return sizeof(TVCATrackerRecord);
    default: return 0;
  }
}

// Entries past VCA5_LOG_CAPACITY are dropped. The record is copied at call time, so the log keeps
// what the caller passed even if the caller changes it later.
void Log(uint32_t channel, uint32_t call, uint32_t code, const uintptr_t (&p)[4], const void* record, uint32_t size) {
  std::lock_guard lock(registryLock);
  std::vector<TVCA5LogEntry>& log = logs[channel];
  if (log.size() >= VCA5_LOG_CAPACITY) return;
  TVCA5LogEntry entry{};
  entry.Call = call;
  entry.Code = code;
  std::copy(std::begin(p), std::end(p), entry.P);
  if (record != nullptr) {
    entry.RecordSize = size;
    std::memcpy(entry.Record, record, size);
  }
  log.push_back(entry);
}

// Width and Height must fit 12 bits because Resolution packs each into 12; a width of 4096 would
// pack to 0. For 64 x 48, Resolution must equal 64 | (48 << 12) = 196672.
bool ValidOpenRecord(const TVCAOpenRecord& open) {
  return open.Fixed0 == VCA5_OPEN_FIXED0 && open.Fixed1 == VCA5_OPEN_FIXED1 && open.Fixed2 == VCA5_OPEN_FIXED2 &&
         open.Fixed3 == VCA5_OPEN_FIXED3 && open.Left == 0 && open.Top == 0 && open.Width >= 2 && open.Height >= 2 &&
         open.Resolution == ((open.Width & 4095u) | ((open.Height & 4095u) << 12)) && open.Width <= 4095 &&
         open.Height <= 4095;
}

}  // namespace

extern "C" {

int32_t VCA5Init(uint32_t version) {
  std::lock_guard lock(registryLock);
  // A forced result replaces the version check.
  if (forcedInit >= 0) return forcedInit;
  return version == VCA5_VERSION ? 1 : Fail(kErrorArgument);
}

int32_t VCA5Open(uint32_t channel, const TVCAOpenRecord* open) {
  const uintptr_t p[4] = {reinterpret_cast<uintptr_t>(open), 0, 0, 0};
  {
    std::lock_guard lock(registryLock);
    logs.erase(channel);
  }
  // The attempt is logged before any check, so refused opens still show in the log; a null record
  // logs no bytes.
  Log(channel, VCA5_CALL_OPEN, 0, p, open, open != nullptr ? sizeof(TVCAOpenRecord) : 0);
  if (open == nullptr) return Fail(kErrorArgument);
  TVCAOpenRecord record;
  std::memcpy(&record, open, sizeof(record));
  std::lock_guard lock(registryLock);
  // Forced 0 refuses even a valid record. Forced 1 skips the record checks but still applies the
  // duplicate and capacity checks below.
  if (forcedOpen == 0) return Fail(kErrorRecord);
  if (forcedOpen < 0 && !ValidOpenRecord(record)) return Fail(kErrorRecord);
  if (channels.contains(channel) || channels.size() >= kMaxChannels) return Fail(kErrorChannel);
  try {
    // make_shared can throw bad_alloc; it is reported as kErrorMemory instead of escaping the C
    // entry point.
    channels[channel] = std::make_shared<TOpenChannel>(record);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorMemory);
  }
  return 1;
}

int32_t VCA5Control(uint32_t channel, uint32_t code, uintptr_t p1, uintptr_t p2, uintptr_t p3, uintptr_t p4) {
  const std::shared_ptr<TOpenChannel> open = FindChannel(channel);
  if (open == nullptr) return Fail(kErrorChannel);
  const uint32_t size = RecordSize(code);
  // Codes that take a record need a non-null p1, while value codes pass p1 through unchecked.
  if (size != 0 && p1 == 0) return Fail(kErrorArgument);
  // Unknown codes are logged too, and the channel then refuses them.
  Log(channel, VCA5_CALL_CONTROL, code, {p1, p2, p3, p4}, size != 0 ? reinterpret_cast<const void*>(p1) : nullptr,
      size);
  // This lock is taken after logging, so the registry lock and the channel lock are never held at
  // the same time.
  std::lock_guard lock(open->Lock);
  try {
    // Any refusal by the channel, an unknown code included, is reported as kErrorRecord.
    return open->Channel.Control(code, p1, p2) ? 1 : Fail(kErrorRecord);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorMemory);
  }
}

int32_t VCA5Process(uint32_t channel, const uint8_t* picture, const int64_t* fileTime, uint32_t* length,
                    uint8_t* metadata) {
  if (picture == nullptr || fileTime == nullptr || length == nullptr || metadata == nullptr) {
    return Fail(kErrorArgument);
  }
  const std::shared_ptr<TOpenChannel> open = FindChannel(channel);
  if (open == nullptr) return Fail(kErrorChannel);
  {
    std::lock_guard lock(registryLock);
    auto it = scripts.find(channel);
    // A scripted block answers before the channel lock and without analysis, so it neither learns
    // nor advances the frame count. *length gets the reported length, which may exceed the bytes
    // copied.
    if (it != scripts.end() && !it->second.empty()) {
      const TScriptedBlock& block = it->second.front();
      std::memcpy(metadata, block.Data.data(), std::min<size_t>(block.Data.size(), VCA5_METADATA_SIZE));
      *length = block.ReportedLength;
      it->second.pop_front();
      return 1;
    }
  }
  std::lock_guard lock(open->Lock);
  try {
    *length = open->Channel.Process(picture, *fileTime, metadata);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorMemory);
  }
  return 1;
}

int32_t VCA5Close(uint32_t channel) {
  Log(channel, VCA5_CALL_CLOSE, 0, {0, 0, 0, 0}, nullptr, 0);
  std::shared_ptr<TOpenChannel> open;
  {
    std::lock_guard lock(registryLock);
    const auto it = channels.find(channel);
    if (it == channels.end()) return Fail(kErrorChannel);
    open = std::move(it->second);
    channels.erase(it);
  }
  // A call still running on the channel finishes before the channel goes.
  std::lock_guard lock(open->Lock);
  // The lock guard was declared after open, so it is released before open is destroyed; the
  // channel itself goes when its last holder lets go.
  return 1;
}

int32_t VCA5GetEngineInfo(char* text, int32_t size) {
  static constexpr char kInfo[] = "Ostravix VCA stand-in 5.0 (tests and demonstration)";
  if (text != nullptr && size > 0) {
    // With size 10, 9 characters and a zero byte are written. The full length is returned whatever
    // size is, so a caller can retry with a larger buffer.
    const size_t n = std::min(sizeof(kInfo) - 1, size_t(size) - 1);
    std::memcpy(text, kInfo, n);
    text[n] = 0;
  }
  return int32_t(sizeof(kInfo) - 1);
}

uint32_t VCA5GetLastErrorCode(void) { return lastError; }

void VCA5TestReset(void) {
  std::lock_guard lock(registryLock);
  logs.clear();
  scripts.clear();
  // Channels that are open stay open.
  forcedInit = forcedOpen = -1;
}

void VCA5TestSetResults(int32_t initResult, int32_t openResult) {
  std::lock_guard lock(registryLock);
  forcedInit = initResult;
  forcedOpen = openResult;
}

int32_t VCA5TestGetLog(uint32_t channel, TVCA5LogEntry* entries, int32_t capacity) {
  std::lock_guard lock(registryLock);
  const auto it = logs.find(channel);
  if (it == logs.end()) return 0;
  if (entries != nullptr && capacity > 0) {
    // Copies at most capacity entries but returns the full count, so a count above capacity means
    // some entries were not copied.
    std::copy_n(it->second.begin(), std::min(it->second.size(), size_t(capacity)), entries);
  }
  return int32_t(it->second.size());
}

void VCA5TestScriptBlock(uint32_t channel, const void* data, uint32_t size, uint32_t reportedLength) {
  std::lock_guard lock(registryLock);
  // Data is cut to VCA5_METADATA_SIZE when queued. A null data queues an empty block, which still
  // answers with reportedLength.
  scripts[channel].push_back(
      {std::string(static_cast<const char*>(data), data != nullptr ? std::min<size_t>(size, VCA5_METADATA_SIZE) : 0),
       reportedLength});
}

}  // extern "C"
