/* The peer of imagedraw_bench: the same picture turned by 30 degrees with the three
 * shears of the same formulas (each shear passing the fraction of a pixel to the next),
 * blended at weight 127 onto the same background, the same checksum. Plain C. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct { int w, h; uint32_t *p; } bm;

static bm make(int w, int h) { bm b = {w, h, calloc((size_t)w * h, 4)}; return b; }

static uint32_t shear(uint32_t p, double f, uint32_t carry, uint32_t *left)
{
    uint32_t c[3] = {p >> 16 & 255, p >> 8 & 255, p & 255}, k[3] = {carry >> 16 & 255, carry >> 8 & 255, carry & 255};
    uint32_t l[3], o[3];
    for (int i = 0; i < 3; i++) {
        l[i] = (uint32_t)(int)(c[i] * f);
        o[i] = c[i] - l[i] + k[i];
        if (o[i] > 255) o[i] = 255;
    }
    *left = l[0] << 16 | l[1] << 8 | l[2];
    return o[0] << 16 | o[1] << 8 | o[2];
}

static void hskew(bm *s, bm *d, int row, int skew, double f)
{
    uint32_t carry = 0, left;
    for (int x = 0; x < d->w; x++) d->p[(size_t)row * d->w + x] = 0;
    for (int x = 0; x < s->w; x++) {
        uint32_t o = shear(s->p[(size_t)row * s->w + x], f, carry, &left);
        carry = left;
        if (x + skew >= 0 && x + skew < d->w) d->p[(size_t)row * d->w + x + skew] = o;
    }
    if (s->w + skew >= 0 && s->w + skew < d->w) d->p[(size_t)row * d->w + s->w + skew] = carry;
}

static void vskew(bm *s, bm *d, int col, int skew, double f)
{
    uint32_t carry = 0, left;
    for (int y = 0; y < d->h; y++) d->p[(size_t)y * d->w + col] = 0;
    for (int y = 0; y < s->h; y++) {
        uint32_t o = shear(s->p[(size_t)y * s->w + col], f, carry, &left);
        carry = left;
        if (y + skew >= 0 && y + skew < d->h) d->p[(size_t)(y + skew) * d->w + col] = o;
    }
    if (s->h + skew >= 0 && s->h + skew < d->h) d->p[(size_t)(s->h + skew) * d->w + col] = carry;
}

int main(void)
{
    int w = 1024, h = 768;
    bm b = make(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.p[(size_t)y * w + x] = (((uint32_t)x * 2654435761u) ^ ((uint32_t)y * 40503u)) & 0xFFFFFF;
    double th = 30 * M_PI / 180, s = sin(th), t = tan(th / 2), c = cos(th);
    bm b1 = make(w + (int)(h * fabs(t)), h);
    for (int y = 0; y < h; y++) {
        double k = t >= 0 ? y : y - h, o = (k + 0.5) * t, fl = floor(o);
        hskew(&b, &b1, y, (int)fl, o - fl);
    }
    bm b2 = make(b1.w, (int)(w * fabs(s) + h * c) + 1);
    double o = s > 0 ? (w - 1) * s : -s * (w - (double)b2.w);
    for (int x = 0; x < b2.w; x++) {
        double fl = floor(o);
        vskew(&b1, &b2, x, (int)fl, o - fl);
        o -= s;
    }
    bm b3 = make((int)(h * fabs(s) + w * c) + 1, b2.h);
    o = s < 0 ? t * ((w - 1) * -s + 1 - (double)b3.h) : -t * (w - 1) * s;
    for (int y = 0; y < b3.h; y++) {
        double fl = floor(o);
        hskew(&b2, &b3, y, (int)fl, o - fl);
        o += t;
    }
    /* The ground the picture is drawn onto, the blend into it in place, then the sum over
     * its rows: the three passes the engine makes over its target. */
    bm g = make(b3.w, b3.h);
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++)
            g.p[(size_t)y * g.w + x] = (uint32_t)((x + y) & 255) * 0x010101;
    for (int y = 0; y < b3.h; y++)
        for (int x = 0; x < b3.w; x++) {
            uint32_t src = b3.p[(size_t)y * b3.w + x], *dst = &g.p[(size_t)y * g.w + x], r = 0;
            for (int sh = 0; sh < 24; sh += 8)
                r |= (((src >> sh & 255) * 127 + (*dst >> sh & 255) * (256 - 127)) >> 8) << sh;
            *dst = r;
        }
    uint32_t sum = 0;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++)
            sum = sum * 31 + g.p[(size_t)y * g.w + x];
    printf("%d x %d %08x\n", b3.w, b3.h, sum);
    return 0;
}
