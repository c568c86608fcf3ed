// The player record: tag 23, the object record, the file name, the selection, the rate,
// the callbacks and the property sets. The movie itself is never stored.
#include "controls/HXPlayer.h"

#include <cmath>

#include "foundation/HXIO.h"

int4 HXPlayer::encoderate(real8 r)
{
    if (std::isnan(r))
        return 0;
    real8 code = std::trunc(r / 10.0 * 2147483647.0);
    if (code >= 2147483647.0)
        return 2147483647;
    if (code <= -2147483648.0)
        return (int4)-2147483647 - 1;
    return (int4)code;
}

IO_stat HXPlayer::save(IO_header *stream)
{
    // A player the play command made goes with its movie.
    if (disposable)
        return IO_NORMAL;
    IO_stat stat = IO_write_uint1(HX_PLAYER_TAG, stream);
    if (stat == IO_NORMAL)
        stat = HXControl::save(stream);
    if (stat == IO_NORMAL)
        stat = IO_write_string(filename, stream, 2);
    if (stat == IO_NORMAL)
        stat = IO_write_uint4(starttime, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint4(endtime, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_int4(ratecode, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_string(callbacks, stream, 2);
    if (stat == IO_NORMAL)
        stat = savepsets(stream);
    return stat;
}

IO_stat HXPlayer::load(IO_header *stream, const char *version)
{
    IO_stat stat = HXControl::load(stream, version);
    delete[] filename;
    delete[] callbacks;
    callbacks = nullptr;
    if (stat == IO_NORMAL)
        stat = IO_read_string(filename, stream, 2);
    else
        filename = nullptr;
    if (stat == IO_NORMAL)
        stat = IO_read_uint4(&starttime, stream);
    if (stat == IO_NORMAL)
        stat = IO_read_uint4(&endtime, stream);
    if (stat == IO_NORMAL)
        stat = IO_read_int4(&ratecode, stream);
    if (stat != IO_NORMAL)
        return stat;
    // The stored code is kept: a rate read back does not always encode to the same code.
    rate = decoderate(ratecode);
    if ((stat = IO_read_string(callbacks, stream, 2)) != IO_NORMAL)
        return stat;
    return loadpsets(stream);
}
