/* Reference for the colour model, written apart from the production code: it follows
 * the conversion steps one by one in single precision and prints a table that the unit
 * test compares byte for byte. Full lightness is white whatever the hue and saturation.
 *
 * Output lines (no argument):
 *   R <colorref> <packed hls>           RGB -> HLS
 *   H <packed hls> <colorref>           HLS -> RGB
 *   A <colorref> <dl> <ds> <colorref>   lightness/saturation adjustment
 * all numbers in hexadecimal except the percentages.
 *
 * With the argument "sweep" it converts every one of the 2^24 values both ways and prints,
 * for each value of the low byte (red, or hue), a digest of the results:
 *   SR <red> <digest of RgbToHls over all green and blue>
 *   SH <hue> <digest of HlsToRgb over all lightness and saturation>
 * The digest is 64-bit FNV-1a over the 32-bit results in order of increasing input, where
 * the input walks the high bytes with the low byte fixed. */
#include <stdio.h>
#include <string.h>

static unsigned to_hls(unsigned rgb) {
    int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    int max = r, min = r;
    float sum, diff, L, S, H, rr, gg, bb, inv, t;
    int hb, lb, sb;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    sum = (float)max + (float)min;
    diff = (float)max - (float)min;
    L = sum * 0.0019607844f;
    if (max == min) {
        H = 0.0f;
        S = 0.0f;
    } else {
        if (L <= 0.5f)
            S = diff / sum;
        else
            S = diff / (510.0f - sum);
        inv = 1.0f / diff;
        rr = (float)(max - r) * inv;
        gg = (float)(max - g) * inv;
        bb = (float)(max - b) * inv;
        H = 0.0f;
        if (r == max) {
            t = 6.0f + bb;
            t = t - gg;
            H = 60.0f * t;
        }
        if (g == max) {
            t = 2.0f + rr;
            t = t - bb;
            H = 60.0f * t;
        }
        if (b == max) {
            t = 4.0f + gg;
            t = t - rr;
            H = 60.0f * t;
        }
        if (H > 360.0f)
            H = H - 360.0f;
    }
    t = H * 255.0f;
    t = t * 0.0027777778f;
    hb = (int)t;
    t = L * 255.0f;
    lb = (int)t;
    t = S * 255.0f;
    sb = (int)t;
    return (unsigned)(hb & 255) | ((unsigned)(lb & 255) << 8) | ((unsigned)(sb & 255) << 16);
}

static int component(float m1, float m2, float x) {
    float v, t;
    if (x > 360.0f)
        x -= 360.0f;
    else if (x < 0.0f)
        x += 360.0f;
    if (x < 60.0f) {
        t = m2 - m1;
        t = t * x;
        t = t * 0.016666668f;
        t = m1 + t;
        v = t * 255.0f;
    } else if (x < 180.0f) {
        v = m2 * 255.0f;
    } else if (x < 240.0f) {
        t = m2 - m1;
        t = t * (240.0f - x);
        t = t * 0.016666668f;
        t = m1 + t;
        v = t * 255.0f;
    } else {
        v = m1 * 255.0f;
    }
    return ((int)v) & 255;
}

static unsigned to_rgb(unsigned hls) {
    int hb = hls & 255, lb = (hls >> 8) & 255, sb = (hls >> 16) & 255;
    float hue, L, S, m1, m2;
    hue = (float)(hb * 360);
    hue = hue * 0.003921569f;
    L = (float)lb * 0.003921569f;
    S = (float)sb * 0.003921569f;
    if (S == 0.0f)
        return (unsigned)lb | ((unsigned)lb << 8) | ((unsigned)lb << 16);
    if (lb == 255)
        return 0xFFFFFFu;
    if (L <= 0.5f) {
        m2 = 1.0f + S;
        m2 = L * m2;
    } else {
        float ls = L * S;
        m2 = L + S;
        m2 = m2 - ls;
    }
    m1 = 2.0f * L;
    m1 = m1 - m2;
    return (unsigned)component(m1, m2, hue + 120.0f) | ((unsigned)component(m1, m2, hue) << 8) |
           ((unsigned)component(m1, m2, hue - 120.0f) << 16);
}

static int shift(int v, int pct) {
    if (pct > 0)
        return v + (255 - v) * pct / 100;
    if (pct < 0)
        return v * (pct + 100) / 100;
    return v;
}

static unsigned adjust(unsigned rgb, int dl, int ds) {
    unsigned hls = to_hls(rgb);
    int h = hls & 255;
    int l = shift((hls >> 8) & 255, dl);
    int s = shift((hls >> 16) & 255, ds);
    return to_rgb((unsigned)h | ((unsigned)l << 8) | ((unsigned)s << 16));
}

static unsigned long long digest_step(unsigned long long d, unsigned v) {
    int i;
    for (i = 0; i < 4; ++i) {
        d ^= (v >> (8 * i)) & 255u;
        d *= 0x100000001b3ULL;
    }
    return d;
}

static void sweep(void) {
    unsigned low, high;
    for (low = 0; low < 256; ++low) {
        unsigned long long d = 0xcbf29ce484222325ULL;
        for (high = 0; high < 65536; ++high)
            d = digest_step(d, to_hls(low | (high << 8)));
        printf("SR %x %llx\n", low, d);
    }
    for (low = 0; low < 256; ++low) {
        unsigned long long d = 0xcbf29ce484222325ULL;
        for (high = 0; high < 65536; ++high)
            d = digest_step(d, to_rgb(low | (high << 8)));
        printf("SH %x %llx\n", low, d);
    }
}

int main(int argc, char** argv) {
    static const int pcts[][2] = {{50, -50}, {80, -66}, {15, 0},     {70, -57}, {75, 0},
                                  {20, 0},   {73, 0},   {-18, 0},    {-27, 0},  {50, -66},
                                  {0, 0},    {100, 0},  {-100, 100}, {33, 33},  {-40, -25}};
    int r, g, b, h, l, s;
    unsigned k;
    if (argc > 1 && strcmp(argv[1], "sweep") == 0) {
        sweep();
        return 0;
    }
    /* Every colour on a grid of step 5 (0, 5, ..., 255) and the odd steps near the ends. */
    for (r = 0; r < 256; r += 5)
        for (g = 0; g < 256; g += 5)
            for (b = 0; b < 256; b += 5) {
                unsigned c = (unsigned)r | ((unsigned)g << 8) | ((unsigned)b << 16);
                printf("R %x %x\n", c, to_hls(c));
            }
    for (r = 0; r < 256; r += 17)
        for (g = 1; g < 256; g += 17)
            for (b = 2; b < 256; b += 17) {
                unsigned c = (unsigned)r | ((unsigned)g << 8) | ((unsigned)b << 16);
                printf("R %x %x\n", c, to_hls(c));
            }
    /* Every hue, lightness and saturation on a grid of step 15 plus 1, 254 and 255. */
    for (h = 0; h < 256; ++h)
        for (l = 0; l < 258; l += 15)
            for (s = 0; s < 258; s += 15) {
                int ll = l > 255 ? 254 : l, ss = s > 255 ? 1 : s;
                unsigned v = (unsigned)h | ((unsigned)ll << 8) | ((unsigned)ss << 16);
                printf("H %x %x\n", v, to_rgb(v));
            }
    /* The adjustments in use, and some others, over a coarse grid. */
    for (k = 0; k < sizeof pcts / sizeof pcts[0]; ++k)
        for (r = 0; r < 256; r += 15)
            for (g = 0; g < 256; g += 15)
                for (b = 0; b < 256; b += 15) {
                    unsigned c = (unsigned)r | ((unsigned)g << 8) | ((unsigned)b << 16);
                    printf("A %x %d %d %x\n", c, pcts[k][0], pcts[k][1],
                           adjust(c, pcts[k][0], pcts[k][1]));
                }
    return 0;
}
