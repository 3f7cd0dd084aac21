/* Reference for the colour model, written apart from the production code: it follows
 * the conversion steps one by one and prints a table that the unit test compares byte for
 * byte.
 *
 * Arithmetic model: every variable is single precision (float); every expression is
 * evaluated in double precision and rounded to float only where it is assigned to a
 * variable; a byte is cut from the double value of its expression. On this compiler float
 * expressions are evaluated in float, so each expression below starts from a double.
 *
 * Output lines:
 *   R <colorref> <packed hls>           RGB -> HLS
 *   H <packed hls> <colorref>           HLS -> RGB
 *   A <colorref> <dl> <ds> <colorref>   lightness/saturation adjustment
 * all numbers in hexadecimal except the percentages. */
#include <stdio.h>

typedef double wide;

static unsigned to_hls(unsigned rgb) {
    int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    int max = r, min = r;
    float sum, diff, L, S, H, rr, gg, bb;
    int hb, lb, sb;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    sum = (float)(max + min);
    diff = (float)(max - min);
    L = (float)((wide)sum * (wide)0.0019607844f);
    if (max == min) {
        H = 0.0f;
        S = 0.0f;
    } else {
        if (L <= 0.5f)
            S = (float)((wide)diff / (wide)sum);
        else
            S = (float)((wide)diff / ((wide)510.0f - (wide)sum));
        rr = (float)((wide)(max - r) * ((wide)1.0f / (wide)diff));
        gg = (float)((wide)(max - g) * ((wide)1.0f / (wide)diff));
        bb = (float)((wide)(max - b) * ((wide)1.0f / (wide)diff));
        H = 0.0f;
        if (r == max)
            H = (float)((wide)60.0f * ((wide)6.0f + (wide)bb - (wide)gg));
        if (g == max)
            H = (float)((wide)60.0f * ((wide)2.0f + (wide)rr - (wide)bb));
        if (b == max)
            H = (float)((wide)60.0f * ((wide)4.0f + (wide)gg - (wide)rr));
        if (H > 360.0f)
            H = (float)((wide)H - (wide)360.0f);
    }
    hb = (int)((wide)H * (wide)255.0f * (wide)0.0027777778f);
    lb = (int)((wide)L * (wide)255.0f);
    sb = (int)((wide)S * (wide)255.0f);
    return (unsigned)(hb & 255) | ((unsigned)(lb & 255) << 8) | ((unsigned)(sb & 255) << 16);
}

static int component(float m1, float m2, float x) {
    wide v;
    if (x > 360.0f)
        x = (float)((wide)x - (wide)360.0f);
    else if (x < 0.0f)
        x = (float)((wide)x + (wide)360.0f);
    if (x < 60.0f)
        v = ((wide)m1 + ((wide)m2 - (wide)m1) * (wide)x * (wide)0.016666668f) * (wide)255.0f;
    else if (x < 180.0f)
        v = (wide)m2 * (wide)255.0f;
    else if (x < 240.0f)
        v = ((wide)m1 + ((wide)m2 - (wide)m1) * ((wide)240.0f - (wide)x) * (wide)0.016666668f) *
            (wide)255.0f;
    else
        v = (wide)m1 * (wide)255.0f;
    return ((int)v) & 255;
}

static unsigned to_rgb(unsigned hls) {
    int hb = hls & 255, lb = (hls >> 8) & 255, sb = (hls >> 16) & 255;
    float hue, L, S, m1, m2;
    hue = (float)((wide)(hb * 360) * (wide)0.003921569f);
    L = (float)((wide)lb * (wide)0.003921569f);
    S = (float)((wide)sb * (wide)0.003921569f);
    if (S == 0.0f)
        return (unsigned)lb | ((unsigned)lb << 8) | ((unsigned)lb << 16);
    if (L <= 0.5f)
        m2 = (float)((wide)L * ((wide)1.0f + (wide)S));
    else
        m2 = (float)((wide)L + (wide)S - (wide)L * (wide)S);
    m1 = (float)((wide)2.0f * (wide)L - (wide)m2);
    return (unsigned)component(m1, m2, (float)((wide)hue + (wide)120.0f)) |
           ((unsigned)component(m1, m2, hue) << 8) |
           ((unsigned)component(m1, m2, (float)((wide)hue - (wide)120.0f)) << 16);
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

int main(void) {
    static const int pcts[][2] = {{50, -50}, {80, -66}, {15, 0},     {70, -57}, {75, 0},
                                  {20, 0},   {73, 0},   {-18, 0},    {-27, 0},  {50, -66},
                                  {0, 0},    {100, 0},  {-100, 100}, {33, 33},  {-40, -25}};
    int r, g, b, h, l, s;
    unsigned k;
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
