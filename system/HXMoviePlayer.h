// Movies over FFmpeg's libraries: a movie file opened for its frames and its sound, played
// by a clock at a rate between two bounds, its frames drawn at any time scaled to a size,
// and its sound queued to the audio device while it plays forward at normal speed.
//
// Movie time is in milliseconds (the time scale is 1000). Each movie has a controller
// handle, a number scripts may hold: a handle is found again only through the table of
// open movies, never taken as an address, and a closed movie's handle is never reused.
#ifndef HX_MOVIEPLAYER_H
#define HX_MOVIEPLAYER_H

#include <memory>
#include <string>
#include <vector>

#include "system/HXDefs.h"

class HXMoviePlayer {
public:
    enum Trackkind : uint1 { TK_VIDEO, TK_SOUND, TK_TEXT, TK_OTHER };
    struct Track {
        uint4 id;               // from 1, in the file's order
        Trackkind kind;
        std::string handler;    // what decodes it
        uint4 offset;           // start and length in movie time
        uint4 duration;
        bool enabled;
    };
    // What the clock did since it was last asked.
    enum Event { ME_NONE, ME_END, ME_LOOPED };

    static const uint4 TIME_SCALE = 1000;

    // Opens a movie file; none when it cannot be read or holds nothing to play.
    static HXMoviePlayer *open(const char *path);
    // The open movie a controller handle names, or none.
    static HXMoviePlayer *find(uint4 handle);
    ~HXMoviePlayer();
    HXMoviePlayer(const HXMoviePlayer &) = delete;
    HXMoviePlayer &operator=(const HXMoviePlayer &) = delete;

    uint4 gethandle() const { return handle; }
    const std::string &getpath() const { return path; }
    uint4 getduration() const { return duration; }
    uint2 getwidth() const;     // the natural size; 0 by 0 without an enabled picture
    uint2 getheight() const;
    const std::vector<Track> &gettracks() const { return tracks; }
    // Enables exactly the tracks of ids; false, changing nothing, when one names no track.
    bool enabletracks(const std::vector<uint4> &ids);
    bool hastrack(Trackkind kind) const;

    // The clock. The rate is clamped to +-10; 0 pauses.
    uint4 gettime();
    void settime(uint4 t);
    void play(real8 rate);
    bool isplaying() const { return rate != 0.0; }
    void setbounds(uint4 low, uint4 high);
    void setlooping(bool on) { looping = on; }
    // Moves the clock on: at an end a movie stops there (ME_END) or, looping, wraps
    // (ME_LOOPED); the sound is fed meanwhile. previous is set to the time before.
    Event update(uint4 &previous, uint4 &now);
    // Frames a second of the picture, for how often to redraw; 0 without one.
    real8 getframerate() const;
    void setvolume(uint2 gain) { volume = gain; }     // 0-255

    // The frame shown at a time, scaled to width by height, as 0xRRGGBB pixels in rows of
    // stride pixels; false without a picture or when nothing can be decoded there.
    bool frame(uint4 t, uint2 width, uint2 height, uint4 *pixels, uint4 stride);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    uint4 handle = 0;
    std::string path;
    uint4 duration = 0;
    std::vector<Track> tracks;
    real8 rate = 0.0;
    uint4 base = 0;             // the time at the clock's start
    real8 started = 0.0;        // when the clock last started, in seconds
    uint4 low = 0, high = 0;
    uint4 lasttime = 0;
    bool looping = false;
    uint2 volume = 255;

    HXMoviePlayer();
    void startsound();
    void feedsound();
    void stopsound();
};

struct HXAudioFormat;
class IO_header;
// Writes interleaved samples of 8 bits or big-endian 16 bits into a file stream as a movie
// with one sound track; false when it cannot be written whole.
bool HXS_writesoundmovie(IO_header *stream, const uint1 *samples, uint4 nbytes,
                         const HXAudioFormat &format);

#endif
