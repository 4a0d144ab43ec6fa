/*
 * Builds each sound as float samples by evaluating oscillators, filtered noise and exponential
 * decays at successive sample times. Except for the music, a sound hands its recipe to Synthesise,
 * which allocates the clip, calls the recipe in sample order, fades the edges and scales the peak.
 * The music runs its own loop so that it can stop early. Recipes keep phases and filters in
 * captured locals, and each Noise starts from the same seed, so repeated calls give the same
 * samples.
 */
#include "AudioSynth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vq {
namespace {

constexpr float kTwoPi = 6.2831853f;

// Small deterministic noise source (xorshift), -1..1.
class Noise {
 public:
  float Next() {
    // The state must not be zero, since these shifts map zero to itself. From a nonzero seed they
    // never reach it.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits run from 0 to 16777215. Dividing by half of that gives 0 to 2, and
    // subtracting one centres the range on zero.
    return static_cast<float>(state_ & 0xFFFFFF) / 8388607.5f - 1.0f;
  }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

AudioClip MakeClip(const char* name, float seconds) {
  AudioClip clip;
  clip.name = name;
  clip.sampleRate = AudioSynth::kSampleRate;
  clip.samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(clip.sampleRate)), 0.0f);
  return clip;
}

float Time(const AudioClip& clip, std::size_t index) {
  return static_cast<float>(index) / static_cast<float>(clip.sampleRate);
}

// Scales so the loudest sample reaches `peak`.
void Normalise(AudioClip& clip, float peak) {
  float loudest = 0.0f;
  for (float sample : clip.samples) loudest = std::max(loudest, std::abs(sample));
  // An empty or silent clip has no peak to scale, and going on would divide by zero.
  if (loudest <= 0.0f) return;
  for (float& sample : clip.samples) sample *= peak / loudest;
}

// Short fades at both ends so a one-shot never clicks.
void FadeEdges(AudioClip& clip, float seconds) {
  // Half the clip is the limit, so the two ramps never overlap. A fade of 0.002 seconds at 48000
  // Hz covers 96 samples at each end.
  const std::size_t fade =
      std::min(clip.samples.size() / 2, static_cast<std::size_t>(seconds * static_cast<float>(clip.sampleRate)));
  for (std::size_t i = 0; i < fade; ++i) {
    // The gain starts at 0, so the first and last samples become exactly zero.
    const float gain = static_cast<float>(i) / static_cast<float>(fade);
    clip.samples[i] *= gain;
    clip.samples[clip.samples.size() - 1 - i] *= gain;
  }
}

// Phase is counted in cycles, not radians. The wave rises through 0 at whole cycles and drops from
// 1 to -1 at the half: phase 0.25 gives 0.5 and 0.75 gives -0.5.
float Saw(float phase) { return 2.0f * (phase - std::floor(phase + 0.5f)); }
float Square(float phase) { return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f; }
// Twelve notes double the frequency: 69 is 440 Hz, 81 is 880 Hz and 57 is 220 Hz.
float MidiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

constexpr float kRate = static_cast<float>(AudioSynth::kSampleRate);

// What every one-shot shares: `seconds` of samples, each `sampleAt(t)` at its time
// (called in order, so a recipe keeps its own phases and filters between calls),
// faded in and out over `fade` seconds so it never clicks (none for 0), and scaled
// so its loudest sample reaches `peak`.
template <class SampleAt>
AudioClip Synthesise(const char* name, float seconds, float fade, float peak, SampleAt&& sampleAt) {
  AudioClip clip = MakeClip(name, seconds);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = sampleAt(Time(clip, i));
  // Fading comes before scaling because it can lower the loudest sample, often near the start. In
  // the other order the clip could end up below its requested peak.
  if (fade > 0.0f) FadeEdges(clip, fade);
  Normalise(clip, peak);
  return clip;
}

}  // namespace

AudioClip AudioSynth::Shot() {
  Noise noise;
  float phase = 0.0f;
  return Synthesise("Shot", 0.18f, 0.002f, 0.8f, [&](float t) {
    const float frequency = 200.0f + 900.0f * std::exp(-t * 30.0f);
    // Adding up cycles sample by sample lets the pitch fall smoothly from 1100 Hz towards 200 Hz.
    // Multiplying the current frequency by t instead would also shift the cycles already played
    // and bend the pitch wrongly.
    phase += frequency / kRate;
    const float tone = Square(phase) * std::exp(-t * 18.0f);
    const float crack = noise.Next() * std::exp(-t * 60.0f);
    return 0.55f * tone + 0.45f * crack;
  });
}

AudioClip AudioSynth::Hit() {
  Noise noise;
  float phase = 0.0f;
  float filtered = 0.0f;
  return Synthesise("Hit", 0.25f, 0.002f, 0.85f, [&](float t) {
    const float frequency = 60.0f + 110.0f * std::exp(-t * 25.0f);
    phase += frequency / kRate;
    // A one-pole low-pass: the value moves a fifth of the way to each new noise sample, so fast
    // changes average out. A smaller factor dulls more.
    filtered += 0.2f * (noise.Next() - filtered);  // dull the noise
    return std::sin(kTwoPi * phase) * std::exp(-t * 14.0f) + 0.6f * filtered * std::exp(-t * 40.0f);
  });
}

AudioClip AudioSynth::Impact() {
  Noise noise;
  float phase = 0.0f;
  float band = 0.0f;
  float low = 0.0f;
  return Synthesise("Impact", 0.09f, 0.001f, 0.6f, [&](float t) {
    phase += (900.0f * std::exp(-t * 40.0f) + 260.0f) / kRate;
    // Noise with its highs and lows cut: a dull tap rather than a hiss.
    low += 0.35f * (noise.Next() - low);
    band += 0.5f * (low - band);
    // The second filter follows the slow part of the first, so the difference keeps the middle
    // frequencies.
    const float tap = (low - band) * std::exp(-t * 70.0f);
    const float blip = std::sin(kTwoPi * phase) * std::exp(-t * 45.0f);
    return 0.8f * tap + 0.5f * blip;
  });
}

AudioClip AudioSynth::Bite() {
  Noise noise;
  float low = 0.0f;
  return Synthesise("Bite", 0.2f, 0.002f, 0.7f, [&](float t) {
    float sample = 0.0f;
    // The filter steps once per sample, outside the loop, so its cutoff stays the same when the
    // second chomp starts.
    low += 0.15f * (noise.Next() - low);
    for (const float at : {0.0f, 0.08f}) {
      if (t < at) continue;
      const float u = t - at;
      const float snap = std::exp(-u * 55.0f);
      // The sine's phase is (150 - 300u)u cycles, so its pitch is the slope, 150 - 600u Hz. That
      // would reach zero at u = 0.25, after the clip has ended.
      sample += (2.5f * low + std::sin(kTwoPi * (150.0f - 300.0f * u) * u)) * snap;
    }
    return sample;
  });
}

AudioClip AudioSynth::EnemyDeath() {
  Noise noise;
  float phase = 0.0f;
  float low = 0.0f;
  return Synthesise("EnemyDeath", 0.45f, 0.004f, 0.75f, [&](float t) {
    // A pop that falls away, wobbling as it goes.
    const float frequency = 70.0f + 520.0f * std::exp(-t * 9.0f) * (1.0f + 0.25f * std::sin(kTwoPi * 18.0f * t));
    // The wobble scales only the falling part of the pitch, so it dies away as the pitch nears 70
    // Hz.
    phase += frequency / kRate;
    low += 0.25f * (noise.Next() - low);
    const float body = std::sin(kTwoPi * phase) * std::exp(-t * 7.0f);
    const float splat = 1.5f * low * std::exp(-t * 28.0f);
    return body + splat;
  });
}

AudioClip AudioSynth::Hurt() {
  Noise noise;
  float low = 0.0f;
  return Synthesise("Hurt", 0.3f, 0.002f, 0.8f, [&](float t) {
    // Inharmonic partials ring like struck metal over a dull thump and a crunch.
    const float clank = 0.5f * std::sin(kTwoPi * 330.0f * t) + 0.35f * std::sin(kTwoPi * 781.0f * t) +
                        0.25f * std::sin(kTwoPi * 1237.0f * t);
    low += 0.3f * (noise.Next() - low);
    // This phase is already integrated: its slope is 90 + 60exp(-30t), a drop from 150 Hz to 90 Hz
    // that needs no running phase.
    const float thump = std::sin(kTwoPi * (90.0f * t + 2.0f * (1.0f - std::exp(-t * 30.0f))));
    return clank * std::exp(-t * 16.0f) + thump * std::exp(-t * 18.0f) + 1.2f * low * std::exp(-t * 35.0f);
  });
}

AudioClip AudioSynth::Down() {
  Noise noise;
  float phase = 0.0f;
  float low = 0.0f;
  return Synthesise("Down", 1.1f, 0.005f, 0.7f, [&](float t) {
    // A whine sinking from A4 to the bottom while its wobble slows: something dying down.
    const float frequency = 70.0f + 370.0f * std::exp(-t * 2.6f);
    phase += frequency / kRate;
    // The level swings between 0.65 and 1. The swing's rate is the slope of (9 - 5t)t, which is 9
    // Hz at the start and zero at 0.9 seconds.
    const float wobble = 1.0f - 0.35f * (0.5f + 0.5f * std::sin(kTwoPi * (9.0f - 5.0f * t) * t));
    // Full level until 0.6 seconds, then a straight line to zero at the clip's end.
    const float release = std::clamp((1.1f - t) / 0.5f, 0.0f, 1.0f);
    const float whine = (0.6f * Saw(phase) + 0.4f * std::sin(kTwoPi * phase)) * wobble * release;
    low += 0.2f * (noise.Next() - low);
    return 0.7f * whine + 1.6f * low * std::exp(-t * 14.0f);
  });
}

AudioClip AudioSynth::Revive() {
  constexpr int kNotes[] = {67, 71, 74, 79};  // G4 B4 D5 G5, rising
  constexpr float kStep = 0.09f;
  Noise noise;
  float air = 0.0f;
  return Synthesise("Revive", 0.9f, 0.005f, 0.65f, [&](float t) {
    float sample = 0.0f;
    for (int n = 0; n < 4; ++n) {
      const float start = static_cast<float>(n) * kStep;
      // Notes start at 0, 0.09, 0.18 and 0.27 seconds, and earlier ones keep ringing under later
      // ones.
      if (t < start) continue;
      const float u = t - start;
      const float hz = MidiToHz(kNotes[n]);
      // The last note decays half as fast, so it outlasts the others.
      const float ring = n == 3 ? std::exp(-u * 3.0f) : std::exp(-u * 6.0f);
      sample +=
          (std::sin(kTwoPi * hz * u) + 0.3f * std::sin(kTwoPi * 2.0f * hz * u)) * ring * std::min(u / 0.004f, 1.0f);
    }
    // A rising breath of air under the bells.
    air += 0.1f * (noise.Next() - air);
    // The breath is loudest at 0.25 seconds, where the decay overtakes the linear rise.
    const float swell = std::min(t / 0.3f, 1.0f) * std::exp(-t * 4.0f);
    return sample * (1.0f + 0.15f * std::sin(kTwoPi * 11.0f * t)) + 1.5f * air * swell;
  });
}

AudioClip AudioSynth::WaveHorn() {
  float phaseA = 0.0f;
  float phaseB = 0.0f;
  return Synthesise("WaveHorn", 1.6f, 0.005f, 0.7f, [&](float t) {
    const bool second = t >= 0.6f;
    const float base = second ? MidiToHz(57) : MidiToHz(52);  // E3 then A3
    const float vibrato = 1.0f + 0.006f * std::sin(kTwoPi * 5.0f * t);
    // Both phases run on across the note change at 0.6 seconds. Only their step changes, while the
    // attack starts again from zero.
    phaseA += base * vibrato / kRate;
    // On the A at 220 Hz the two saws drift apart by about 1.3 cycles a second, heard as a slow
    // beat.
    phaseB += base * 1.0059f * vibrato / kRate;  // slight detune: a fuller horn
    const float noteStart = second ? 0.6f : 0.0f;
    const float attack = std::min((t - noteStart) / 0.06f, 1.0f);
    const float release = std::clamp((1.6f - t) / 0.4f, 0.0f, 1.0f);
    return (Saw(phaseA) + Saw(phaseB)) * 0.5f * attack * release;
  });
}

AudioClip AudioSynth::PickupChime() {
  return Synthesise("PickupChime", 0.5f, 0.003f, 0.7f, [&](float t) {
    float sample = std::sin(kTwoPi * MidiToHz(81) * t) * std::exp(-t * 12.0f);  // A5
    if (t >= 0.09f) {
      const float u = t - 0.09f;
      sample += std::sin(kTwoPi * MidiToHz(88) * u) * std::exp(-u * 8.0f);  // E6
      // An octave above the E6 and decaying twice as fast, this colours mainly the strike.
      sample += 0.3f * std::sin(kTwoPi * MidiToHz(100) * u) * std::exp(-u * 16.0f);
    }
    return sample;
  });
}

AudioClip AudioSynth::PowerUp() {
  constexpr int kNotes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  constexpr float kStep = 0.07f;
  float phase = 0.0f;
  return Synthesise("PowerUp", 0.45f, 0.003f, 0.6f, [&](float t) {
    // The cap keeps the index inside the array: t / kStep reaches 6 near the end, so the last note
    // holds from 0.21 seconds on.
    const int note = std::min(static_cast<int>(t / kStep), 3);
    phase += MidiToHz(kNotes[note]) / kRate;
    const float sinceNote = t - static_cast<float>(note) * kStep;
    const float decay = note == 3 ? std::exp(-sinceNote * 7.0f) : std::exp(-sinceNote * 10.0f);
    return (0.6f * Square(phase) + 0.4f * std::sin(kTwoPi * phase)) * decay;
  });
}

AudioClip AudioSynth::Reload() {
  Noise noise;
  return Synthesise("Reload", 0.3f, 0.002f, 0.7f, [&](float t) {
    float sample = 0.0f;
    for (const float at : {0.0f, 0.14f}) {
      if (t < at) continue;
      const float u = t - at;
      // Once the second click has begun, noise is drawn twice per sample, so the clicks do not
      // share values.
      sample += (0.5f * noise.Next() + std::sin(kTwoPi * 2400.0f * u)) * std::exp(-u * 70.0f);
    }
    return sample;
  });
}

AudioClip AudioSynth::Heal() {
  float phase = 0.0f;
  return Synthesise("Heal", 0.7f, 0.005f, 0.6f, [&](float t) {
    // The pitch climbs from 392 Hz to about 742 Hz at 0.7 seconds.
    phase += (MidiToHz(67) + 500.0f * t) / kRate;  // G4 gliding up
    const float envelope = std::min(t / 0.08f, 1.0f) * std::exp(-t * 4.0f);
    const float shimmer = 1.0f + 0.25f * std::sin(kTwoPi * 9.0f * t);
    return (std::sin(kTwoPi * phase) + 0.3f * std::sin(2.0f * kTwoPi * phase)) * envelope * shimmer;
  });
}

AudioClip AudioSynth::Explosion() {
  Noise noise;
  float phase = 0.0f;
  float rumble = 0.0f;
  return Synthesise("Explosion", 1.4f, 0.004f, 0.9f, [&](float t) {
    phase += (35.0f + 90.0f * std::exp(-t * 8.0f)) / kRate;
    rumble += 0.05f * (noise.Next() - rumble);  // a deep, dull noise
    const float boom = std::sin(kTwoPi * phase) * std::exp(-t * 4.0f);
    const float crack = noise.Next() * std::exp(-t * 30.0f);
    // The heavy filter also shrinks the noise, so the rumble needs the factor of 3 to be heard
    // beside the boom.
    return boom + 3.0f * rumble * std::exp(-t * 2.5f) + 0.4f * crack;
  });
}

AudioClip AudioSynth::EngineHum() {
  // Whole cycles of every partial in one second, so the end meets the start.
  const float partials[][2] = {{55.0f, 1.0f}, {110.0f, 0.6f}, {165.0f, 0.35f}, {220.0f, 0.2f}, {330.0f, 0.1f}};
  // No edge fade here, because it would dip the level at each repeat.
  return Synthesise("EngineHum", 1.0f, 0.0f, 0.5f, [&](float t) {
    float sample = 0.0f;
    for (const auto& partial : partials) sample += partial[1] * std::sin(kTwoPi * partial[0] * t);
    const float throb = 0.85f + 0.15f * std::sin(kTwoPi * 8.0f * t);  // 8 Hz: also whole cycles
    return sample * throb;
  });
}

AudioClip AudioSynth::MusicLoop() {
  const std::atomic<bool> never{false};
  return MusicLoopUnlessStopped(never);
}

AudioClip AudioSynth::MusicLoopUnlessStopped(const std::atomic<bool>& stop) {
  // Four bars at 120 bpm: a bass line on each beat, a kick on beats 1 and 3 and a
  // quiet arpeggio on the eighths. Every note fades out within its slot, so the
  // loop point falls in near silence.
  AudioClip clip = MakeClip("MusicLoop", 8.0f);
  const int bass[4] = {45, 41, 43, 40};  // A2 F2 G2 E2, one per bar
  const int arpeggio[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {67, 71, 74, 71}, {64, 68, 71, 68}};
  const float beat = 0.5f;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    // A check every 4096 samples, about 85 ms of sound, keeps its cost small. Relaxed order is
    // enough, as the flag guards no other data. A stopped clip keeps its full length, with zeros
    // after this point and no scaling.
    if (i % 4096 == 0 && stop.load(std::memory_order_relaxed)) return clip;
    const float t = Time(clip, i);
    const int beatIndex = static_cast<int>(t / beat);
    // Sixteen beats make four bars: beat index 9 falls in bar 2, whose bass note is 43.
    const int bar = (beatIndex / 4) % 4;
    const float inBeat = t - static_cast<float>(beatIndex) * beat;
    const float bassEnvelope =
        std::min(inBeat / 0.01f, 1.0f) * std::exp(-inBeat * 5.0f) * std::clamp((beat - inBeat) / 0.02f, 0.0f, 1.0f);
    // The phase comes from absolute time, so it jumps when the note changes between bars. The
    // envelope is at zero on the beat boundary, which hides the jump.
    float sample = 0.5f * Saw(MidiToHz(bass[bar]) * t) * bassEnvelope;
    // Beats count from zero here, so the even ones are 1 and 3 of each bar.
    if (beatIndex % 2 == 0) {
      // The slope of this phase falls from 220 Hz to 40 Hz within the beat, which gives the kick
      // its thump.
      const float kickPhase = 40.0f * inBeat + 6.0f * (1.0f - std::exp(-inBeat * 30.0f));
      sample += 0.8f * std::sin(kTwoPi * kickPhase) * std::exp(-inBeat * 12.0f) *
                std::clamp((beat - inBeat) / 0.02f, 0.0f, 1.0f);
    }
    // A bar has eight eighths, so its four notes play twice. At 2.75 seconds the eighth is 11 and
    // the bar is 1, which picks the row's last note, 69.
    const int eighth = static_cast<int>(t / (beat * 0.5f));
    const float inEighth = t - static_cast<float>(eighth) * beat * 0.5f;
    const float arpEnvelope = std::min(inEighth / 0.005f, 1.0f) * std::exp(-inEighth * 10.0f) *
                              std::clamp((beat * 0.5f - inEighth) / 0.01f, 0.0f, 1.0f);
    sample += 0.18f * std::sin(kTwoPi * MidiToHz(arpeggio[bar][eighth % 4]) * t) * arpEnvelope;
    clip.samples[i] = sample;
  }
  Normalise(clip, 0.6f);
  return clip;
}

}  // namespace vq
