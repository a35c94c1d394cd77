// The GPU decoders' manager: picks the GPU for each new GPU decoder by the load NVML
// reports, and every 200 ms, on its "Cuda Manager" timer thread, samples each GPU's video
// decoder load and asks the least demanding decoder of an overloaded GPU to be re-created
// (its session frees it at the next key frame, and the choice runs again).
//
// Locks: the manager lock guards the GPU choice with the codec creation, the NVML query
// and the usage rings, which the timer thread and the decoders' threads share; the decoder
// list's own lock guards adding, removing and shedding. Neither is taken inside the other.
// A decoder leaves the list before it is freed, so the timer never reaches a freed one.
//
// The process's manager exists from the first GPU decoder until the deferred finalization,
// and only between the deferred initialization, which creates its lock, and that
// finalization. With the GPU master switch off it is never made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/object_lists.h"
#include "core/threading/thread_timer.h"
#include "video/decoders/nvml_query.h"
#include "video/decoders/video_decoder_ffmpeg.h"

namespace ostravix {

// Process-wide settings, fixed here and written nowhere else.
inline constexpr bool CudaLoadBalancingEnabled = true;
inline constexpr int32_t CudaDecoderUsageLimit = 80;  // percent
inline constexpr int32_t CudaMemoryUsageLimit = 80;   // percent

// The GPU decoders that hold a codec; not owning them.
class TVideoDecoderFFMPEGList : public TSimpleLockableObjectList<TVideoDecoderFFMPEG> {
public:
  TVideoDecoderFFMPEGList() : TSimpleLockableObjectList<TVideoDecoderFFMPEG>(false) {}
  // Among the decoders on GPU, the one with the lowest pixel rate; the first one taken must
  // have a rate above 0 (a decoder that has not measured yet is not picked first), ties
  // keep the earlier. Null when none qualifies. The caller holds the list's lock.
  TVideoDecoderFFMPEG* GetLowestDemandingDecoder(int32_t GPU) const;
};

// Five samples of a GPU's decoder load and the one to overwrite next.
struct TAverageGPUUsage {
  std::array<int32_t, 5> Samples{};
  int32_t Next = 0;
};

class TVideoDecoderFFMPEGCudaManager {
public:
  // Takes the query; Lock is the manager lock and outlives the manager. Starts the timer.
  TVideoDecoderFFMPEGCudaManager(std::mutex& Lock, std::unique_ptr<TNVMLQuery> Query);
  // Stops and frees the timer, then the list and the query.
  ~TVideoDecoderFFMPEGCudaManager();
  TVideoDecoderFFMPEGCudaManager(const TVideoDecoderFFMPEGCudaManager&) = delete;
  TVideoDecoderFFMPEGCudaManager& operator=(const TVideoDecoderFFMPEGCudaManager&) = delete;

  // A codec of the decoder's library on the GPU chosen for it (its options take that GPU),
  // and the decoder registered; null, unregistered, when no GPU qualifies.
  void* CreateAVCodec(TVideoDecoderFFMPEG& Decoder, TVideoCodecType Codec);
  // Unregisters the decoder, then frees the codec (null is ignored).
  void ReleaseAVCodec(TVideoDecoderFFMPEG& Decoder, void* AVCodec);

  // The GPU with the first strictly lowest score; 0 with one GPU or none. The caller holds
  // the manager lock.
  int32_t GetLeastUsedGPUIndex(const TNVMLData& Usage) const;

  // One run of the timer (public so tests run it on their own clock): samples the load,
  // stops the timer for good when NVML fails, and sheds load at most once a second.
  void OnTimer();

  TThreadTimer& Timer() { return *timer_; }
  TVideoDecoderFFMPEGList& Decoders() { return decoders_; }

private:
  bool SelectGPU(int32_t& GPU);
  void ShedLoad(int32_t GPU);
  int32_t AverageDecoderUsage(int32_t GPU) const;
  int32_t Score(const TNVMLData& Usage, int32_t GPU) const;

  std::mutex& lock_;
  std::unique_ptr<TNVMLQuery> query_;
  TVideoDecoderFFMPEGList decoders_;
  std::vector<TAverageGPUUsage> rings_;
  uint32_t lastBalanceTick_ = 0;
  std::unique_ptr<TThreadTimer> timer_;
};

// The process's manager, made on first use under the manager lock; null outside the
// deferred initialization.
TVideoDecoderFFMPEGCudaManager* GetCudaManager();

// The deferred initialization's pair: creates the manager lock; frees the manager and
// then the lock.
void CreateCudaManagerLock();
void FreeCudaManagerAndLock();

}  // namespace ostravix
