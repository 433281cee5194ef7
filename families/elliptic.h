// Jacobi elliptic functions and the degree equation, as elliptic filter
// design needs them (S. J. Orfanidis, "Lecture Notes on Elliptic Filter
// Design", 2006): arguments in units of the quarter period K, so that
// K itself never has to be formed, and every modulus carried with its
// complement, since the moduli of sharp filters lie within 1e-9 of 1 and
// 1 - k^2 would keep none of their digits.
#ifndef POLEZO_FAMILIES_ELLIPTIC_H
#define POLEZO_FAMILIES_ELLIPTIC_H

#include <complex>

struct Modulus {
    double k;    // the modulus
    double kc;   // its complement sqrt(1 - k^2), kept in its own digits
};

Modulus modulusOf(double k);
Modulus complementOf(Modulus m);  // (kc, k)

// cd(uK, k) and sn(uK, k) for complex u.
std::complex<double> jacobiCd(std::complex<double> u, Modulus m);
std::complex<double> jacobiSn(std::complex<double> u, Modulus m);

// The real v with sn(j v K, k) = j y, y real: the pole argument of an
// elliptic filter (v0 with y = 1/ep, at the modulus k1).
double inverseSnImaginary(double y, Modulus m);

// The modulus k of an order-N elliptic filter whose discrimination is k1,
// from the degree equation k' = k1'^N prod sn^4(u_i K', k1'), u_i = (2i-1)/N.
Modulus ellipticDegree(int n, Modulus k1);

#endif
