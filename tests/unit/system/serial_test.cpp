// The serial control string: each key=value setting as it lands in the terminal settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <termios.h>

#include "system/HXSerial.h"

namespace {

struct Settings {
    speed_t speed;
    tcflag_t parity;    // PARENB and PARODD
    tcflag_t size;      // CS6, CS7, CS8
    bool twostop;
};

// The settings a control string leaves, applied after the port's own start (raw, 8 data
// bits, receiving, 9600).
Settings apply(const char *control)
{
    struct termios t;
    memset(&t, 0, sizeof t);
    cfmakeraw(&t);
    t.c_cflag = CS8 | CREAD | CLOCAL;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    HXS_serialsettings(control, &t);
    EXPECT_EQ(cfgetispeed(&t), cfgetospeed(&t)) << control;
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), (tcflag_t)(CREAD | CLOCAL)) << control;
    return {cfgetospeed(&t), t.c_cflag & (PARENB | PARODD), t.c_cflag & CSIZE,
            (t.c_cflag & CSTOPB) != 0};
}

TEST(SerialControlString, Settings)
{
    struct {
        const char *control;
        Settings expected;
    } cases[] = {
        {"baud=9600 parity=N data=8 stop=1", {B9600, 0, CS8, false}},
        {"baud=19200 parity=E", {B19200, PARENB, CS8, false}},
        {"baud=9600 parity=N data=8 stop=1 data=7", {B9600, 0, CS7, false}},
        {"data=5", {B9600, 0, CS8, false}},
        {"data=6", {B9600, 0, CS6, false}},
        {"parity=odd", {B9600, PARENB | PARODD, CS8, false}},
        {"parity=O p=n", {B9600, 0, CS8, false}},
        {"parity=O parity=E", {B9600, PARENB, CS8, false}},   // even clears odd's flag
        {"parity=x", {B9600, 0, CS8, false}},
        {"stop=2", {B9600, 0, CS8, true}},
        {"stop=2 stop=1.5", {B9600, 0, CS8, false}},
        {"stop=3", {B9600, 0, CS8, false}},
        {"b=300", {B300, 0, CS8, false}},
        {"BA=57600", {B57600, 0, CS8, false}},
        {"=2400", {B2400, 0, CS8, false}},                   // the empty key is baud
        {"baud=3600", {B4800, 0, CS8, false}},
        {"baud=12345", {B0, 0, CS8, false}},                 // no rate: the line hangs up
        {"baud=fast", {B0, 0, CS8, false}},
        {"bauds=300", {B9600, 0, CS8, false}},               // longer than any key
        {"speed=300", {B9600, 0, CS8, false}},
        {"baud", {B9600, 0, CS8, false}},                    // no "=": nothing
        {"", {B9600, 0, CS8, false}},
        {"  baud=1200  d=7 ", {B1200, 0, CS7, false}},       // empty pieces do nothing
    };
    for (auto &c : cases) {
        Settings got = apply(c.control);
        EXPECT_EQ(got.speed, c.expected.speed) << c.control;
        EXPECT_EQ(got.parity, c.expected.parity) << c.control;
        EXPECT_EQ(got.size, c.expected.size) << c.control;
        EXPECT_EQ(got.twostop, c.expected.twostop) << c.control;
    }
}

} // namespace
