// The player: the control that plays a movie on a card, the engine's list of prepared
// players, and the sound recorder, which every player shares through the template player.
//
// The recorder captures from the default input in the record settings' format into a
// temporary file while it runs and, when stopped, writes the recording as an AIFF, WAVE,
// mu-law or movie file under a temporary name beside the destination, which replaces the
// destination only when it was written whole.
#ifndef HX_PLAYER_H
#define HX_PLAYER_H

#include <string>
#include <vector>

#include "objects/HXControl.h"

class HXMoviePlayer;

// Status codes of the recorder's failure texts ("error %d starting recording").
enum Record_status : int4 {
    RS_NO_INPUT = -1,           // no capture device in the asked format
    RS_UNSUPPORTED = -2,        // a compression or input this host does not offer
    RS_NOTHING = -3,            // nothing was recorded
    RS_WRITE = -5               // the file could not be written
};

// Player flags, in the object flag word, and its own state bits.
#define PF_ALWAYS_BUFFER 0x8000
#define PF_DONT_REFRESH 0x10000
#define PF_SHOW_CONTROLLER 0x20000
#define PF_SHOW_BADGE 0x40000
#define PF_LOOPING 0x80000
#define PF_PLAY_SELECTION 0x100000
#define PF_SHOW_SELECTION 0x200000
#define PS_PREPARED 0x2000
#define PS_CLOSING 0x10000
#define PS_BAR_PRESSED 0x20000      // the press went to the controller bar

constexpr uint1 HX_PLAYER_TAG = 23;
constexpr uint2 HX_PLAYER_BAR = 15;       // the controller bar's height
constexpr uint4 HX_PLAYER_NO_TIME = 0xFFFFFFFF;

class HXPlayer : public HXControl {
    friend struct HXPlayerProps;

    HXPlayer *nextplayer = nullptr;     // the prepared players, newest first
    char *filename = nullptr;
    Boolean disposable = false;
    Boolean tempfile = false;           // filename is deleted when the movie goes
    real8 scale = 1.0;
    real8 rate = 1.0;
    int4 ratecode = 214748364;          // the rate as the record stores it
    uint4 starttime = HX_PLAYER_NO_TIME;
    uint4 endtime = HX_PLAYER_NO_TIME;
    char *callbacks = nullptr;
    uint2 formattedwidth = 0;
    uint2 formattedheight = 0;
    uint2 loudness = 100;
    uint4 lasttime = 0;
    HXMoviePlayer *movie = nullptr;           // while prepared
    // The user callbacks of the callbacks text: a message at a movie time.
    struct Usercallback {
        uint4 time;
        std::string message;
        std::string parameter;
    };
    std::vector<Usercallback> usercallbacks;

    static HXPlayer *prepared;

    void resize();
    uint2 soundheight() const;
    void checktimes();
    void tick();
    void scheduletick();
    void post(const char *mname, const char *parameter = nullptr);
    void firecallbacks(uint4 from, uint4 to);
    void applybounds();
    HXRectangle movierect() const;
    HXRectangle barrect() const;
    bool clickbar(int2 x, int2 y);
    void drawcontroller(HXDC *dc, const HXRectangle &bar);
    void dispose();
    void stopdisposable();
    void leave();
    static void reap();
    static void freetemporaries();

public:
    HXPlayer();
    HXPlayer(const HXPlayer &source);
    ~HXPlayer() override;
    HXPlayer &operator=(const HXPlayer &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void timer(const char *mname, HXParameter *params) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;

    // The rate as the record stores it: a tenth of the int32 range per unit, clamped.
    static int4 encoderate(real8 rate);
    static real8 decoderate(int4 code) { return code * 10.0 / 2147483647.0; }
    void setplayrate(real8 r);
    const char *getfilename() const { return filename; }

    void open() override;
    void close() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    void setrect(const HXRectangle &nrect) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;

    // The movie's life: true when prepared afterwards (or there is nothing to prepare).
    Boolean prepare(const char *options);
    Boolean playstart(const char *options);
    Boolean playpause(Boolean pause);
    void playstepforward();
    void playstepback();
    Boolean playstop();
    void setfilename(const char *name, char *file, Boolean temporary);
    void freetmp();

    uint4 getduration() const;
    uint4 gettimescale() const;
    uint4 getmoviecurtime() const;
    void setcurtime(uint4 t);
    void setselection();
    Boolean ispaused() const;
    uint2 getloudness() const { return loudness; }
    void setloudness(uint2 l);
    uint4 getcontrollerid() const;
    Boolean adoptcontroller(uint4 id);
    uint4 gettrackcount() const;
    std::string gettracks(bool enabledonly) const;
    bool setenabledtracks(const std::string &lines);
    std::string getmediatypes() const;
    void flagchanged(Properties which);
    void showcontroller(Boolean on);
    void installusercallbacks();
    void deleteusercallbacks();
    void redrawcard();

    static HXPlayer *getfirstplayer() { return prepared; }
    HXPlayer *getnextplayer() const { return nextplayer; }
    Boolean isdisposable() const { return disposable; }

    // The play command's movie forms. The first prepared player, paused, stopped, stepped
    // or resumed; a prepared player the value names; a temporary player for a movie file.
    static void actonfirst(Boolean pause, Boolean stop, Boolean forward, Boolean back);
    static HXPlayer *findplaying(const HXString &value, Boolean byid, Boolean control,
                                 Chunk_term level, HXStack *stack);
    static void act(HXPlayer *p, Boolean pause, Boolean stop, Boolean forward, Boolean back,
                    Boolean prepare);
    // Takes name and file (new[]); a temporary file is deleted when the player goes.
    // A temporary player keeps its card as owner without being on it: when the card leaves
    // its stack or goes, or the stack closes, its players stop at once, quietly, and forget it.
    static void cardgone(const HXCard *card);
    static void stackclosed(const HXStack *stack);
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
