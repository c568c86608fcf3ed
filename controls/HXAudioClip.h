// The audio clip: a sampled sound kept inside a stack, and the engine's one playback of it.
//
// A clip holds its samples as imported (AU, AIFF, WAV or raw bytes) with their form, and
// plays them on one output voice that the whole engine shares: one clip sounds at a time.
// Playback converts the samples in place into what the device plays (mu-law becomes
// unsigned 8-bit in a new buffer, keeping the imported data, which saving writes back; the
// linear forms change in place and the record describes them as they are then). The end
// of a sound is found by polling from the pending-message queue, never by a callback, and
// "playStopped" goes to the current card of the stack that played it.
#ifndef HX_AUDIOCLIP_H
#define HX_AUDIOCLIP_H

#include "objects/HXObject.h"

class HXAudioVoice;

// The flags word bits of a clip.
#define AC_LOUDNESS 0x4000          // the loudness is not 100 (the record stores it)
#define AC_EXTERNAL 0x8000          // "playDestination" is "external"

class HXAudioClip : public HXObject {
    friend struct HXAudioClipProps;
    friend struct HXHcaccess;

    uint4 size = 0;                 // sample bytes
    uint1 *samples = nullptr;       // owned
    uint2 format = 0;               // Sound_format
    uint2 nchannels = 1;
    uint2 swidth = 1;               // bytes of one sample of one channel
    uint2 rate = 8000;
    // The data as imported while a converted copy plays.
    uint4 osize = 0;
    uint1 *osamples = nullptr;
    uint2 oformat = 0, onchannels = 0, oswidth = 0, orate = 0;
    Boolean disposable = false;
    uint2 loudness = 100;

    // The engine's playback, shared by every clip.
    static HXAudioClip *playing;    // the clip that sounds, or none
    static HXStack *messagestack;   // whose current card gets "playStopped"
    static Boolean looping;
    static Boolean supported;
    static Boolean sounding;        // the voice holds this clip's sound
    static uint2 volume;            // the output volume, 0-255 in each half (one value here)

    // Gives up a converted copy: the imported data is the clip's own again.
    void restore();
    // The conversions of the samples; those marked "new" keep the data as imported.
    void mulawtounsigned();         // new
    void signedtounsigned();
    void unsignedtosigned();
    void fallback();

public:
    HXAudioClip();
    HXAudioClip(const HXAudioClip &source);
    ~HXAudioClip() override;
    HXAudioClip &operator=(const HXAudioClip &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void timer(const char *mname, HXParameter *params) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    Boolean cut(Boolean home) override;
    Boolean copy(Boolean home) override;
    Boolean del() override;
    void paste(HXObject *&pasted) override;

    // Start-up of playback, on the template clip: reads its own loudness once.
    void init();
    static Boolean issupported() { return supported; }
    Boolean isdisposable() const { return disposable; }
    void setdisposable() { disposable = true; }
    static void setlooping(Boolean on) { looping = on; }
    // Reads the whole open file into the clip, named by the last component of path; false
    // for an empty, unreadable, damaged or compressed file (the clip is the caller's).
    Boolean import(const char *path, IO_header *stream);
    // Starts playback, or polls it while it plays: true while it plays, false once it has
    // finished or could not start (then "playStopped" is posted for when it would have
    // ended).
    Boolean play();
    // Stops any clip's playback.
    void stop();
    // The record after its tag (20); IO status.
    IO_stat save(IO_header *stream);
    IO_stat load(IO_header *stream, const char *version);

    static HXAudioClip *getplaying() { return playing; }
    static void setplaying(HXAudioClip *clip) { playing = clip; }
    static void setmessagestack(HXStack *s) { messagestack = s; }
    static HXStack *getmessagestack() { return messagestack; }
    // The output volume as "playLoudness" of the template clip reads it, and setting it.
    static uint2 getvolume();
    static void setvolume(uint2 percent);

    // What tests and the other kinds read.
    uint4 getsize() const { return size; }
    const uint1 *getsamples() const { return samples; }
    uint2 getformat() const { return format; }
    uint2 getchannels() const { return nchannels; }
    uint2 getsamplesize() const { return swidth; }
    uint2 getrate() const { return rate; }

    HXAudioClip *next() const { return static_cast<HXAudioClip *>(HXDLlist::next()); }
};

// The audio playback hooks. HXU_play keeps the playing clip going: true while it plays;
// when it has finished, HXU_play_message runs. HXU_play_stop stops it and runs
// HXU_play_message, which clears the playing clip, sends "playStopped" with its name to
// the current card of the message stack (when one is set) and deletes a disposable clip.
Boolean HXU_play();
void HXU_play_stop();
void HXU_play_message();

#endif
