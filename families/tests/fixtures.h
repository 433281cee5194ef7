// The scipy.signal figures of fixtures/, read for the tests.
#ifndef POLEZO_FAMILIES_TESTS_FIXTURES_H
#define POLEZO_FAMILIES_TESTS_FIXTURES_H

#include "families.h"

#include <complex>
#include <string>
#include <vector>

struct FixtureDesign {
    std::string text;    // the design line, for messages
    FamilyRequest request;
    double k;
    std::vector<std::complex<double>> z, p;
    std::vector<std::vector<double>> sos;
};

// Every design of fixtures/NAME, in the file's order.
std::vector<FixtureDesign> readFixtures(const char *name);

#endif
