// The descending Landen transformation: k_n = (k_{n-1} / (1 + k'_{n-1}))^2,
// which falls to 0 in a handful of steps, with the complement beside it,
//   k'_n = 2 sqrt(k'_{n-1}) / (1 + k'_{n-1}),
// so that both keep their digits however near 0 or 1 they come. With it
//   cd(uK, k) = w_0,  w_{n-1} = (1 + k_n) w_n / (1 + k_n w_n^2),  w_M = cos(u pi / 2),
// and the inverse runs the same steps the other way.
#include "elliptic.h"

#include <cmath>

typedef std::complex<double> Complex;

static const int kLandenMax = 16;

struct Landen {
    int count;
    double k[kLandenMax];   // k_1 .. k_count
};

static Landen landen(Modulus m)
{
    Landen l;
    l.count = 0;
    double k = m.k, kc = m.kc;
    while (l.count < kLandenMax && k > 1e-17) {
        double next = k / (1 + kc);
        next *= next;
        double nextC = 2 * sqrt(kc) / (1 + kc);
        k = next;
        kc = nextC;
        l.k[l.count++] = k;
    }
    return l;
}

Modulus modulusOf(double k)
{
    Modulus m = {k, sqrt((1 - k) * (1 + k))};
    return m;
}

Modulus complementOf(Modulus m)
{
    Modulus c = {m.kc, m.k};
    return c;
}

Complex jacobiCd(Complex u, Modulus m)
{
    Landen l = landen(m);
    Complex w = cos(u * (M_PI / 2));
    for (int n = l.count - 1; n >= 0; n--)
        w = (1 + l.k[n]) * w / (1.0 + l.k[n] * w * w);
    return w;
}

Complex jacobiSn(Complex u, Modulus m)
{
    return jacobiCd(1.0 - u, m);
}

double inverseSnImaginary(double y, Modulus m)
{
    // sn(jvK) = j y is tan-like: the inverse steps keep w imaginary, and at
    // the end sn(j v K_M) with k_M = 0 is j sinh(v pi / 2).
    Landen l = landen(m);
    double prev = m.k;
    for (int n = 0; n < l.count; n++) {
        y = y / (1 + sqrt(1 + y * y * prev * prev)) * 2 / (1 + l.k[n]);
        prev = l.k[n];
    }
    return 2 / M_PI * asinh(y);
}

Modulus ellipticDegree(int n, Modulus k1)
{
    Modulus c = complementOf(k1);
    double kc = pow(k1.kc, n);
    for (int i = 1; i <= n / 2; i++) {
        double s = jacobiSn((2.0 * i - 1) / n, c).real();
        kc *= s * s * s * s;
    }
    Modulus m = {sqrt((1 - kc) * (1 + kc)), kc};
    return m;
}
