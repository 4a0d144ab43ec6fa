/*
 * Mixes mono clips from a fixed pool of voices into interleaved stereo. The game starts and
 * changes voices by id, and SDL's audio thread pulls sound through Render, Mix and MixVoices, so
 * mutex_ guards the voices. A voice has two clocks: playedSeconds, moved by Update, decides when
 * it ends, and cursor, moved by mixing, where in the clip it is heard; sounds thus end on time
 * without a device. Other engines can be mixed in as feeds, guarded by feedsMutex_, which Mix
 * takes before mutex_.
 */
#include "platform/audio/AudioEngine.hpp"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq {

AudioEngine::AudioEngine(const AudioEngineConfig& config)
    : limiter_(config.sampleRate > 0 ? config.sampleRate : 48000),
      sampleRate_(config.sampleRate > 0 ? config.sampleRate : 48000) {
  if (config.openDevice) OpenDevice();
}

// Failure leaves the engine usable without sound and may be retried: audioSubsystem_ remembers a
// successful init, so it is matched by the one quit in the destructor.
bool AudioEngine::OpenDevice() {
  if (device_ != 0) return true;
  if (!audioSubsystem_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::info("no audio: {}; sounds run silently", SDL_GetError());
    return false;
  }
  audioSubsystem_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate_;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = &AudioEngine::DeviceCallback;
  wanted.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);  // SDL converts to what the device takes
  if (device_ == 0) {
    spdlog::info("no audio device: {}; sounds run silently", SDL_GetError());
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

AudioEngine::~AudioEngine() {
  // Closed first, so the callback no longer runs while the engine's members go.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Slots are reused, so an id must match the generation too: an id with slot 3, generation 7 finds
// nothing once generation 12 plays there. The caller holds mutex_.
AudioEngine::Voice* AudioEngine::Find(VoiceId voice) {
  if (!voice.Valid() || voice.slot >= voices_.size()) return nullptr;
  Voice& found = voices_[voice.slot];
  return found.active && found.generation == voice.generation ? &found : nullptr;
}

const AudioEngine::Voice* AudioEngine::Find(VoiceId voice) const { return const_cast<AudioEngine*>(this)->Find(voice); }

void AudioEngine::Update(float deltaTime) {
  if (!(deltaTime > 0.0f)) return;
  std::lock_guard lock(mutex_);
  for (Voice& voice : voices_) {
    if (!voice.active) continue;
    // A voice played faster is over sooner.
    const float length = voice.clip->LengthSeconds() / voice.pitch;
    // The length is already divided by pitch, so a 3 s clip at pitch 1.5 ends after 2 s.
    voice.playedSeconds += deltaTime;
    if (voice.loop) {
      voice.playedSeconds = std::fmod(voice.playedSeconds, length);
    } else if (voice.playedSeconds >= length) {
      voice.active = false;
      voice.clip.reset();
    }
  }
}

// Replaces the clip's former limit; zero or less lifts it. Voices already playing above a new
// limit play on, as only FreeVoice applies it.
void AudioEngine::SetVoiceLimit(std::string_view clipName, int voices) {
  std::lock_guard lock(mutex_);
  std::erase_if(voiceLimits_, [&](const auto& limit) { return limit.first == clipName; });
  if (voices > 0) voiceLimits_.emplace_back(std::string(clipName), voices);
}

int AudioEngine::PlayingCount(std::string_view clipName) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&](const Voice& v) { return v.active && v.clip->name == clipName; }));
}

AudioEngine::Voice* AudioEngine::FreeVoice(const AudioClip& clip, float distance) {
  int limit = 0;
  for (const auto& [name, voices] : voiceLimits_)
    if (name == clip.name) limit = voices;
  // With a limit of 2 and voices at distances 5 and 20, a sound at 12 takes over the one at 20 and
  // a sound at 30 is dropped, even if other slots are free.
  if (limit > 0) {
    int playing = 0;
    Voice* farthest = nullptr;
    for (Voice& voice : voices_) {
      if (!voice.active || voice.clip->name != clip.name) continue;
      ++playing;
      if (!farthest || voice.distance > farthest->distance ||
          (voice.distance == farthest->distance && voice.playedSeconds > farthest->playedSeconds))
        farthest = &voice;
    }
    // At its limit a clip's nearer (or newer, among equals) sound takes the voice of
    // its farthest; a farther one is not heard.
    if (playing >= limit) return farthest && distance <= farthest->distance ? farthest : nullptr;
  }
  for (Voice& voice : voices_)
    if (!voice.active) return &voice;
  if (!warnedFull_) spdlog::warn("all {} audio voices busy; sound dropped", kMaxVoices);
  warnedFull_ = true;
  return nullptr;
}

VoiceId AudioEngine::Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, AudioGroupId group,
                           PlayOptions options) {
  // An empty clip would have length zero, which the wrapping by fmod in Update and MixVoices can't
  // take.
  if (clip == nullptr || clip->samples.empty() || clip->sampleRate <= 0) return {};
  std::lock_guard lock(mutex_);
  Voice* voice = FreeVoice(*clip, options.distance);
  if (!voice) return {};
  voice->clip = std::move(clip);
  // A voice taken over from another sound gets a new generation, so the earlier id stops matching.
  voice->generation = nextGeneration_++;
  if (nextGeneration_ == 0) nextGeneration_ = 1;
  voice->active = true;
  voice->loop = loop;
  voice->volume = std::max(volume, 0.0f);
  voice->group = group;
  voice->playedSeconds = 0.0f;
  voice->cursor = 0.0;
  voice->pitch = std::clamp(options.pitch, 0.25f, 4.0f);
  voice->distance = std::max(options.distance, 0.0f);
  return {static_cast<std::uint32_t>(voice - voices_.data()), voice->generation};
}

void AudioEngine::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* voice = Find(id)) {
    voice->active = false;
    voice->clip.reset();
  }
}

bool AudioEngine::IsPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

void AudioEngine::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* voice = Find(id)) voice->volume = std::max(volume, 0.0f);
}

void AudioEngine::SetLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  // A loop switched off plays out its current round, because Update wraps playedSeconds at the end
  // of each one.
  if (Voice* voice = Find(id)) voice->loop = loop;
}

void AudioEngine::SetGroup(VoiceId id, AudioGroupId group) {
  std::lock_guard lock(mutex_);
  if (Voice* voice = Find(id)) voice->group = group;
}

int AudioEngine::PlayingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

// Group numbers belong to one mixer, so the feed's are matched to this mixer's by name, once: if
// its group 2 is this mixer's 4, groupHere[2] is 4. The feed is held by pointer and has to live
// until RemoveFeed.
void AudioEngine::AddFeed(AudioEngine& feed, std::string_view leftOutGroup) {
  const AudioGroupId group = feed.mixer_.FindGroup(leftOutGroup);
  Feed added{&feed, group == kNoAudioGroup ? kNothingLeftOut : group, {}};
  for (AudioGroupId g = 0; g < AudioMixer::kMaxGroups; ++g)
    added.groupHere[static_cast<std::size_t>(g)] = mixer_.FindGroup(feed.mixer_.GroupName(g));
  std::lock_guard lock(feedsMutex_);
  feeds_.push_back(added);
}

void AudioEngine::RemoveFeed(AudioEngine& feed) {
  // Waits for a running Mix, which holds this lock throughout; afterwards this engine no longer
  // reads the feed.
  std::lock_guard lock(feedsMutex_);
  std::erase_if(feeds_, [&](const Feed& f) { return f.engine == &feed; });
}

void AudioEngine::Mix(std::span<float> stereoFrames, AudioGroupId leftOut) {
  std::lock_guard feedsLock(feedsMutex_);
  // MixVoices locks mutex_ itself, so this pass must end before the lock below is taken.
  MixVoices(stereoFrames, leftOut, nullptr, nullptr);
  if (feeds_.empty()) return;
  std::lock_guard lock(mutex_);  // the feeds look at this engine's voices
  for (const Feed& feed : feeds_) feed.engine->MixVoices(stereoFrames, feed.leftOut, this, &feed.groupHere);
}

// A twin is the same clip at nearly the same game time; cursors would not do, since they move only
// when mixed. The caller holds the mutexes of both engines.
bool AudioEngine::PlaysTwinOf(const Voice& other) const {
  for (const Voice& voice : voices_) {
    if (voice.active && voice.clip->name == other.clip->name &&
        std::abs(voice.playedSeconds - other.playedSeconds) < kTwinSeconds)
      return true;
  }
  return false;
}

void AudioEngine::MixVoices(std::span<float> stereoFrames, AudioGroupId leftOut, const AudioEngine* through,
                            const std::array<AudioGroupId, AudioMixer::kMaxGroups>* groupThere) {
  const std::size_t frames = stereoFrames.size() / 2;
  std::lock_guard lock(mutex_);
  for (Voice& voice : voices_) {
    if (!voice.active || (leftOut != kNothingLeftOut && voice.group == leftOut)) continue;
    // Every seat's device plays the world's sounds: the engine heard through has them.
    if (through && through->PlaysTwinOf(voice)) continue;
    const AudioClip& clip = *voice.clip;
    // Clip samples per output frame: a 24000 Hz clip at pitch 1 moves 0.5 a frame at 48000 Hz.
    const double step = static_cast<double>(clip.sampleRate) * voice.pitch / static_cast<double>(sampleRate_);
    const double length = static_cast<double>(clip.samples.size());
    const bool known = voice.group >= 0 && voice.group < AudioMixer::kMaxGroups;
    const float gain =
        voice.volume * (through ? through->mixer_.GroupGain(known ? (*groupThere)[static_cast<std::size_t>(voice.group)]
                                                                  : kNoAudioGroup)
                                : mixer_.GroupGain(voice.group));
    for (std::size_t frame = 0; frame < frames; ++frame) {
      if (voice.cursor >= length) {
        if (!voice.loop) break;  // the device reached the end; game time decides when it stops
        // Keeping the overshoot avoids a jump: with 100 samples, 100.4 goes on at 0.4.
        voice.cursor = std::fmod(voice.cursor, length);
      }
      const auto index = static_cast<std::size_t>(voice.cursor);
      const float fraction = static_cast<float>(voice.cursor - static_cast<double>(index));
      // A loop blends its last sample into its first; a single play holds the last. At cursor
      // 2.25, between samples of 0.4 and 0.8, the result is 0.5.
      const std::size_t next = index + 1 < clip.samples.size() ? index + 1 : (voice.loop ? 0 : index);
      const float sample = clip.samples[index] + (clip.samples[next] - clip.samples[index]) * fraction;
      stereoFrames[frame * 2] += sample * gain;
      stereoFrames[frame * 2 + 1] += sample * gain;
      voice.cursor += step;
    }
  }
}

void AudioEngine::DeviceCallback(void* engine, std::uint8_t* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
  auto* output = reinterpret_cast<float*>(stream);
  // SDL gives the length in bytes: 1024 stereo frames are 8192 bytes or 2048 floats.
  const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
  static_cast<AudioEngine*>(engine)->Render(std::span<float>(output, count));
}

void AudioEngine::Render(std::span<float> stereoFrames) {
  std::fill(stereoFrames.begin(), stereoFrames.end(), 0.0f);
  Mix(stereoFrames);
  limiter_.Process(stereoFrames);
  // Voices add up, so four at 0.5 reach 2.0; whatever the limiter leaves above full scale is cut
  // here.
  for (float& sample : stereoFrames) sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace vq
