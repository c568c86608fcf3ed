// Sound output and capture over SDL's audio, opened at run time (HXSDLLibrary.h).
//
// An output voice is one device stream in the format of what it plays, so the bytes of a
// clip reach the device as they are (SDL's disk driver writes them to a file unchanged);
// the sound server mixes voices. A voice keeps its device open while the format stays the
// same, so that sounds played one after another go to one stream. Everything runs on the
// engine's thread: a voice is fed by queueing and asked whether its queue has drained,
// never called back. Without SDL, its audio functions or any device, nothing opens and
// the callers take their silent fallbacks.
#ifndef HX_AUDIO_H
#define HX_AUDIO_H

#include <vector>

#include "system/HXDefs.h"

// The layout of interleaved samples.
struct HXAudioFormat {
    uint1 bytes = 1;            // of one sample of one channel: 1, 2, 3 or 4
    bool issigned = true;
    bool bigendian = true;      // for samples of more than one byte
    uint2 channels = 1;
    uint4 rate = 8000;          // frames per second
    uint4 framebytes() const { return (uint4)bytes * channels; }
};

class HXAudioVoice {
    uint4 device = 0;               // SDL's device id; 0 while none is open
    uint2 devformat = 0;            // the SDL format the device was opened with
    uint2 devchannels = 0;
    uint4 devrate = 0;
    std::vector<uint1> pass;        // one pass of the sound as the device takes it
    bool looping = false;

    bool opendevice(uint2 format, uint2 channels, uint4 rate);

public:
    HXAudioVoice() = default;
    ~HXAudioVoice();
    HXAudioVoice(const HXAudioVoice &) = delete;
    HXAudioVoice &operator=(const HXAudioVoice &) = delete;

    // Starts bytes of samples in format at gain (0-255, 255 leaves them unchanged), in
    // place of what the voice played; a looping voice queues its next pass before the
    // last drains. False when no device can be had or the format is not one to play.
    bool start(const HXAudioFormat &format, const uint1 *data, uint4 nbytes, uint2 gain,
               bool loop);
    // Adds samples after what is queued (a stream fed piece by piece); false without a
    // device opened by start for that format.
    bool append(const HXAudioFormat &format, const uint1 *data, uint4 nbytes, uint2 gain);
    // True while sound is queued; a looping voice queues its next pass here.
    bool playing();
    // Bytes still queued.
    uint4 queued();
    // Silences the voice at once; the device stays open for the next sound.
    void stop();
    // Closes the device.
    void close();
};

// Capture from the default input in a format, queued by SDL until taken.
class HXAudioInput {
    uint4 device = 0;
    HXAudioFormat format;
    uint2 level = 0;                // the peak of the last samples taken, 0-255

public:
    HXAudioInput() = default;
    ~HXAudioInput();
    HXAudioInput(const HXAudioInput &) = delete;
    HXAudioInput &operator=(const HXAudioInput &) = delete;

    // False when no capture device can be had in that format (8 or 16 bits).
    bool start(const HXAudioFormat &f);
    // Appends what has arrived to out; false when not capturing.
    bool take(std::vector<uint1> &out);
    uint2 getlevel() const { return level; }
    void stop();
    bool active() const { return device != 0; }
};

// Sounds the system beep: a sine tone of pitch hertz for duration milliseconds at loudness
// (0-100), on a voice of its own, 16-bit mono.
void HXS_beep(uint2 pitch, uint2 duration, uint2 loudness);
// Whether this build has an audio layer at all (a library or device may still be missing).
bool HXS_audiosupported();
// Closes every device; called at shutdown.
void HXS_audioclose();


#endif
