// The player: the control that plays a movie on a card, the engine's list of prepared
// players, and the sound recorder, which every player shares through the template player.
//
// The recorder captures from the default input in the record settings' format into a
// temporary file while it runs and, when stopped, writes the recording as an AIFF, WAVE or
// mu-law file under a temporary name beside the destination, which replaces the
// destination only when it was written whole.
#ifndef HX_PLAYER_H
#define HX_PLAYER_H

#include "objects/HXControl.h"

// Status codes of the recorder's failure texts ("error %d starting recording").
enum Record_status : int4 {
    RS_NO_INPUT = -1,           // no capture device in the asked format
    RS_UNSUPPORTED = -2,        // a compression or input this host does not offer
    RS_NOTHING = -3,            // nothing was recorded
    RS_NO_FORMAT = -4,          // a file kind this host cannot write (movies)
    RS_WRITE = -5               // the file could not be written
};

class HXPlayer : public HXControl {
    HXPlayer *nextplayer = nullptr;     // the prepared players, newest first

    static HXPlayer *prepared;

public:
    HXPlayer();
    HXPlayer(const HXPlayer &source);
    ~HXPlayer() override;
    HXPlayer &operator=(const HXPlayer &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void timer(const char *mname, HXParameter *params) override;

    static HXPlayer *getfirstplayer() { return prepared; }
    HXPlayer *getnextplayer() const { return nextplayer; }
    Boolean isdisposable() const { return false; }

    // The play command's movie forms. The first prepared player, paused, stopped, stepped
    // or resumed; a prepared player the value names; a temporary player for a movie file.
    static void actonfirst(Boolean pause, Boolean stop, Boolean forward, Boolean back);
    static HXPlayer *findplaying(const HXString &value, Boolean byid, Boolean control,
                                 Chunk_term level, HXStack *stack);
    static void act(HXPlayer *p, Boolean pause, Boolean stop, Boolean forward, Boolean back,
                    Boolean prepare);
    // Takes name and file (new[]); a temporary file is deleted when the player goes.
    static void playtemporary(char *name, char *file, Boolean temporary, Boolean placed,
                              int2 x, int2 y, real8 scale, Boolean dontrefresh,
                              Boolean looping, Boolean prepare);

    // The recorder. recordsound takes the destination path (new[]).
    static void recordsound(char *path);
    static void stoprecording();
    static void handlerecord();
    static void getrecordloudness(HXExecPoint &ep);
    static void getrecordcompressionlist(HXExecPoint &ep);
    static void geteffectlist(HXExecPoint &ep);
    static void getversion(HXExecPoint &ep);
};

#endif
