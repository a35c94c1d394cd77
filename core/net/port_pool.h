// The UDP and TCP port pools: the configured port ranges, for the allocation operations
// that this server does not use. They only carry their ranges and an empty list of ports
// in use.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/base/data_list.h"

namespace ostravix {

enum TPortRangeType { prAny, prAllEven, prAllOdd, prFirstEven, prFirstOdd };
enum TPortSequenceType { sqDontCare, sqSequence };

using TIntegerList = TSimpleDataList<int32_t>;

class TPortPool {
public:
  // Taken as configured, also when the first port lies above the last.
  TPortPool(int32_t FirstPort, int32_t LastPort) : firstPort_(FirstPort), lastPort_(LastPort), nextPort_(FirstPort) {}
  virtual ~TPortPool() = default;
  TPortPool(const TPortPool&) = delete;
  TPortPool& operator=(const TPortPool&) = delete;

  int32_t FirstPort() const { return firstPort_; }
  int32_t LastPort() const { return lastPort_; }
  int32_t NextPort() const {
    std::lock_guard lock(lock_);
    return nextPort_;
  }
  int UsedPortCount() const {
    std::lock_guard lock(lock_);
    return usedPorts_.Count();
  }

private:
  mutable std::mutex lock_;  // guards the next port and the ports in use
  const int32_t firstPort_;
  const int32_t lastPort_;
  int32_t nextPort_;
  TIntegerList usedPorts_;
};

class TUDPPortPool : public TPortPool {
public:
  using TPortPool::TPortPool;
};

class TTCPPortPool : public TPortPool {
public:
  using TPortPool::TPortPool;
};

}  // namespace ostravix
