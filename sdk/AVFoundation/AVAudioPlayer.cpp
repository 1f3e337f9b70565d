/*
 * Streams a decoded audio file through a small ring of OpenAL buffers. Initialising opens the file
 * and the output and registers a pump callback; preparing fills the buffers, and each pump pass
 * refills those already played until the decoder reports the end. m_mutex guards the playing state
 * shared by callers and the pump. Methods ending in Locked expect the caller to hold it and to
 * have made m_context current.
 */
#include "AVFoundation/AVAudioPlayer.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "OpenAL/AudioOutput.h"

#include <vector>

using sdk::AudioOutput;
using sdk::ScopedThreadContext;

AVAudioPlayer::AVAudioPlayer() = default;

// Initialising can stop halfway, so each resource is tested by itself. The pump goes first because
// its callback holds a bare pointer to this player.
AVAudioPlayer::~AVAudioPlayer() {
    // Without the lock: a pump pass in progress takes it.
    if (m_nPump) AudioOutput::removeStreamPump(m_nPump);
    // The inner block ends the scoped use of the context before the context is destroyed.
    if (m_context) {
        {
            ScopedThreadContext current(m_context);
            alSourceStop(m_source);
            // Detaches the queue, since OpenAL refuses to delete a buffer that is still attached
            // to a source.
            alSourcei(m_source, AL_BUFFER, 0);
            alDeleteSources(1, &m_source);
            alDeleteBuffers(kBuffers, m_buffers);
            alGetError();
        }
        alcDestroyContext(m_context);
    }
    if (m_device) AudioOutput::closeDevice(m_device);
    if (m_file) ExtAudioFileDispose(m_file);
}

// A failed step releases nothing itself; what was acquired stays in the members for the
// destructor. With the file open, a second call is turned away.
bool AVAudioPlayer::initWithContentsOfURLError(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m_file) return fail("the player is already initialised");
    m_sPath = path;
    if (ExtAudioFileOpenURL(path, &m_file) != noErr) return fail("the file cannot be opened: " + path);
    UInt32 size = sizeof m_format;
    ExtAudioFileGetProperty(m_file, kExtAudioFileProperty_FileDataFormat, &size, &m_format);
    // fillLocked knows just the two OpenAL formats, 16-bit mono and 16-bit stereo.
    if (m_format.mChannelsPerFrame < 1 || m_format.mChannelsPerFrame > 2)
        return fail("only mono and stereo files play: " + path);
    AudioStreamBasicDescription client{};
    // Keeping the file's own rate means that seek positions, m_nFrames and OpenAL's sample offset
    // all count the same frames.
    client.mSampleRate = m_format.mSampleRate;
    client.mFormatID = kAudioFormatLinearPCM;
    client.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    client.mChannelsPerFrame = m_format.mChannelsPerFrame;
    client.mBitsPerChannel = 16;
    // Two bytes per sample: a stereo frame takes 4 bytes, a mono frame 2. In linear PCM a packet
    // is one frame.
    client.mBytesPerFrame = client.mBytesPerPacket = 2 * client.mChannelsPerFrame;
    client.mFramesPerPacket = 1;
    if (ExtAudioFileSetProperty(m_file, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client) != noErr)
        return fail("the file cannot be decoded: " + path);
    size = sizeof m_nFrames;
    ExtAudioFileGetProperty(m_file, kExtAudioFileProperty_FileLengthFrames, &size, &m_nFrames);
    m_device = AudioOutput::openDevice();
    if (!m_device) return fail("no audio output");
    m_context = AudioOutput::createContext(m_device);
    if (!m_context) return fail("no audio context");
    ScopedThreadContext current(m_context);
    // Clears any older error, so that the check below speaks for the two calls in between.
    alGetError();
    alGenSources(1, &m_source);
    alGenBuffers(kBuffers, m_buffers);
    if (alGetError() != AL_NO_ERROR) return fail("no audio source");
    alSourcef(m_source, AL_GAIN, m_fVolume);
    // Music is not placed in space: it sounds as recorded.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0, 0, 0);
    // Registered last, so the callback cannot run before the source and buffers exist.
    m_nPump = AudioOutput::addStreamPump([this] { pump(); });
    return true;
}

// Decodes up to kBufferFrames frames into one unqueued buffer and appends it to the source's
// queue. *queued stays false when decoding has ended without a frame, and the buffer is then left
// out of the queue.
void AVAudioPlayer::fillLocked(ALuint buffer, bool* queued) {
    *queued = false;
    const UInt32 channels = m_format.mChannelsPerFrame;
    std::vector<int16_t> data(size_t(kBufferFrames) * channels);
    UInt32 total = 0;
    const SInt64 start = m_decodeFrame;
    while (total < UInt32(kBufferFrames) && !m_bEnd) {
        AudioBufferList list;
        list.mNumberBuffers = 1;
        list.mBuffers[0].mNumberChannels = channels;
        // Room left, in bytes. With 1000 stereo frames already decoded, 3096 remain, which is
        // 12384 bytes, and writing goes on at sample 2000.
        list.mBuffers[0].mDataByteSize = (kBufferFrames - total) * 2 * channels;
        list.mBuffers[0].mData = data.data() + size_t(total) * channels;
        UInt32 frames = kBufferFrames - total;
        // The reader takes the wanted count in frames and puts the decoded count there. A read
        // error is handled like the end of the file.
        if (ExtAudioFileRead(m_file, &frames, &list) != noErr) frames = 0;
        total += frames;
        m_decodeFrame += frames;
        if (frames > 0) {
            m_bGaveSound = true;
            continue;
        }
        // Nothing decoded since the decoder was put back at the start: a
        // damaged file whose header promises frames its data never gives,
        // or a stream that gave some once and gives nothing after going
        // back (its seek works, its reads do not). Going round again would
        // give nothing again, for ever: a loop goes round at most once
        // without frames.
        if (m_decodeFrame == 0) {
            NSLog(m_bGaveSound ? "AVAudioPlayer: %s gives no sound after going back to its start; decoding ends"
                               : "AVAudioPlayer: %s gives no sound from its start; decoding ends",
                  m_sPath.c_str());
            m_bEnd = true;
            break;
        }
        // End of the file: loop again or stop decoding.
        if ((m_nLoopsLeft != 0) && m_nFrames > 0 && ExtAudioFileSeek(m_file, 0) == noErr) {
            // A negative count is not lowered and so repeats without end; 2 goes to 1, then 0, and
            // the next end of file stops decoding.
            if (m_nLoopsLeft > 0) --m_nLoopsLeft;
            m_decodeFrame = 0;
            if (total > 0) break;  // the next buffer starts the new round
        } else {
            m_bEnd = true;
        }
    }
    if (total == 0) return;
    // OpenAL chooses the buffer names, so the slot in the parallel arrays has to be searched for.
    int slot = 0;
    for (int i = 0; i < kBuffers; ++i)
        if (m_buffers[i] == buffer) slot = i;
    m_bufferFrames[slot] = int(total);
    m_bufferStart[slot] = start;
    // OpenAL copies the samples, so the local vector may go away afterwards.
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 ALsizei(total * 2 * channels), ALsizei(m_format.mSampleRate));
    alSourceQueueBuffers(m_source, 1, &buffer);
    *queued = true;
}

// Empties the queue and moves decoding to the given frame, with the full loop count restored. The
// callers must refill the buffers afterwards. The source is stopped first because OpenAL does not
// let a playing or paused source change its buffer.
void AVAudioPlayer::rewindQueueLocked(SInt64 frame) {
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alGetError();
    ExtAudioFileSeek(m_file, frame);
    m_decodeFrame = frame;
    m_playedFrame = frame;
    m_bEnd = false;
    m_nLoopsLeft = m_nLoops;
}

// Queues up to four buffers ahead, 16384 frames or about 0.37 seconds at 44100 Hz. m_bPrepared
// keeps a second call from filling buffers that are already queued.
bool AVAudioPlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context) return false;
    if (m_bPrepared) return true;
    ScopedThreadContext current(m_context);
    m_nLoopsLeft = m_nLoops;
    for (ALuint b : m_buffers) {
        bool queued;
        fillLocked(b, &queued);
        if (!queued) break;
    }
    m_bPrepared = true;
    return true;
}

bool AVAudioPlayer::play() {
    // Called before locking, because it takes m_mutex itself and a std::mutex cannot be locked
    // twice by one thread.
    if (!prepareToPlay()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    ScopedThreadContext current(m_context);
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0 && m_bGaveSound) {
        // Played to the end before: start again from the beginning. A file
        // that never gave a frame is not gone round again (its preparing
        // just found nothing): it ends, once.
        rewindQueueLocked(0);
        for (ALuint b : m_buffers) {
            bool q;
            fillLocked(b, &q);
            if (!q) break;
        }
    }
    // Set even when nothing could be queued: the next pump pass then finds an idle source and an
    // ended decoder, and reports the finish.
    m_bPlaying = true;
    alSourcePlay(m_source);
    return alGetError() == AL_NO_ERROR;
}

void AVAudioPlayer::pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context) return;
    ScopedThreadContext current(m_context);
    // Makes pump() return early; otherwise it would take the paused source for one that ran dry
    // and restart it.
    m_bPlaying = false;
    alSourcePause(m_source);
    alGetError();
}

void AVAudioPlayer::stop() { pause(); }

bool AVAudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bPlaying;
}

void AVAudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context) return;
    ScopedThreadContext current(m_context);
    SInt64 frame = SInt64(seconds * m_format.mSampleRate);
    if (frame < 0) frame = 0;
    // Keeps the target within the file. At 44100 Hz, 10 seconds is frame 441000; in a shorter file
    // it becomes the end.
    if (frame > m_nFrames) frame = m_nFrames;
    rewindQueueLocked(frame);
    for (ALuint b : m_buffers) {
        bool q;
        fillLocked(b, &q);
        if (!q) break;
    }
    // The buffers are filled now, so a later play() must not prepare them again.
    m_bPrepared = true;
    if (m_bPlaying) alSourcePlay(m_source);
    alGetError();
}

double AVAudioPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context || m_format.mSampleRate <= 0) return 0;
    ScopedThreadContext current(m_context);
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    // The offset counts from the start of the queue, which may reach into the next round. In a
    // file of 10000 frames, 8192 plus 3000 gives 11192, which wraps to 1192.
    SInt64 frame = m_playedFrame + offset;
    if (m_nFrames > 0) frame %= m_nFrames;
    return double(frame) / m_format.mSampleRate;
}

double AVAudioPlayer::duration() const {
    return m_format.mSampleRate > 0 ? double(m_nFrames) / m_format.mSampleRate : 0;
}

void AVAudioPlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored even without a context, since initialising applies it to the new source.
    m_fVolume = volume;
    if (!m_context) return;
    ScopedThreadContext current(m_context);
    alSourcef(m_source, AL_GAIN, volume < 0 ? 0 : volume);
    alGetError();
}

float AVAudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fVolume;
}

void AVAudioPlayer::setNumberOfLoops(long loops) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nLoops = loops;
    m_nLoopsLeft = loops;
}

long AVAudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLoops;
}

void AVAudioPlayer::setDelegate(AVAudioPlayerDelegate* delegate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept as a plain pointer without a retain, so the owner must clear it before the delegate
    // goes away.
    m_pDelegate = delegate;
}

AVAudioPlayerDelegate* AVAudioPlayer::delegate() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pDelegate;
}

void AVAudioPlayer::finishLocked() {
    // Cleared first, so later pump passes return early and the finish is posted once.
    m_bPlaying = false;
    // The delegate hears of it on the main thread, as on the device; the
    // player stays alive until then.
    retain();
    NSRunLoop::mainRunLoop()->performBlock([this] {
        if (AVAudioPlayerDelegate* d = delegate()) d->audioPlayerDidFinishPlayingSuccessfully(this, true);
        // Balances the retain above and may destroy the player, so it has to come last.
        release();
    });
}

void AVAudioPlayer::pump() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bPlaying || !m_context) return;
    ScopedThreadContext current(m_context);
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        for (int i = 0; i < kBuffers; ++i)
            if (m_buffers[i] == buffer) {
                // The end of the buffer just played is where the next one begins; at the file's
                // length it wraps to 0 for a new round.
                m_playedFrame = m_bufferStart[i] + m_bufferFrames[i];
                if (m_nFrames > 0 && m_playedFrame >= m_nFrames) m_playedFrame = 0;
            }
        bool queued = false;
        fillLocked(buffer, &queued);
    }
    ALint queuedCount = 0, state = AL_STOPPED;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queuedCount);
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A source stops by itself when its queue runs out. Buffers queued again mean decoding was
    // late; an empty queue counts as the finish only once m_bEnd is set.
    if (state != AL_PLAYING) {
        if (queuedCount > 0)
            alSourcePlay(m_source);  // ran dry for a moment: go on
        else if (m_bEnd)
            finishLocked();
    }
    // play() judges success by alGetError(), so no error may be left over from here.
    alGetError();
}
