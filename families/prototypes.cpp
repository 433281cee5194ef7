// Butterworth's and both Chebyshevs' poles in closed form; the elliptic's
// from Jacobi's functions (elliptic.cpp) in Orfanidis's formulas; Bessel's
// as the roots of the reverse Bessel polynomial, found in long double.
#include "prototypes.h"

#include "elliptic.h"

#include <cmath>
#include <cstring>

typedef std::complex<double> Complex;
typedef std::complex<long double> LongComplex;

static Zpk emptyZpk(void)
{
    Zpk z;
    memset((void *)&z, 0, sizeof z);
    return z;
}

static Complex product(const Complex *r, int n)
{
    Complex p = 1;
    for (int i = 0; i < n; i++)
        p *= -r[i];
    return p;
}

// The angles pi m / 2n, m = -n+1, -n+3, ..., n-1, of every family's poles.
static double angle(int n, int i)
{
    return M_PI * (2 * i - n + 1) / (2 * n);
}

Zpk butterworthPrototype(int n)
{
    Zpk z = emptyZpk();
    for (int i = 0; i < n; i++)
        z.p[z.np++] = -std::polar(1.0, angle(n, i));
    z.k = 1;
    return z;
}

// Poles -sinh(mu + j theta), mu = asinh(1/eps) / n; an even order's gain
// puts 0 Hz at the bottom of the ripple.
Zpk chebyshev1Prototype(int n, double rippleDb)
{
    double eps = sqrt(pow(10, rippleDb / 10) - 1);
    double mu = asinh(1 / eps) / n;
    Zpk z = emptyZpk();
    for (int i = 0; i < n; i++)
        z.p[z.np++] = -sinh(Complex(mu, angle(n, i)));
    z.k = product(z.p, z.np).real();
    if (n % 2 == 0)
        z.k /= sqrt(1 + eps * eps);
    return z;
}

// The Butterworth circle stretched into Chebyshev's ellipse and inverted;
// zeros at j / sin(theta), none at theta = 0.
Zpk chebyshev2Prototype(int n, double stopDb)
{
    double de = 1 / sqrt(pow(10, stopDb / 10) - 1);
    double mu = asinh(1 / de) / n;
    Zpk z = emptyZpk();
    for (int i = 0; i < n; i++) {
        double t = angle(n, i);
        if (2 * i - n + 1 != 0)
            z.z[z.nz++] = Complex(0, 1 / sin(t));
        Complex b = -std::polar(1.0, t);
        z.p[z.np++] = 1.0 / Complex(sinh(mu) * b.real(), cosh(mu) * b.imag());
    }
    z.k = (product(z.p, z.np) / product(z.z, z.nz)).real();
    return z;
}

// k1 = ep / es, k from the degree equation; zeros j / (k cd(u_i K, k)),
// poles j cd((u_i - j v0) K, k), an odd order's real pole j sn(j v0 K, k),
// with u_i = (2i - 1) / n and v0 from sn(j v0 n K1, k1) = j / ep.
Zpk ellipticPrototype(int n, double rippleDb, double stopDb)
{
    double ep = sqrt(pow(10, rippleDb / 10) - 1), es = sqrt(pow(10, stopDb / 10) - 1);
    Modulus k1 = modulusOf(ep / es);
    Modulus k = ellipticDegree(n, k1);
    double v0 = inverseSnImaginary(1 / ep, k1) / n;
    Zpk z = emptyZpk();
    for (int i = 1; i <= n / 2; i++) {
        double u = (2.0 * i - 1) / n;
        double zeta = jacobiCd(u, k).real();
        Complex zero(0, 1 / (k.k * zeta));
        z.z[z.nz++] = zero;
        z.z[z.nz++] = std::conj(zero);
        Complex pole = Complex(0, 1) * jacobiCd(Complex(u, -v0), k);
        z.p[z.np++] = pole;
        z.p[z.np++] = std::conj(pole);
    }
    if (n % 2)
        z.p[z.np++] = Complex((Complex(0, 1) * jacobiSn(Complex(0, v0), k)).real(), 0);
    z.k = (product(z.p, z.np) / product(z.z, z.nz)).real();
    if (n % 2 == 0)
        z.k /= sqrt(1 + ep * ep);
    return z;
}

// ---- Bessel -----------------------------------------------------------------

// theta_n(s) = sum a_j s^j, a_j = (2n - j)! / (2^(n-j) j! (n-j)!), monic.
static void besselPolynomial(int n, long double a[])
{
    a[n] = 1;
    for (int j = n - 1; j >= 0; j--)
        // a_j / a_{j+1} = (2n - j)(j + 1) / (2 (n - j))
        a[j] = a[j + 1] * (long double)(2 * n - j) * (j + 1) / (2 * (n - j));
}

// theta_n and its slope by the three-term recurrence
//   theta_j = (2j - 1) theta_{j-1} + s^2 theta_{j-2},  theta_0 = 1, theta_1 = s + 1,
// which keeps near the roots the digits that Horner's rule on coefficients
// as far apart as 1 and 1e30 loses.
static LongComplex evaluate(const long double a[], int n, LongComplex s, LongComplex *slope)
{
    (void)a;
    LongComplex t0 = 1, t1 = s + 1.0L, d0 = 0, d1 = 1;
    if (n == 0) {
        *slope = 0;
        return 1;
    }
    for (int j = 2; j <= n; j++) {
        LongComplex t2 = (long double)(2 * j - 1) * t1 + s * s * t0;
        LongComplex d2 = (long double)(2 * j - 1) * d1 + 2.0L * s * t0 + s * s * d0;
        t0 = t1;
        t1 = t2;
        d0 = d1;
        d1 = d2;
    }
    *slope = d1;
    return t1;
}

// Aberth's simultaneous iteration from points on a circle of the roots'
// mean radius, in long double, then Newton's steps on each root alone.
static void polynomialRoots(const long double a[], int n, LongComplex roots[])
{
    long double radius = powl(fabsl(a[0]), 1.0L / n);
    for (int i = 0; i < n; i++)
        roots[i] = std::polar(radius, (long double)(2 * M_PI * (i + 0.25) / n) + 0.4L);
    for (int it = 0; it < 500; it++) {
        long double moved = 0;
        for (int i = 0; i < n; i++) {
            LongComplex slope, v = evaluate(a, n, roots[i], &slope);
            if (v == 0.0L)
                continue;
            LongComplex ratio = v / slope, sum = 0;
            for (int j = 0; j < n; j++)
                if (j != i)
                    sum += 1.0L / (roots[i] - roots[j]);
            LongComplex step = ratio / (1.0L - ratio * sum);
            roots[i] -= step;
            moved = std::max(moved, std::abs(step) / std::abs(roots[i]));
        }
        if (moved < 1e-19L)
            break;
    }
}

// ---- double-double, for the last steps ---------------------------------------
// The roots of theta_n near the real axis lie close together, and even long
// double evaluates theta_n there with a few digits: Newton's last steps
// evaluate it in pairs of doubles (about 32 digits), portably.

struct DoubleDouble {
    double hi, lo;
};

static DoubleDouble quickTwoSum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}

static DoubleDouble ddAdd(DoubleDouble a, DoubleDouble b)
{
    double s = a.hi + b.hi, v = s - a.hi;
    double e = (a.hi - (s - v)) + (b.hi - v);
    return quickTwoSum(s, e + a.lo + b.lo);
}

static DoubleDouble ddMul(DoubleDouble a, DoubleDouble b)
{
    double p = a.hi * b.hi;
    double e = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return quickTwoSum(p, e);
}

static DoubleDouble ddNeg(DoubleDouble a)
{
    return {-a.hi, -a.lo};
}

struct ComplexDD {
    DoubleDouble re, im;
};

static ComplexDD cAdd(ComplexDD a, ComplexDD b)
{
    return {ddAdd(a.re, b.re), ddAdd(a.im, b.im)};
}

static ComplexDD cMul(ComplexDD a, ComplexDD b)
{
    return {ddAdd(ddMul(a.re, b.re), ddNeg(ddMul(a.im, b.im))), ddAdd(ddMul(a.re, b.im), ddMul(a.im, b.re))};
}

static ComplexDD cScale(double k, ComplexDD a)
{
    DoubleDouble kk = {k, 0};
    return {ddMul(kk, a.re), ddMul(kk, a.im)};
}

// theta_n(s) by the recurrence, in double-double.
static LongComplex thetaPrecise(int n, LongComplex at)
{
    ComplexDD s = {{(double)at.real(), (double)(at.real() - (double)at.real())},
                   {(double)at.imag(), (double)(at.imag() - (double)at.imag())}};
    ComplexDD one = {{1, 0}, {0, 0}}, t0 = one, t1 = cAdd(s, one), s2 = cMul(s, s);
    for (int j = 2; j <= n; j++) {
        ComplexDD t2 = cAdd(cScale(2 * j - 1, t1), cMul(s2, t0));
        t0 = t1;
        t1 = t2;
    }
    return LongComplex((long double)t1.re.hi + t1.re.lo, (long double)t1.im.hi + t1.im.lo);
}

static void polishRoots(const long double a[], int n, LongComplex roots[])
{
    for (int i = 0; i < n; i++)
        for (int it = 0; it < 4; it++) {
            LongComplex slope;
            evaluate(a, n, roots[i], &slope);
            if (slope != 0.0L)
                roots[i] -= thetaPrecise(n, roots[i]) / slope;
        }
}

// |theta_n(j w)|^2 = 2 a_0^2: the delay-normalised filter's -3 dB point,
// by bisection on a magnitude that only falls.
static long double besselCorner(const long double a[], int n)
{
    long double lo = 0, hi = 1;
    LongComplex slope;
    while (std::norm(evaluate(a, n, LongComplex(0, hi), &slope)) < 2 * a[0] * a[0])
        hi *= 2;
    for (int it = 0; it < 200 && hi - lo > 1e-19L * hi; it++) {
        long double mid = (lo + hi) / 2;
        if (std::norm(evaluate(a, n, LongComplex(0, mid), &slope)) < 2 * a[0] * a[0])
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

Zpk besselPrototype(int n, BesselNorm norm)
{
    long double a[2 * kCascadeMaxSections + 1];
    besselPolynomial(n, a);
    LongComplex roots[2 * kCascadeMaxSections];
    polynomialRoots(a, n, roots);
    polishRoots(a, n, roots);
    // The delay-normalised poles are the roots; phase divides them by
    // a_0^(1/n), which makes the gain 1 and the far slope Butterworth's.
    long double scale = 1;
    if (norm == BESSEL_PHASE)
        scale = powl(a[0], 1.0L / n);
    else if (norm == BESSEL_MAG)
        scale = besselCorner(a, n);
    Zpk z = emptyZpk();
    long double k = 1;
    for (int i = 0; i < n; i++) {
        LongComplex r = roots[i] / scale;
        // Exact pairs and a real root exactly real, as the pairing expects.
        if (fabsl(r.imag()) < 1e-14L * std::abs(r))
            r = LongComplex(r.real(), 0);
        k *= std::abs(r);
        z.p[z.np++] = Complex((double)r.real(), (double)r.imag());
    }
    for (int i = 0; i < z.np; i++)
        if (z.p[i].imag() < 0) {
            // Its partner in the upper half, made its exact mirror.
            int best = -1;
            for (int j = 0; j < z.np; j++)
                if (z.p[j].imag() > 0 &&
                    (best < 0 || std::abs(z.p[j] - std::conj(z.p[i])) < std::abs(z.p[best] - std::conj(z.p[i]))))
                    best = j;
            if (best >= 0)
                z.p[i] = std::conj(z.p[best]);
        }
    z.k = norm == BESSEL_PHASE ? 1 : (double)k;
    return z;
}
