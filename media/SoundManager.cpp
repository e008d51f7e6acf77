/*
 * Plays effects, one music track and caller-fed sample streams through OpenAL, and copies what it
 * plays into a recording mix when one is set. Start opens the device, and a non-null device is the
 * sign of being active that the playing calls test first. Effects are decoded once, cached and
 * played on a fixed pool of sources; music has its own source and a stream object that refills it.
 * One mutex guards the OpenAL calls, and a second, inner one guards the pointer to the mix.
 */
#include "media/SoundManager.h"

#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "media/sound/EffectTable.h"
#include "media/sound/MusicStream.h"
#include "media/sound/SoundDecode.h"
#include "media/sound/SoundFiles.h"
#include "media/sound/SoundMix.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

SoundManager soundManager;

namespace {

// soundManager is defined above these parameters, so it is constructed before them and their
// callbacks find it ready. The effect settings have no callback: they are read when a sound starts
// and do not change one already playing.
ConsoleParam g_soundEnable("soundenable", ConsoleParamType::Int, "1", "Turn on or off in-game sound effects");
ConsoleParam g_soundLevel("soundlevel", ConsoleParamType::Int, "250", "Sound fx volume");
ConsoleParam g_musicEnable("musicenable", ConsoleParamType::Int, "0", "Turn on or off music",
                           [](ConsoleParam&) { soundManager.ApplyMusicSettings(); });
ConsoleParam g_musicLevel("musiclevel", ConsoleParamType::Int, "128", "Music volume (0-255)",
                          [](ConsoleParam&) { soundManager.ApplyMusicSettings(); });

constexpr const char* kEffectTablePath = "Sounds\\sound-effects.xml";
constexpr const char* kMusicFolder = "Sounds\\Music\\";
constexpr int kEffectSources = 16;

// Combines a caller's volume with a 0-255 level into an OpenAL gain from 0 to 1: volume 0.5 at
// level 128 gives 0.5 * 128 / 255, about 0.25.
float Gain(float volume, const ConsoleParam& level)
{
    const float v = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; // also turns NaN into 0
    return v * static_cast<float>(std::clamp(level.GetInt(), 0, 255)) / 255.0f;
}

// A plain name is looked for in the music folder and gets ".ogg" if its title has no dot: "theme"
// becomes "Sounds\Music\theme.ogg". A name that is a path is used as it stands.
std::string MusicPath(std::string_view name, bool nameIsPath)
{
    if (nameIsPath)
        return std::string(name);
    std::string path = kMusicFolder + std::string(name);
    if (GetFileTitle(name, false).find('.') == std::string::npos)
        path += ".ogg";
    return path;
}

// One cached file, including failed ones. missing is set only when the file could not be read; a
// file that was read but not decoded or uploaded just keeps buffer 0.
struct CachedSound {
    ALuint buffer = 0; // 0: could not be played
    bool missing = false;
    std::shared_ptr<const sound::PcmSound> pcm; // the samples, for the recording mix
};

} // namespace

struct SoundManager::Impl {
    struct MusicRequest {
        std::string name;
        bool loop;
        bool nameIsPath;
        float volume;
    };

    std::mutex alLock; // every OpenAL call; the music's refill thread takes it too
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> effectSources;
    ALuint musicSource = 0;
    std::map<int, std::string> effectFiles;
    std::map<std::string, CachedSound> sounds; // by lower-case game path
    std::set<int> unknownEffectsLogged;

    // Not owned: the callers own the streams, and each stream removes itself when destroyed.
    std::set<SampleStreamImpl*> sampleStreams; // under alLock

    std::unique_ptr<sound::MusicStream> music;
    std::string musicName;
    float musicVolume = 1.0f;
    uint32_t musicStarts = 0;
    // Kept while music is switched off or a track fails to open, so that ApplyMusicSettings can
    // start it later.
    std::optional<MusicRequest> request; // the last track asked for, until StopMusic
    // Atomic because the queued-samples observer reads it while the settings may change it.
    std::atomic<float> musicGain{1.0f};

    std::mutex tapLock; // taken under alLock, never the other way round
    std::shared_ptr<sound::SoundMix> tap; // a recording's copy of what plays
    // Returns a shared copy, so the mix stays alive for the caller even if the tap is replaced
    // once the lock is released.
    std::shared_ptr<sound::SoundMix> Tap()
    {
        std::lock_guard lock(tapLock);
        return tap;
    }

    const CachedSound& LoadSound(const std::string& gamePath);
    ALuint FreeSource();
    bool MusicPlaying() const { return music && !music->Finished(); }
    // Call it without alLock: MusicStream was given that same mutex, which cannot be locked twice
    // by one thread. The mix knows the stream by its address, so it is told before the object
    // goes. The request is left alone; StopMusic and Shutdown clear it themselves.
    void EndMusicStream()
    {
        if (music) {
            music->Stop();
            if (auto mix = Tap())
                mix->EndStream(music.get());
        }
        music.reset();
        musicName.clear();
    }
    void Play(const CachedSound& sound, float gain, bool atListener, float x, float y);
};

// Returns the cache entry for a file, loading it on first use. The reference stays valid while
// other sounds are added, since std::map does not move its elements, but not past Shutdown, which
// clears the map.
const CachedSound& SoundManager::Impl::LoadSound(const std::string& gamePath)
{
    const std::string key = ToLowerAscii(ToHostSeparators(gamePath));
    if (auto it = sounds.find(key); it != sounds.end())
        return it->second;
    // The entry is made before the file is read, so a failure is remembered as well and the file
    // is not tried again until Shutdown.
    CachedSound& cached = sounds[key];
    std::vector<uint8_t> bytes;
    if (!sound::ReadSoundFile(gamePath, bytes)) {
        cached.missing = true;
        return cached;
    }
    sound::PcmSound pcm;
    std::string error;
    if (!sound::DecodeSound(bytes, pcm, error) || pcm.samples.empty()) {
        WriteLog("Sound file %s: %s\n", gamePath.c_str(), error.empty() ? "no samples" : error.c_str());
        return cached;
    }
    // Locked only now, so reading and decoding do not hold up the music's refill thread.
    std::lock_guard lock(alLock);
    // Clears an error left by an earlier call, which the check below would otherwise blame on this
    // buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        WriteLog("Sound file %s: the device refused its samples\n", gamePath.c_str());
        alDeleteBuffers(1, &buffer);
        return cached;
    }
    cached.buffer = buffer;
    // Moved only after the upload, which still needed the samples; shared so the mix can hold them
    // beyond the cache entry.
    cached.pcm = std::make_shared<const sound::PcmSound>(std::move(pcm));
    return cached;
}

// Call under alLock. Sources that have never played or have finished count as free; 0, which is
// not a valid source name, means none is.
ALuint SoundManager::Impl::FreeSource()
{
    for (ALuint source : effectSources) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED)
            return source;
    }
    return 0;
}

// Starts a sound on a free source; the caller has checked that its buffer is not 0.
void SoundManager::Impl::Play(const CachedSound& sound, float gain, bool atListener, float x, float y)
{
    const ALuint buffer = sound.buffer;
    std::lock_guard lock(alLock);
    const ALuint source = FreeSource();
    if (!source)
        return; // every source busy: the effect is dropped
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // The position is an offset from the listener, so 0, 0, 0 is the listener's own place. OpenAL
    // positions mono buffers only; a stereo sound plays the same wherever it is put.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (atListener)
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    else
        alSource3f(source, AL_POSITION, x, y, 0.0f);
    alSourcef(source, AL_GAIN, gain);
    alSourcePlay(source);
    // Reached only when a source was found, so a dropped effect is missing from the recording too.
    if (auto mix = Tap())
        mix->Start(sound.pcm, gain, atListener, x, y);
}

// Plays pieces of samples in the order they are queued, on a source of its own. Buffers move from
// queued_ to spare_ when played and back when reused. A source_ of 0 means the device is gone:
// Queue then drops its samples and PendingPieces returns 0.
class SoundManager::SampleStreamImpl : public SoundManager::SampleStream {
public:
    static constexpr size_t kMaxPieces = 32;

    SampleStreamImpl(Impl& owner, ALuint source, int channels, int rate, float gain)
        : owner_(&owner), source_(source), channels_(channels), rate_(rate), gain_(gain)
    {
    }
    ~SampleStreamImpl() override
    {
        if (!owner_)
            return;
        std::lock_guard lock(owner_->alLock);
        if (auto mix = owner_->Tap())
            mix->EndStream(this);
        // After a Shutdown there is nothing left to release, and erasing a pointer that is no
        // longer in the set does nothing.
        Release();
        owner_->sampleStreams.erase(this);
    }

    void Queue(const int16_t* samples, size_t frames) override
    {
        if (!owner_ || !samples || frames == 0)
            return;
        std::lock_guard lock(owner_->alLock);
        if (!source_)
            return;
        // Played buffers are taken back first, so they can be reused below. New ones are made only
        // when none is spare and fewer than kMaxPieces are queued, so a stream holds at most 32;
        // with all of them still waiting the new piece is dropped, from the mix as well.
        Reclaim();
        ALuint buffer = 0;
        if (!spare_.empty()) {
            buffer = spare_.back();
            spare_.pop_back();
        } else if (queued_.size() < kMaxPieces) {
            alGenBuffers(1, &buffer);
        }
        if (!buffer)
            return;
        // The size is in bytes: 1024 stereo frames are 1024 * 2 * 2 = 4096.
        alBufferData(buffer, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
                     static_cast<ALsizei>(frames * size_t(channels_) * sizeof(int16_t)), rate_);
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.push_back(buffer);
        if (auto mix = owner_->Tap())
            mix->Queue(this, samples, frames, channels_, rate_, gain_);
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // A source that has played all its pieces stops, and queueing another does not restart it.
        if (state != AL_PLAYING)
            alSourcePlay(source_);
    }

    void SetGain(float gain) override
    {
        if (!owner_)
            return;
        std::lock_guard lock(owner_->alLock);
        // Stored as well, since later pieces pass it on to the mix.
        gain_ = std::clamp(gain, 0.0f, 1.0f);
        if (source_)
            alSourcef(source_, AL_GAIN, gain_);
        if (auto mix = owner_->Tap())
            mix->SetStreamGain(this, gain_);
    }

    int PendingPieces() override
    {
        if (!owner_)
            return 0;
        std::lock_guard lock(owner_->alLock);
        // Without this, pieces already played would still be counted. The one now playing is
        // included.
        if (source_)
            Reclaim();
        return static_cast<int>(queued_.size());
    }

    // Under alLock: the manager shuts down; the stream keeps nothing of the device.
    void Release()
    {
        if (source_) {
            // The order matters: OpenAL refuses to delete a buffer that a source still uses, so
            // the source is stopped, emptied and deleted before its buffers.
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
        }
        for (ALuint buffer : queued_)
            alDeleteBuffers(1, &buffer);
        for (ALuint buffer : spare_)
            alDeleteBuffers(1, &buffer);
        queued_.clear();
        spare_.clear();
        source_ = 0;
    }

private:
    // Under alLock: played pieces become spare.
    void Reclaim()
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        // A source finishes its buffers in queue order, so the played ones are at the front of
        // queued_. They are kept allocated for the next Queue.
        while (processed-- > 0 && !queued_.empty()) {
            ALuint buffer = queued_.front();
            alSourceUnqueueBuffers(source_, 1, &buffer);
            queued_.erase(queued_.begin());
            spare_.push_back(buffer);
        }
    }

    Impl* owner_;
    ALuint source_;
    int channels_;
    int rate_;
    float gain_;
    std::vector<ALuint> queued_;
    std::vector<ALuint> spare_;
};

SoundManager::SoundManager() : impl_(std::make_unique<Impl>()) {}

SoundManager::~SoundManager()
{
    Shutdown();
}

// Opens the device, with a null name meaning the default one. Calling it again while active
// changes nothing and returns true.
bool SoundManager::Start(const char* deviceName)
{
    Impl& s = *impl_;
    if (s.device)
        return true;
    s.device = alcOpenDevice(deviceName);
    if (s.device) {
        s.context = alcCreateContext(s.device, nullptr);
        if (!s.context || !alcMakeContextCurrent(s.context)) {
            if (s.context)
                alcDestroyContext(s.context);
            s.context = nullptr;
            alcCloseDevice(s.device);
            // Without a usable context the device is closed and cleared, so the other methods see
            // sound as off.
            s.device = nullptr;
        }
    }
    if (!s.device) {
        WriteLog("Sound: no audio device, sound is off\n");
        return false;
    }

    {
        std::lock_guard lock(s.alLock);
        alGetError();
        alGenSources(1, &s.musicSource);
        for (int i = 0; i < kEffectSources; ++i) {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR)
                break; // the device gives fewer sources: use those
            s.effectSources.push_back(source);
        }
        alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    }

    std::vector<uint8_t> table;
    // A missing table is not fatal: effects by number stay unknown, but music and PlaySoundFile
    // still work.
    if (!sound::ReadSoundFile(kEffectTablePath, table) || !sound::ParseEffectTable(table, s.effectFiles))
        WriteLog("Sound: cannot read the effect table %s\n", kEffectTablePath);
    return true;
}

// Frees everything Start and the playing calls made and may be called repeatedly, as the
// destructor does. Start can then open a device again.
void SoundManager::Shutdown()
{
    Impl& s = *impl_;
    if (!s.device)
        return;
    // Done before alLock is taken below, because the music stream uses the same mutex.
    s.EndMusicStream();
    s.request.reset();
    {
        std::lock_guard lock(s.alLock);
        // The callers still hold these objects; releasing them here leaves each one silent but
        // valid to call.
        for (SampleStreamImpl* stream : s.sampleStreams)
            stream->Release();
        s.sampleStreams.clear();
        // Sources let go of their buffers before the cached buffers are deleted, since OpenAL
        // keeps a buffer that is in use.
        for (ALuint source : s.effectSources) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
        }
        alDeleteSources(static_cast<ALsizei>(s.effectSources.size()), s.effectSources.data());
        alDeleteSources(1, &s.musicSource);
        for (auto& [path, cached] : s.sounds)
            if (cached.buffer)
                alDeleteBuffers(1, &cached.buffer);
    }
    s.effectSources.clear();
    s.musicSource = 0;
    s.sounds.clear();
    s.effectFiles.clear();
    s.unknownEffectsLogged.clear();
    s.musicStarts = 0;
    // A context must not be current when it is destroyed, and the device can close only after its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
}

bool SoundManager::IsActive() const
{
    return impl_->device != nullptr;
}

void SoundManager::PlayEffect(int effectId, float volume, bool atListener, float x, float y)
{
    // Called before the checks, so the observer also hears of effects that are switched off,
    // unknown or without a device.
    if (effectObserver_)
        effectObserver_(effectId, volume, atListener, x, y);
    Impl& s = *impl_;
    if (!s.device || g_soundEnable.GetInt() == 0)
        return;
    const auto it = s.effectFiles.find(effectId);
    if (it == s.effectFiles.end()) {
        // insert tells whether the number is new, so each effect is logged once until Shutdown.
        // Unknown numbers and unreadable files share the set.
        if (s.unknownEffectsLogged.insert(effectId).second)
            WriteLog("PlayEffect() unknown sound effect %d\n", effectId);
        return;
    }
    const CachedSound& cached = s.LoadSound(it->second);
    if (cached.missing && s.unknownEffectsLogged.insert(effectId).second)
        WriteLog("PlayEffect() sound effect %d: cannot read %s\n", effectId, it->second.c_str());
    if (cached.buffer)
        s.Play(cached, Gain(volume, g_soundLevel), atListener, x, y);
}

void SoundManager::PlaySoundFile(std::string_view path, float volume)
{
    Impl& s = *impl_;
    if (!s.device || g_soundEnable.GetInt() == 0)
        return;
    const CachedSound& cached = s.LoadSound(std::string(path));
    if (cached.missing) {
        WriteLog("PlaySoundFile() File does not exists\n");
        return;
    }
    if (cached.buffer)
        s.Play(cached, Gain(volume, g_soundLevel), true, 0.0f, 0.0f);
}

// Starts a track in place of the current one. Asking for the track that is already playing, in
// whatever letter case, leaves it running.
void SoundManager::PlayMusic(std::string_view name, bool loop, bool nameIsPath, float volume)
{
    Impl& s = *impl_;
    // Stored before the checks, so a looping track asked for while music is off starts when it is
    // switched on.
    s.request = Impl::MusicRequest{std::string(name), loop, nameIsPath, volume};
    if (!s.device || g_musicEnable.GetInt() == 0)
        return;
    if (s.MusicPlaying() && EqualsNoCase(s.musicName, name))
        return;

    const std::string path = MusicPath(name, nameIsPath);
    std::vector<uint8_t> bytes;
    if (!sound::ReadSoundFile(path, bytes)) {
        WriteLog("PlayMusic() cannot open %s\n", path.c_str());
        return;
    }
    auto decoder = std::make_unique<sound::OggDecoder>();
    std::string error;
    if (!decoder->Open(std::move(bytes), error)) {
        WriteLog("PlayMusic() %s: %s\n", path.c_str(), error.c_str());
        return;
    }
    // The old track ends only once the new file is read and opened, so a bad name leaves the music
    // playing.
    s.EndMusicStream();
    s.music = std::make_unique<sound::MusicStream>(std::move(decoder), s.musicSource, s.alLock);
    s.musicGain = Gain(volume, g_musicLevel);
    // Set before Start so that the first samples reach the mix too. The stream's address serves
    // only as its key there, and the sample count is divided by the channels to give frames: 4096
    // stereo samples are 2048.
    s.music->SetQueuedObserver([&s, stream = s.music.get()](const std::vector<int16_t>& pcm, int channels, int rate) {
        if (auto mix = s.Tap())
            mix->Queue(stream, pcm.data(), pcm.size() / size_t(channels), channels, rate, s.musicGain.load());
    });
    if (!s.music->Start(loop, s.musicGain.load())) {
        WriteLog("PlayMusic() %s: nothing to play\n", path.c_str());
        s.music.reset();
        return;
    }
    s.musicName = std::string(name);
    s.musicVolume = volume;
    ++s.musicStarts;
}

void SoundManager::StopMusic()
{
    // Dropping the request keeps a later settings change from starting the track again.
    impl_->request.reset();
    impl_->EndMusicStream();
}

// Opens the file on its own, so it needs no device and does not disturb the music. The path is
// used as given, without the music folder or an added ".ogg"; a file that cannot be opened gives
// 0.
double SoundManager::GetMusicDuration(std::string_view path) const
{
    std::vector<uint8_t> bytes;
    if (!sound::ReadSoundFile(path, bytes))
        return 0.0;
    sound::OggDecoder decoder;
    std::string error;
    return decoder.Open(std::move(bytes), error) ? decoder.Duration() : 0.0;
}

void SoundManager::SetListenerPosition(float x, float y)
{
    Impl& s = *impl_;
    if (!s.device)
        return;
    std::lock_guard lock(s.alLock);
    alListener3f(AL_POSITION, x, y, 0.0f);
}

// Run when a music parameter changes: stops the music, changes its gain or starts the requested
// track.
void SoundManager::ApplyMusicSettings()
{
    Impl& s = *impl_;
    if (!s.device)
        return;
    if (g_musicEnable.GetInt() == 0) {
        s.EndMusicStream(); // the request stays: switching music on again resumes it
        return;
    }
    if (s.MusicPlaying()) {
        s.musicGain = Gain(s.musicVolume, g_musicLevel);
        s.music->SetGain(s.musicGain.load());
        if (auto mix = s.Tap())
            mix->SetStreamGain(s.music.get(), s.musicGain.load());
    } else if (s.request && s.request->loop) {
        // A copy is needed because PlayMusic takes a view of the name and overwrites s.request
        // before it has finished with that view.
        const Impl::MusicRequest request = *s.request;
        PlayMusic(request.name, request.loop, request.nameIsPath, request.volume);
    }
}

// Gives the caller a stream of 16-bit samples at the listener, or null without a device, with a
// channel count other than 1 or 2, with a rate that is not positive, or when no source is left.
std::unique_ptr<SoundManager::SampleStream> SoundManager::OpenSampleStream(int channels, int sampleRate, float gain)
{
    Impl& s = *impl_;
    if (!s.device || channels < 1 || channels > 2 || sampleRate <= 0)
        return nullptr;
    std::lock_guard lock(s.alLock);
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || !source)
        return nullptr;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    auto stream = std::make_unique<SampleStreamImpl>(s, source, channels, sampleRate, std::clamp(gain, 0.0f, 1.0f));
    // Registered so that Shutdown can release it; the stream's destructor takes it out.
    s.sampleStreams.insert(stream.get());
    return stream;
}

SoundManager::MusicStatus SoundManager::GetMusicStatus() const
{
    const Impl& s = *impl_;
    MusicStatus status;
    status.playing = s.MusicPlaying();
    status.refillThreadRunning = s.music && s.music->HasRefillThread();
    // A track that ran to its end keeps its name here with playing false, since only
    // EndMusicStream clears it.
    status.name = s.musicName;
    status.starts = s.musicStarts;
    if (s.music) {
        status.buffersQueued = s.music->BuffersQueued();
        status.loops = s.music->Loops();
        status.looping = s.music->Looping();
    }
    return status;
}

int SoundManager::EffectSourceCount() const
{
    return static_cast<int>(impl_->effectSources.size());
}

int SoundManager::FreeEffectSourceCount() const
{
    Impl& s = *impl_;
    // Counts by the same test as FreeSource. Without a device the list is empty and the result is
    // 0.
    std::lock_guard lock(s.alLock);
    int free = 0;
    for (ALuint source : s.effectSources) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED)
            ++free;
    }
    return free;
}

// Effects join the mix when they start, so those already playing are not in a new one. Null ends
// the copying.
void SoundManager::SetMixTap(std::shared_ptr<sound::SoundMix> mix)
{
    Impl& s = *impl_;
    std::lock_guard lock(s.tapLock);
    s.tap = std::move(mix);
}

void SoundManager::DropMixTap(const sound::SoundMix* mix)
{
    Impl& s = *impl_;
    std::lock_guard lock(s.tapLock);
    // Compared first, so a recording that ends late does not remove the mix of a newer one.
    if (s.tap.get() == mix)
        s.tap.reset();
}
