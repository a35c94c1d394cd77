/*
 * Chooses a GPU for each new GPU decoder and samples every GPU's decoder load on a timer, shedding
 * load from GPUs whose average runs over the limit. CreateAVCodec reads usage through the query,
 * scores each GPU from memory use and the averaged samples, and creates the codec on the lowest
 * only when it is under both limits; it then registers the decoder. ReleaseAVCodec unregisters the
 * decoder before freeing its codec. OnTimer writes one sample per GPU into a five-slot ring and,
 * at most once a second, asks the least demanding decoder of each overloaded GPU to be re-created.
 * The manager mutex guards the query and rings, and the list has its own lock; the two are taken
 * one after the other, never nested.
 */
#include "video/decoders/cuda_manager.h"

#include <atomic>

#include "core/base/ticks.h"

namespace ostravix {
namespace {

constexpr uint32_t kTimerIntervalMs = 200;
constexpr uint32_t kBalanceIntervalMs = 1000;
constexpr int32_t kFullScore = 100;

// Null outside the deferred initialization; stored with release and loaded with acquire, so a
// reader that sees the pointer also sees the mutex constructed.
std::atomic<std::mutex*> managerLock{nullptr};
TVideoDecoderFFMPEGCudaManager* manager = nullptr;  // guarded by managerLock

}  // namespace

TVideoDecoderFFMPEG* TVideoDecoderFFMPEGList::GetLowestDemandingDecoder(int32_t GPU) const {
  TVideoDecoderFFMPEG* chosen = nullptr;
  int64_t chosenRate = 0;
  for (int i = 0; i < Count(); ++i) {
    TVideoDecoderFFMPEG* decoder = Items(i);
    if (!decoder->HasDecoderOptions() || decoder->CachedDecoderOptions().GPUIndex != GPU) continue;
    const int64_t rate = decoder->RateMeter.PixelRate();
    // Rates 0, 500, 300 in list order: the 0 is skipped, 500 is taken, then 300 replaces it.
    if (chosen ? rate < chosenRate : rate > 0) {
      chosen = decoder;
      chosenRate = rate;
    }
  }
  return chosen;
}

TVideoDecoderFFMPEGCudaManager::TVideoDecoderFFMPEGCudaManager(std::mutex& Lock, std::unique_ptr<TNVMLQuery> Query)
    : lock_(Lock), query_(std::move(Query)), lastBalanceTick_(GetTicks()) {
  timer_ = std::make_unique<TThreadTimer>(pcMedium, "Cuda Manager");
  timer_->SetInterval(kTimerIntervalMs);
  timer_->SetOnTimer([this](TThreadTimer*) { OnTimer(); });
  timer_->SetEnabled(true);
}

TVideoDecoderFFMPEGCudaManager::~TVideoDecoderFFMPEGCudaManager() {
  // The timer goes first, so no run of OnTimer can touch the list or the query while they are
  // freed.
  timer_.reset();
  decoders_.Clear();
  query_.reset();
}

void* TVideoDecoderFFMPEGCudaManager::CreateAVCodec(TVideoDecoderFFMPEG& Decoder, TVideoCodecType Codec) {
  void* codec = nullptr;
  {
    // The usage read, the GPU choice and the codec creation share one hold of the manager mutex,
    // so another decoder's choice cannot come between them.
    std::lock_guard lock(lock_);
    int32_t gpu = 0;
    if (SelectGPU(gpu)) codec = CreateCodecsVideoDecoder(Decoder.CodecsProcs(), Codec, Decoder.GetDecoderOptions(gpu));
  }
  // Registered only on success and after the manager mutex is released, keeping the two locks
  // unnested.
  if (codec) {
    std::lock_guard lock(decoders_);
    decoders_.Add(&Decoder);
  }
  return codec;
}

void TVideoDecoderFFMPEGCudaManager::ReleaseAVCodec(TVideoDecoderFFMPEG& Decoder, void* AVCodec) {
  {
    std::lock_guard lock(decoders_);
    // Removal comes first so a ShedLoad on the timer thread cannot pick this decoder once its
    // codec is freed.
    decoders_.Remove(&Decoder);
  }
  FreeCodecsAVCodec(Decoder.CodecsProcs(), AVCodec);
}

int32_t TVideoDecoderFFMPEGCudaManager::AverageDecoderUsage(int32_t GPU) const {
  if (GPU < 0 || size_t(GPU) >= rings_.size()) return 0;
  int32_t sum = 0;
  for (int32_t sample : rings_[size_t(GPU)].Samples) sum += sample;
  // Samples start at 0 and the divisor is always 5, so a fresh ring averages low: one sample of 90
  // gives 18, two give 36.
  return sum / int32_t(rings_[size_t(GPU)].Samples.size());
}

int32_t TVideoDecoderFFMPEGCudaManager::Score(const TNVMLData& Usage, int32_t GPU) const {
  if (GPU < 0 || size_t(GPU) >= Usage.GPUs.size()) return kFullScore;
  const int32_t memory = Usage.GPUs[size_t(GPU)].MemoryUsage;
  if (memory >= CudaMemoryUsageLimit) return kFullScore;
  const int32_t decoder = AverageDecoderUsage(GPU);
  // Memory or decoder load at the limit rules the GPU out with 100; otherwise the mean, e.g.
  // decoder 60 and memory 40 give 50.
  if (CudaLoadBalancingEnabled && decoder >= CudaDecoderUsageLimit) return kFullScore;
  return (decoder + memory) / 2;
}

int32_t TVideoDecoderFFMPEGCudaManager::GetLeastUsedGPUIndex(const TNVMLData& Usage) const {
  int32_t best = 0;
  // GPU 0 scores 100 when absent, so an empty list yields 0; strict < keeps the lower index on a
  // tie, and when every GPU is full GPU 0 comes back for SelectGPU to reject.
  int32_t bestScore = Score(Usage, 0);
  for (int32_t gpu = 1; size_t(gpu) < Usage.GPUs.size(); ++gpu) {
    const int32_t score = Score(Usage, gpu);
    if (score < bestScore) {
      best = gpu;
      bestScore = score;
    }
  }
  return best;
}

bool TVideoDecoderFFMPEGCudaManager::SelectGPU(int32_t& GPU) {
  TNVMLData usage;
  if (query_->GetUsage(usage) != qrOK) return false;
  GPU = GetLeastUsedGPUIndex(usage);
  // The bounds check covers an empty GPU list; the limits are tested again because the chosen GPU
  // may have scored 100.
  if (size_t(GPU) >= usage.GPUs.size() || usage.GPUs[size_t(GPU)].MemoryUsage >= CudaMemoryUsageLimit) return false;
  return !CudaLoadBalancingEnabled || AverageDecoderUsage(GPU) < CudaDecoderUsageLimit;
}

void TVideoDecoderFFMPEGCudaManager::OnTimer() {
  std::vector<int32_t> overloaded;
  {
    std::lock_guard lock(lock_);
    TNVMLData usage;
    if (query_->GetUsage(usage) != qrOK) {
      timer_->SetEnabled(false);  // for good: nothing turns it on again
      return;
    }
    // The rings only grow, one per reported GPU; rings beyond a smaller count stop being sampled
    // but are still scanned for overload.
    if (rings_.size() < usage.GPUs.size()) rings_.resize(usage.GPUs.size());
    for (size_t gpu = 0; gpu < usage.GPUs.size(); ++gpu) {
      TAverageGPUUsage& ring = rings_[gpu];
      ring.Samples[size_t(ring.Next)] = usage.GPUs[gpu].DecoderUsage;
      // Next wraps 0 to 4, overwriting the oldest sample.
      ring.Next = (ring.Next + 1) % int32_t(ring.Samples.size());
    }
    // Returns after sampling; with 200 ms ticks, balancing runs on the first tick more than 1000
    // ms after the last.
    if (!CudaLoadBalancingEnabled || TicksSince(lastBalanceTick_) <= kBalanceIntervalMs) return;
    for (size_t gpu = 0; gpu < rings_.size(); ++gpu) {
      if (AverageDecoderUsage(int32_t(gpu)) > CudaDecoderUsageLimit) overloaded.push_back(int32_t(gpu));
    }
    lastBalanceTick_ = GetTicks();
  }
  // Shed after the manager mutex is released, since ShedLoad takes the list's lock. Overload needs
  // more than the limit while SelectGPU refuses at the limit, so an average of exactly 80 blocks
  // new decoders without shedding.
  for (int32_t gpu : overloaded) ShedLoad(gpu);
}

void TVideoDecoderFFMPEGCudaManager::ShedLoad(int32_t GPU) {
  if (!CudaLoadBalancingEnabled) return;
  std::lock_guard lock(decoders_);
  if (TVideoDecoderFFMPEG* decoder = decoders_.GetLowestDemandingDecoder(GPU)) decoder->RequestRecreation();
}

TVideoDecoderFFMPEGCudaManager* GetCudaManager() {
  std::mutex* lock = managerLock.load(std::memory_order_acquire);
  if (!lock) return nullptr;
  std::lock_guard guard(*lock);
  // The manager gets the mutex it is created under, so its GPU choices and its creation share one
  // lock.
  if (!manager) manager = new TVideoDecoderFFMPEGCudaManager(*lock, std::make_unique<TNVMLQuery>());
  return manager;
}

void CreateCudaManagerLock() {
  // A call while a lock exists keeps it.
  if (!managerLock.load()) managerLock.store(new std::mutex, std::memory_order_release);
}

void FreeCudaManagerAndLock() {
  std::mutex* lock = managerLock.load(std::memory_order_acquire);
  if (!lock) return;
  TVideoDecoderFFMPEGCudaManager* freed;
  {
    std::lock_guard guard(*lock);
    freed = manager;
    manager = nullptr;
  }
  // Outside the lock: the timer's last run may be waiting for it.
  delete freed;
  // Cleared before the mutex is deleted, so a later GetCudaManager returns null instead of locking
  // freed memory.
  managerLock.store(nullptr, std::memory_order_release);
  delete lock;
}

}  // namespace ostravix
