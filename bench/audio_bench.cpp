// The music's cost: decoding one quarter-second buffer of the shipped tune, as the stream's pump
// does four times a second, and the decoder's heap. The counter "cpu_per_music_second" is the
// processor time that one second of music costs to decode (1 ms would be 0.1 % of a core).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "engine/sound/Vorbis.h"

namespace {

const std::string kMusic = std::string(FERNLOCK_ASSET_DIR) + "/catalogue/audio/bgm.ogg";

void BM_DecodeQuarterSecond(benchmark::State& state) {
  eng::VorbisStream v;
  std::string error;
  if (!v.Open(kMusic, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int frames = v.sampleRate() / 4;
  std::vector<int16_t> buf(static_cast<size_t>(frames) * v.channels());
  for (auto _ : state) {
    if (v.Read(buf.data(), frames) < frames) v.Rewind();  // loops, as the music does
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["cpu_per_music_second"] = benchmark::Counter(0.25 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeQuarterSecond);

// The heap an open stream holds once it has decoded (the compressed file stays on disk).
void BM_OpenStreamHeap(benchmark::State& state) {
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    eng::VorbisStream v;
    std::string error;
    if (!v.Open(kMusic, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::vector<int16_t> buf(static_cast<size_t>(v.sampleRate() / 4) * v.channels());
    v.Read(buf.data(), v.sampleRate() / 4);
    held = mallinfo2().uordblks - before - buf.size() * sizeof(int16_t);
  }
  state.counters["decoder_kb"] = static_cast<double>(held) / 1024;
}
BENCHMARK(BM_OpenStreamHeap);

}  // namespace

BENCHMARK_MAIN();
