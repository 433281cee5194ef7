#include "fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

std::vector<FixtureDesign> readFixtures(const char *name)
{
    std::vector<FixtureDesign> out;
    std::string path = std::string(POLEZO_FAMILY_FIXTURES) + "/" + name;
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return out;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        if (what == "design") {
            std::string family, band, norm;
            FixtureDesign d;
            int order;
            double fs, f0, f1, rp, rs;
            in >> family >> order >> band >> fs >> f0 >> f1 >> rp >> rs >> norm;
            FamilyType t;
            familyFromName(family.c_str(), &t);
            d.request = defaultFamilyRequest(t, order, f0);
            bandTypeFromName(band.c_str(), &d.request.band);
            besselNormFromName(norm.c_str(), &d.request.norm);
            d.request.f1 = f1;
            d.request.fs = fs;
            d.request.rippleDb = rp;
            d.request.stopDb = rs;
            d.text = line;
            d.text.pop_back();
            d.k = 0;
            out.push_back(d);
        } else if (what == "k") {
            in >> out.back().k;
        } else if (what == "z" || what == "p") {
            double re, im;
            in >> re >> im;
            (what == "z" ? out.back().z : out.back().p).push_back({re, im});
        } else if (what == "sos") {
            std::vector<double> row(6);
            for (double &x : row)
                in >> x;
            out.back().sos.push_back(row);
        }
    }
    fclose(f);
    return out;
}
