// polezo-design run as a user runs it: each subcommand's output on real
// pipes, its exit statuses, and one command's output read by another.
#include "design.h"
#include "export.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {


std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<double> numbers(const std::string &line, char sep = ' ')
{
    std::vector<double> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, sep);)
        out.push_back(strtod(field.c_str(), nullptr));
    return out;
}

struct CommandCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    std::string out;  // a regular expression for all of stdout
    std::string err;  // one for all of stderr
};

// What a bad format's message lists, from the formats' own table.
const std::string kFormats = exportFormatList(", ", ", ");

void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

const char *const kLine = "-?[0-9.e+-]+ -?[0-9.e+-]+ -?[0-9.e+-]+ -?[0-9.e+-]+\n";

const CommandCase kCommandCases[] = {
    // Designs: the line and nothing else.
    {"Notch", {"notch", "60", "--q", "30"}, 0, "59\\.99[0-9]* 0\\.9998[0-9]* 60 1\n", ""},
    {"ButterworthLowpass", {"lowpass", "1000"}, 0, "709\\.50[0-9]* 0\\.90416[0-9]* 22050 1\n", ""},
    {"BandpassByBandwidth", {"bandpass", "1000", "--bw=100"}, 0, "998\\.7[0-9]* 0\\.9929[0-9]* -1 -1\n", ""},
    {"DcBlock", {"dcblock", "20"}, 0, "0 0\\.998[0-9]* 0 1\n", ""},
    {"PeakCut", {"peak", "1000", "--q", "2", "--gain", "-6"}, 0, kLine, ""},
    {"OptionsBeforeF0", {"lowshelf", "--slope", "0.8", "--gain", "-9", "300"}, 0, kLine, ""},
    {"ReportOnStderr", {"lowpass", "1000", "-v"}, 0, "709\\.50[0-9]* 0\\.90416[0-9]* 22050 1\n",
     "lowpass at 1000 Hz, Q 0\\.707107\n(.*\n)*  gain .*\n  line   within 0\\.00 dB .*\n  analog within 25\\.97 dB of its analog prototype up to 19845 Hz, the most at 19845 Hz\n  poles  709\\.504 Hz.*\\(f0 1000 Hz\\)\n(.*\n)*"},
    // A float radius near 1 that cannot carry the design: the line still
    // printed, the difference said, in the -v report too.
    {"LowpassAtTwoHertzDiffers", {"lowpass", "2"}, 0, kLine,
     "polezo-design: the line differs from the design by 2\\.68 dB at 0 Hz in the passband: .*\n"},
    {"LowpassAtTenHertzDiffers", {"lowpass", "10", "-v"}, 0, kLine,
     "(.*\n)*  line   within 0\\.25 dB of the design, the most at 0 Hz; 0\\.25 dB in the passband\n(.*\n)*"
     "polezo-design: the line differs from the design by 0\\.25 dB at 0 Hz in the passband: .*\n"},
    {"ShelfBoostAtFiveHertzDiffers", {"lowshelf", "5", "--gain", "30"}, 0, kLine,
     "polezo-design: the line differs from the design by 3\\.63 dB at 0 Hz in the passband: .*\n"},
    {"NotchCarriedWithinATenth", {"notch", "60", "--q", "30", "-v"}, 0, kLine,
     "(.*\n)*  line   within 0\\.2[0-9] dB of the design, the most at 60\\.0[0-9]* Hz; 0\\.0[0-9] dB in the "
     "passband\n(.*\n)*"},
    // Refused: the reason, status 1.
    {"RealPoles", {"notch", "60", "--q", "0.3"}, 1, "",
     "polezo-design: A Q of 0\\.3 gives real poles, .*: Q must be above 0\\.5\\.\n"},
    {"F0AboveNyquist", {"lowpass", "30000"}, 1, "", "polezo-design: f0 must lie between 0 and 22050 Hz.*\n"},
    {"F0Negative", {"highpass", "-5"}, 1, "", "polezo-design: f0 must lie .*-5 Hz does not\\.\n"},
    {"ShelfSlopeTooLow", {"highshelf", "5000", "--gain", "24", "--slope", "0.65"}, 1, "",
     "polezo-design: A highshelf with slope 0\\.65 at \\+24 dB has real poles and zeros.*\n"},
    // Poles that a float puts on the unit circle (or on the real axis): the
    // input at fault and the range that works.
    {"LowpassAtAMicrohertz", {"lowpass", "1e-6"}, 1, "",
     "polezo-design: At 1e-06 Hz the poles of this lowpass round onto the unit circle.*: f0 must be at least "
     "1\\.71381859 Hz\\.\n"},
    // A float radius below 1 whose float a2 is -1 all the same: the bound is
    // found on that line, the mirror near 22050 Hz alike.
    {"LowpassAtOneHertz", {"lowpass", "1"}, 1, "",
     "polezo-design: At 1 Hz the poles of this lowpass round onto the unit circle.*: f0 must be at least "
     "1\\.71381859 Hz\\.\n"},
    {"LowShelfAtTwoHertz", {"lowshelf", "2", "--gain", "12"}, 1, "", "polezo-design: At 2 Hz .*: f0 must be at least 2\\.42083309 Hz\\.\n"},
    {"LowpassRoundedReal", {"lowpass", "1e-5"}, 1, "", "polezo-design: At 1e-05 Hz .* round onto the unit circle.*\n"},
    {"NotchAHairBelowNyquist", {"notch", "22049.9999"}, 1, "",
     "polezo-design: At 22049\\.9999 Hz .*: f0 must be at most 22048\\.2861 Hz\\.\n"},
    {"NotchAtAlmostNothing", {"notch", "1e-30"}, 1, "", "polezo-design: At 1e-30 Hz .*f0 must be at least .*\n"},
    {"NotchOfHugeQ", {"notch", "60", "--q", "1e9"}, 1, "",
     "polezo-design: With Q 1e\\+09 at 60 Hz .*round onto the unit circle.*: Q must be at most [0-9.]+\\.\n"},
    {"ResonatorOfHugeQ", {"resonator", "1000", "--q", "1e308", "-v"}, 1, "",
     "polezo-design: With Q 1e\\+308 at 1000 Hz .*: Q must be at most [0-9.e+]+\\.\n"},
    {"ShelfOfHugeSlope", {"lowshelf", "1000", "--slope", "1e308"}, 1, "",
     "polezo-design: With slope 1e\\+308 at 1000 Hz .*: the slope must be at most [0-9.e+]+\\.\n"},
    {"ShelfTooSteepAtAGain", {"lowshelf", "1000", "--gain", "6", "--slope", "1e308"}, 1, "",
     "polezo-design: .*steeper than a shelf can be: the slope must be below [0-9.]+\\.\n"},
    {"QZeroNamesTheBound", {"notch", "60", "--q", "0"}, 1, "", "polezo-design: Q must be above 0\\.5; 0 is not\\.\n"},
    // Misuse: the argument named, status 2.
    {"F0NotANumber", {"notch", "abc"}, 2, "", "polezo-design: F0: \"abc\" is not a number\nusage: .*\n"},
    {"F0MinusInfinity", {"notch", "-inf"}, 2, "", "polezo-design: F0: \"-inf\" is not a finite number\nusage: .*\n"},
    // Control characters shown as escapes; white space before a number is
    // not a number, whatever its kind.
    {"TrailingCarriageReturn", {"notch", "60\r"}, 2, "", "polezo-design: F0: \"60\\\\r\" is not a number\n.*\n"},
    {"LeadingFormFeed", {"notch", "\f60"}, 2, "", "polezo-design: F0: \"\\\\f60\" is not a number\n.*\n"},
    {"LeadingVerticalTab", {"lowpass", "1000", "--q", "\v3"}, 2, "", "polezo-design: --q: \"\\\\v3\" is not a number\n.*\n"},
    {"EscapeInACommand", {"fr\x1bob"}, 2, "", "polezo-design: fr\\\\x1bob: no such design or command\nusage: (.*\n)+"},
    {"QNaN", {"notch", "60", "--q", "nan"}, 2, "", "polezo-design: --q: \"nan\" is not a finite number\n.*\n"},
    {"QTrailingText", {"notch", "60", "--q", "3x"}, 2, "", "polezo-design: --q: \"3x\" is not a number\n.*\n"},
    {"QWithoutValue", {"notch", "60", "--q"}, 2, "", "polezo-design: --q: needs a value\n.*\n"},
    {"GainOnANotch", {"notch", "60", "--gain", "3"}, 2, "", "polezo-design: --gain: notch takes no gain\n.*\n"},
    {"QAndBandwidth", {"notch", "60", "--q", "3", "--bw", "5"}, 2, "",
     "polezo-design: --q and --bw exclude each other\n.*\n"},
    {"NoF0", {"lowpass"}, 2, "", "polezo-design: F0 is missing\nusage: polezo-design lowpass F0 .*\n"},
    {"UnknownCommand", {"frob"}, 2, "", "polezo-design: frob: no such design or command\nusage: (.*\n)+"},
    {"NoArguments", {}, 2, "", "usage: (.*\n)+"},
    {"Help", {"--help"}, 0,
     "usage: polezo-design resonator F0 \\[--q Q \\| --bw HZ\\] \\[-v\\] \\[--export FMT\\] \\[--double\\] \\[--fs HZ\\]\n"
     "(       polezo-design .*\n)+",
     ""},
    {"HelpAfterACommand", {"notch", "-h"}, 0, "usage: (.*\n)+", ""},
    {"Version", {"--version"}, 0, "polezo-design " POLEZO_VERSION "\n", ""},
    // Analysis.
    // The README's picture: a peak of 45.16 dB just below the poles' 700 Hz.
    {"Info", {"info", "700 0.99 4500 0.9"}, 0,
     "line +700 0\\.99000001 4500 0\\.899999976\n(.*\n)*stability +stable\npeak +\\+45\\.16 dB at 696\\.1[0-9]* Hz\n"
     "(.*\n)*bandwidth +142\\.5[0-9]* Hz.*\n",
     ""},
    {"InfoTooManyNumbers", {"info", "1 2 3 4 5"}, 2, "", "polezo-design: LINE: \"1 2 3 4 5\" has more .*\n.*\n"},
    {"InfoNaN", {"info", "nan 0.5"}, 2, "", "polezo-design: LINE \\(field 1\\): \"nan\" is not a finite number\n.*\n"},
    // Finite as a double, infinite as the float the viewer reads.
    {"InfoBeyondAFloat", {"info", "1e39 0.9 0 0"}, 2, "",
     "polezo-design: LINE \\(field 1\\): \"1e39\" is not a finite number as a float: the largest is .*\n.*\n"},
    {"InfoHexBeyondAFloat", {"info", "1000 0x1p200"}, 2, "", "polezo-design: LINE \\(field 2\\): .*as a float.*\n.*\n"},
    {"ResponseBeyondAFloat", {"response", "-1e308"}, 2, "", "polezo-design: LINE \\(field 1\\): .*as a float.*\n.*\n"},
    {"SweepBeyondAFloat", {"sweep", "3.5e38 0.9 0 0", "100 0.9 0 0", "--seconds", "0.05", "--rate", "100"}, 2, "",
     "polezo-design: FROM \\(field 1\\): .*as a float.*\n.*\n"},
    // A float, but coefficients beyond one: named, not printed as inf.
    {"InfoCoefficientsOverflow", {"info", "1000 2e19 0 0"}, 0,
     "line +not a filter: a pole radius of 2e\\+19 puts a1 and a2 beyond a float\n", ""},
    {"ResponseCoefficientsOverflow", {"response", "1000 0.5 0 3e19"}, 1, "",
     "polezo-design: no response: a zero radius of 3e\\+19 puts b1 and b2 beyond a float\n"},
    // No peak, gains or bandwidth for a filter whose output does not settle.
    {"InfoOnTheUnitCircle", {"info", "-1 -1 -1 -1"}, 0,
     "line +-1 -1 -1 -1\n(.*\n)*stability +on the unit circle\nresponse +none: .*never dies away.*\n", ""},
    // A gain that rounds to 0.00 dB is +0.00, never -0.00.
    {"InfoNoMinusZeroDb", {"info", "1000 0.5 1000 0.5000001"}, 0,
     "(.*\n)*peak +\\+0\\.00 dB at .*\nat 0 Hz +\\+0\\.00 dB\nat 22050 Hz +\\+0\\.00 dB\n.*\n", ""},
    {"InfoUnstable", {"info", "1000 1.5 0 0"}, 0, "(.*\n)*stability +unstable\nresponse +none: .*grows without bound\n", ""},
    {"ResponseOnTheUnitCircle", {"response", "-1 -1 -1 -1"}, 1, "", "polezo-design: no response: .*never dies away.*\n"},
    {"ResponseUnstable", {"response", "1000 1.5 0 0"}, 1, "", "polezo-design: no response: .*grows without bound\n"},
    {"ResponseLinear", {"response", "0 0 -1 -1", "--linear", "--points", "3"}, 0,
     "hz,db,phase_deg,group_delay_samples\n0,-inf,[-0-9.e]+,undefined\n11025,6\\.0205999[0-9]*,[-0-9.e]+,1\n"
     "22050,-inf,[-0-9.e]+,undefined\n",
     ""},
    // The low-pass's double zero at z = -1 adds one sample everywhere but at
    // 22050 Hz itself; the poles at 0 Hz, radius 0.5 take away
    // (r^2 - r) / (1 - r)^2 each: 1 - 2 (-1) = 3 samples at 0 Hz.
    {"ResponseGroupDelayColumn", {"response", "0 0.5 22050 1", "--linear", "--points", "2", "--columns", "group_delay_samples"},
     0, "group_delay_samples\n3\nundefined\n", ""},
    {"ResponseColumnsInTheirOrder", {"response", "0 0", "--linear", "--points", "2", "--columns=db,hz"}, 0,
     "db,hz\n0,0\n0,22050\n", ""},
    {"ResponseUnknownColumn", {"response", "1 1", "--columns", "hz,gd"}, 2, "",
     "polezo-design: --columns: \"gd\" is not a column; the columns are hz, db, phase_deg, group_delay_samples, group_delay_ms, target_db, target_phase_deg\n"
     "usage: polezo-design response .*\n"},
    {"ResponseColumnTwice", {"response", "1 1", "--columns", "db,db"}, 2, "", "polezo-design: --columns: db given twice\n.*\n"},
    {"ResponseTooFewPoints", {"response", "1 1", "--points", "1"}, 2, "",
     "polezo-design: --points: \"1\" must be a whole number from 2 to 1000000\n.*\n"},
    {"ResponseFractionalPoints", {"response", "1 1", "--points", "2.5"}, 2, "", "polezo-design: --points: .*\n.*\n"},
    {"SweepInstant", {"sweep", "100 0.5 0 0", "8000 0.9 0 0", "--seconds", "0"}, 0, "8000 0\\.899999976 0 0\n", ""},
    {"SweepOutOfTheFixedZeros", {"sweep", "100 0.5 -1 -1", "8000 0.9 0 0", "--seconds", "1"}, 2, "",
     "polezo-design: the fixed zeros \\(-1 -1\\) cannot move.*\n.*\n"},
    {"SweepShortLine", {"sweep", "100 0.5", "8000 0.9 0 0", "--seconds", "1"}, 2, "",
     "polezo-design: FROM: \"100 0\\.5\" must be four numbers.*\n.*\n"},
    {"SweepWithoutSeconds", {"sweep", "100 0.5 0 0", "8000 0.9 0 0"}, 2, "", "polezo-design: --seconds is needed\n.*\n"},
    {"SweepRateZero", {"sweep", "100 0.5 0 0", "8000 0.9 0 0", "--seconds", "1", "--rate", "0"}, 2, "",
     "polezo-design: --rate: \"0\" must be above 0.*\n.*\n"},
    // Export: the filter and nothing else; a bad format lists the formats.
    // The line's poles at 0 Hz, radius 0.5, and zeros at z = -1 give
    // b = 1 2 1, a = 1 -1 0.25 exactly.
    {"ExportSos", {"export", "0 0.5 22050 1", "--format", "sos"}, 0, "1 2 1 1 -1 0\\.25\n", ""},
    {"ExportFaust", {"export", "0 0.5 22050 1", "--format=faust"}, 0, "fi\\.tf2\\(1, 2, 1, -1, 0\\.25\\) // 44100 Hz\n", ""},
    {"ExportNormalizedAtNyquist", {"export", "0 0.5 22050 1", "--format", "csv", "--normalize", "dc"}, 0,
     "b0,b1,b2,a0,a1,a2\n0\\.0625,0\\.125,0\\.0625,1,-1,0\\.25\n", ""},
    {"ExportCDouble", {"export", "0 0.5 22050 1", "--format", "c", "--double"}, 0,
     "/\\* Polezo line \"0 0\\.5 22050 1\" at 44100 Hz, gain 1:\n(.*\n){2}"
     "static const double b\\[3\\] = \\{1\\.0, 2\\.0, 1\\.0\\};\n"
     "static const double a\\[3\\] = \\{1\\.0, -1\\.0, 0\\.25\\};\n",
     ""},
    {"ExportUnknownFormat", {"export", "1 1", "--format", "xml"}, 2, "",
     "polezo-design: --format: \"xml\" is not a format; the formats are " + kFormats + "\n"
     "usage: polezo-design export .*\n"},
    {"ExportWithoutFormat", {"export", "1 1"}, 2, "",
     "polezo-design: --format is needed\nusage: polezo-design export \\[LINE\\] --format FMT .*\n"},
    {"ExportDoubleCmsis", {"export", "1 1", "--format", "cmsis", "--double"}, 2, "",
     "polezo-design: --double: only the c format has a double form\n.*\n"},
    {"ResponseAtAboveNyquist", {"response", "1 1", "--at", "100,30000"}, 2, "",
     "polezo-design: --at: 30000 Hz must be from 0 to 22050 Hz\nusage: .*\n"},
    {"ResponseAtNotANumber", {"response", "1 1", "--at", "100,"}, 2, "", "polezo-design: --at: \"\" is not a number\n.*\n"},
    {"ResponseAtWithPoints", {"response", "1 1", "--at", "100", "--points", "3"}, 2, "",
     "polezo-design: --at: not with --points, .*\n.*\n"},
    {"ExportNormalizeUnknown", {"export", "1 1", "--format", "sos", "--normalize", "rms"}, 2, "",
     "polezo-design: --normalize: \"rms\" must be peak, dc or nyquist\n.*\n"},
    {"ExportNormalizeAtAZero", {"export", "700 0.9 0 1", "--format", "sos", "--normalize", "dc"}, 1, "",
     "polezo-design: \"700 0\\.899999976 0 1\" is 0 or infinite at 0 Hz: no gain puts it at 0 dB\n"},
    // Poles outside the circle: no peak, no gain at 0 Hz or 22050 Hz.
    {"ExportNormalizeUnstable", {"export", "1000 1.01 0 0", "--format", "json", "--normalize", "peak"}, 1, "",
     "polezo-design: no gain to normalise to: the poles lie outside the unit circle.*\n"},
    {"ExportNormalizeOnTheCircle", {"export", "1000 1 0 0", "--format", "sos", "--normalize", "dc"}, 1, "",
     "polezo-design: no gain to normalise to: the poles lie on the unit circle.*\n"},
    {"DesignExportCmsis", {"lowpass", "1000", "--export", "cmsis"}, 0,
     "\\{0\\.00460[0-9]*f, 0\\.00920[0-9]*f, 0\\.00460[0-9]*f, 1\\.7990[0-9]*f, -0\\.8175[0-9]*f\\} /\\* 44100 Hz \\*/\n", ""},
    {"DesignExportJson", {"notch", "60", "--q", "30", "--export", "json"}, 0,
     "\\{\"line\": \"59\\.99[0-9]* 0\\.9998[0-9]* 60 1\", \"fs\": 44100, \"b\": \\[.*\\], \"a\": \\[1, .*\\], "
     "\"gain\": 0\\.99[0-9]*\\}\n",
     ""},
    {"DesignExportUnknown", {"notch", "60", "--export", "wav"}, 2, "",
     "polezo-design: --export: \"wav\" is not a format; the formats are " + kFormats + "\n"
     "usage: polezo-design notch .*\n"},
    {"DesignDoubleWithoutExport", {"notch", "60", "--double"}, 2, "", "polezo-design: --double: only with --export c\n.*\n"},
    // Step and impulse of a line worked by hand: a1 = 1, a2 = -0.25.
    // The target's arithmetic: the integers CMSIS takes, what they do, and
    // the misuses and the refusal.
    {"InfoInQ15", {"info", "--arith", "q15", "60 0.999 60 1"}, 0,
     "(.*\n)*target       q15: arm_biquad_cascade_df1_q15, .*rounding floor\n"
     "postShift    1, the smallest that holds every coefficient; each is an integer over 2\\^14\n"
     "pCoeffs      \\{16384, 0, -32767, 16384, 32734, -16351\\}\n"
     "pole         .* 54\\.40[0-9]* Hz  moved -5\\.58[0-9]* Hz, .*\n(.*\n)*"
     "headroom     DF1 output .*\n             DF2 state peak \\+96\\.[0-9] dB, .*\n(.*\n)*"
     "limit cycle  stuck at -[0-9]+ LSB .*\n(.*\n)*noise floor  .* dBFS from the noise gains, .* dBFS measured .*\n", ""},
    {"InfoInF32", {"info", "--arith", "f32", "1000 0.99 3000 1"}, 0,
     "(.*\n)*noise floor  -1[0-9][0-9]\\.[0-9] dBFS from each rounding's relative error, -1[0-9][0-9]\\.[0-9] dBFS "
     "measured, for 131072 samples of white noise peaking at -[0-9]+\\.[0-9] dBFS\n", ""},
    {"InfoInQ31Nearest", {"info", "--arith", "q31", "--rounding", "nearest", "1000 0.9 3000 1"}, 0,
     "(.*\n)*pCoeffs      \\{1073741824, .*\n(.*\n)*", ""},
    {"ArithUnknown", {"info", "--arith", "q7", "60 0.999 60 1"}, 2, "",
     "polezo-design: --arith: \"q7\" is not an arithmetic; the arithmetics are f64, f32, f32-df2t, q31, q31x64 or "
     "q15\nusage: .*\n"},
    {"RoundingOfAFloat", {"info", "--arith", "f32", "--rounding", "floor", "60 0.999 60 1"}, 2, "",
     "polezo-design: --rounding: f32 rounds every operation to nearest; .*\nusage: .*\n"},
    {"RoundingAlone", {"response", "--rounding", "floor", "60 0.999 60 1"}, 2, "",
     "polezo-design: --rounding goes with --arith\nusage: .*\n"},
    {"TargetColumnAlone", {"response", "--columns", "hz,target_db", "60 0.999 60 1"}, 2, "",
     "polezo-design: --columns: target_db needs --arith\nusage: .*\n"},
    {"CoefficientNoShiftHolds", {"info", "--arith", "q15", "1000 0.9 1000 200"}, 1,
     "(.*\n)*target       cannot hold the line: b2 of stage 1 is 40000: q15 cannot hold it even with "
     "postShift 14\n", ""},
    {"ExportCmsisQ15", {"export", "--format", "cmsis-q15", "1000 0.98 6000 1"}, 0,
     "(.*\n)*#define POLEZO_Q15_POST_SHIFT 1\n(.*\n)*const int16_t polezo_q15_coeffs\\[6 \\* POLEZO_Q15_NUM_STAGES\\] = "
     "\\{16384, 0, [-0-9]+, 16384, [-0-9]+, [-0-9]+\\};\n", ""},
    {"Step", {"step", "0 0.5 0 0", "--samples", "3"}, 0, "n,y\n0,1\n1,2\n2,2\\.75\n", ""},
    {"Impulse", {"impulse", "0 0.5 0 0", "--samples", "3"}, 0, "n,y\n0,1\n1,1\n2,0\\.75\n", ""},
    // Poles at 0 Hz, radius 2: past a float at n = 122, and no number after.
    {"ImpulseStopsWhereItOverflows", {"impulse", "0 2", "--samples", "200"}, 1, "n,y\n(.*\n)*121,[0-9.e+]+\n",
     "polezo-design: the output passes the float range at n = 122: the poles lie outside the unit circle\n"},
    {"StepNoSamples", {"step", "1 1", "--samples", "0"}, 2, "",
     "polezo-design: --samples: \"0\" must be a whole number from 1 to 1000000\n.*\n"},
    // At a rate: the design's frequencies in Hz at it, the line's at the
    // viewer's 44100 Hz; 50 Hz at 48000 Hz is 45.9375 Hz on the line.
    {"NotchAtARate", {"notch", "50", "--q", "30", "--fs", "48000"}, 0, "45\\.93[0-9]* 0\\.9998[0-9]* 45\\.9375 1\n",
     "(polezo-design: the line differs from the design by .*\n)?"},
    {"NotchAtTheViewersRate", {"notch", "50", "--q", "30", "--fs=44100"}, 0, "49\\.99[0-9]* 0\\.9998[0-9]* 50 1\n", ""},
    {"ReportAtARate", {"lowpass", "1000", "--fs", "96000", "-v"}, 0, "325\\.05[0-9]* 0\\.9547[0-9]* 22050 1\n",
     "lowpass at 1000 Hz, Q 0\\.707107\n  rate   96000 Hz: the line writes f Hz as the viewer's f \\* 44100 / 96000\n"
     "(.*\n){4}  analog within 25\\.99 dB .* up to 43200 Hz.*\n  poles  707\\.6[0-9]* Hz.*\n  zeros  48000 Hz.*\n"},
    {"BoundAtTheRate", {"lowpass", "24000", "--fs", "48000"}, 1, "",
     "polezo-design: f0 must lie between 0 and 24000 Hz, both excluded; 24000 Hz does not\\.\n"},
    {"InfoAtARate", {"info", "700 0.99 4500 0.9", "--fs", "48000"}, 0,
     "line +700 0\\.99000001 4500 0\\.899999976\nrate +48000 Hz\n(.*\n)*peak +\\+45\\.16 dB at 757\\.6[0-9]* Hz\n"
     "at 0 Hz .*\nat 24000 Hz .*\nbandwidth +155\\.1[0-9]* Hz.*\n",
     ""},
    {"ResponseAtARate", {"response", "0 0 -1 -1", "--linear", "--points", "3", "--fs", "8000", "--columns",
                         "hz,db,group_delay_samples,group_delay_ms"}, 0,
     "hz,db,group_delay_samples,group_delay_ms\n0,-inf,undefined,undefined\n2000,6\\.0205999[0-9]*,1,0\\.125\n"
     "4000,-inf,undefined,undefined\n",
     ""},
    {"ExportAtARate", {"export", "0 0.5 22050 1", "--format", "json", "--fs", "96000"}, 0,
     "\\{\"line\": \"0 0\\.5 22050 1\", \"fs\": 96000, .*\\}\n", ""},
    {"ExportNormalizedAtTheRatesNyquist", {"export", "700 0.9 22050 1", "--format", "sos", "--normalize", "nyquist",
                                           "--fs", "8000"}, 1, "",
     "polezo-design: \"700 0\\.899999976 22050 1\" is 0 or infinite at 4000 Hz: no gain puts it at 0 dB\n"},
    // Matched: the poles by impulse invariance, 707.1 Hz for the 1 kHz
    // Butterworth low-pass, and a double zero inside the circle at fs / 2.
    {"LowpassMatched", {"lowpass", "1000", "--matched"}, 0, "707\\.10[0-9]* 0\\.90416[0-9]* 22050 0\\.1011[0-9]*\n", ""},
    {"MatchedNotch", {"notch", "60", "--matched"}, 2, "",
     "polezo-design: --matched: notch has no matched form; it is for lowpass, highpass, bandpass, peak, lowshelf and "
     "highshelf\nusage: polezo-design notch .*\n"},
    // A rate that is not one: status 2, with the range.
    {"FsZero", {"lowpass", "1000", "--fs", "0"}, 2, "",
     "polezo-design: --fs: \"0\" must be a sample rate from 1 to 384000 Hz\nusage: polezo-design lowpass .*\n"},
    {"FsNegative", {"info", "1 1", "--fs", "-48000"}, 2, "", "polezo-design: --fs: \"-48000\" must be a sample rate from 1 to 384000 Hz\n.*\n"},
    {"FsNotFinite", {"response", "1 1", "--fs", "inf"}, 2, "", "polezo-design: --fs: \"inf\" must be .*\n.*\n"},
    {"FsNaN", {"export", "1 1", "--format", "c", "--fs", "nan"}, 2, "", "polezo-design: --fs: \"nan\" must be .*\n.*\n"},
    {"FsAboveTheRange", {"notch", "60", "--fs", "384001"}, 2, "", "polezo-design: --fs: \"384001\" must be .*384000 Hz\n.*\n"},
    {"FsNotANumber", {"notch", "60", "--fs", "48k"}, 2, "", "polezo-design: --fs: \"48k\" must be .*\n.*\n"},
    {"FsWithoutValue", {"notch", "60", "--fs"}, 2, "", "polezo-design: --fs: needs a value\n.*\n"},
    {"SweepNegativeSeconds", {"sweep", "100 0.5 0 0", "8000 0.9 0 0", "--seconds", "-1"}, 2, "",
     "polezo-design: --seconds: \"-1\" must be from 0 to 86400\n.*\n"},
};

class CommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, PrintsWhatItShouldAndExitsWithItsStatus)
{
    const CommandCase &c = GetParam();
    Output r = runDesign(c.args);
    EXPECT_EQ(c.status, r.status) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << "stdout:\n" << r.out;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << "stderr:\n" << r.err;
    // Whatever the input, no NaN, and an infinity only as the -inf dB of a
    // zero on the unit circle; a misuse may show the argument as given.
    std::regex unnamed("\\b(nan|inf)\\b(?! dB|,)", std::regex::icase);
    EXPECT_FALSE(std::regex_search(r.out, unnamed)) << r.out;
    if (c.status != 2) {
        EXPECT_FALSE(std::regex_search(r.err, unnamed)) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(DesignCommand, CommandTest, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase> &info) { return info.param.name; });

// The usage lists every subcommand, the designs by their names from the
// design table, each once; every name in it is one the command takes; and
// it is what a misuse shows.
TEST(DesignCommandUsage, NamesEverySubcommand)
{
    Output r = runDesign({"--help"});
    std::vector<std::string> got = lines(r.out);
    ASSERT_GT(got.size(), 1u) << r.out;
    EXPECT_EQ("       polezo-design -h | --help | --version", got.back());
    std::vector<std::string> names;
    std::regex line("(usage:|      ) polezo-design ([a-z0-9-]+) .*");
    for (size_t i = 0; i + 1 < got.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(got[i], m, line)) << got[i];
        EXPECT_EQ(i == 0 ? "usage:" : "      ", m[1].str()) << got[i];
        EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), m[2].str())) << got[i];
        names.push_back(m[2].str());
    }
    for (int t = 0; t < DESIGN_TYPE_COUNT; t++)
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), designTypeName((DesignType)t)))
            << designTypeName((DesignType)t);
    for (const std::string &name : names) {
        Output one = runDesign({name});
        EXPECT_EQ(std::string::npos, one.err.find("no such design or command")) << name;
    }
    EXPECT_EQ(r.out, runDesign({}).err);
    EXPECT_EQ("polezo-design: frob: no such design or command\n" + r.out, runDesign({"frob"}).err);
}

// Each line shows what its command takes: a design only the inputs its type
// has, a needed option without brackets, alternatives inside one pair.
TEST(DesignCommandUsage, EachLineShowsWhatItsCommandTakes)
{
    std::vector<std::string> got = lines(runDesign({"--help"}).out);
    const char *want[] = {
        "       polezo-design notch F0 [--q Q | --bw HZ] [-v] [--export FMT] [--double] [--fs HZ]",
        "       polezo-design peak F0 [--q Q | --bw HZ] [--gain DB] [-v] [--export FMT] [--double] [--fs HZ] [--matched]",
        "       polezo-design lowshelf F0 [--gain DB] [--slope S] [-v] [--export FMT] [--double] [--fs HZ] [--matched]",
        "       polezo-design dcblock F0 [-v] [--export FMT] [--double] [--fs HZ]",
        "       polezo-design info [LINE] [--arith f64|f32|f32-df2t|q31|q31x64|q15] [--rounding floor|nearest] [--fs HZ]",
        "       polezo-design response [LINE] [--points N | --at HZ[,HZ...]] [--linear] [--columns LIST] [--sections] [--arith f64|f32|f32-df2t|q31|q31x64|q15] [--rounding floor|nearest] [--fs HZ]",
        "       polezo-design sweep FROM TO --seconds S [--rate HZ] [--no-wait]",
        "       polezo-design filter [LINE] IN OUT [--rate HZ] [--lines FILE] [--level DB | --raw] [--arith f64|f32|f32-df2t|q31|q31x64|q15] [--rounding floor|nearest] [--design DESIGN] [--cascade FILE]",
        "       polezo-design export [LINE] --format FMT [--double] [--normalize peak|dc|nyquist] [--fs HZ]",
        "       polezo-design step [LINE] [--samples N]",
        "       polezo-design impulse [LINE] [--samples N]",
    };
    for (const char *line : want)
        EXPECT_NE(got.end(), std::find(got.begin(), got.end(), line)) << line;
    // A misuse shows the usage of the command misused, by the name it was given.
    Output r = runDesign({"highshelf", "--q", "2", "300"});
    EXPECT_EQ("polezo-design: --q: highshelf takes no width\n"
              "usage: polezo-design highshelf F0 [--gain DB] [--slope S] [-v] [--export FMT] [--double] [--fs HZ] [--matched]\n",
              r.err);
}

// polezo-design lowpass 1000 | polezo-design info
TEST(DesignCommandPipes, ADesignReadsBackThroughInfo)
{
    Output design = runDesign({"lowpass", "1000"});
    ASSERT_EQ(0, design.status);
    Output info = runDesign({"info"}, design.out);
    EXPECT_EQ(0, info.status) << info.err;
    std::vector<std::string> report = lines(info.out);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ("line         " + design.out.substr(0, design.out.size() - 1), report[0]);
    EXPECT_NE(std::string::npos, info.out.find("at 22050 Hz  -inf dB\n")) << info.out;
}

// Standard input read as Polezo reads it: a report for each parameter line,
// "/" lines passed by, nothing after "Exit", fields not given kept.
// A Butterworth low-pass is flat at 0 Hz: its peak is there, not where its
// float coefficients ripple a hair above it (0.763287 Hz).
TEST(DesignCommandPipes, AFlatLowpassPeaksAtZeroHertz)
{
    std::string line = runDesign({"lowpass", "400"}).out;
    Output info = runDesign({"info"}, line);
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("peak         +62.15 dB at 0 Hz\n")) << info.out;
}

TEST(DesignCommandPipes, InfoReadsStandardInputAsPolezoDoes)
{
    std::string input = "500 0.9 3000 0.5\n/ a remark\n800\nExit\n9 9 9 9\n";
    Output r = runDesign({"info"}, input);
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> got;
    for (const std::string &l : lines(r.out))
        if (l.compare(0, 5, "line ") == 0)
            got.push_back(l);
    std::vector<std::string> want = {"line         500 0.899999976 3000 0.5", "line         800 0.899999976 3000 0.5"};
    EXPECT_EQ(want, got) << r.out;
}

TEST(DesignCommandPipes, ResponseOfWhatStandardInputLeaves)
{
    std::string input = "500 0.9\n3000\n";
    Output piped = runDesign({"response", "--points", "7"}, input);
    Output given = runDesign({"response", "3000 0.9 0 0", "--points", "7"});
    EXPECT_EQ(0, piped.status) << piped.err;
    EXPECT_EQ(given.out, piped.out);
}

// Each parameter line of standard input exported as Polezo would hold it,
// the CSV header once.
TEST(DesignCommandPipes, ExportWritesEachLineOfStandardInput)
{
    std::string input = "0 0.5 22050 1\n/ a remark\n0 0.5 0 1\nExit\n9 9 9 9\n";
    Output r = runDesign({"export", "--format", "csv"}, input);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("b0,b1,b2,a0,a1,a2\n1,2,1,1,-1,0.25\n1,-2,1,1,-1,0.25\n", r.out);
    Output c = runDesign({"export", "--format", "c"}, input);
    std::vector<std::string> got = lines(c.out);
    ASSERT_EQ(11u, got.size()) << c.out;
    EXPECT_EQ("", got[5]);
    EXPECT_EQ("static const float b2[3] = {1.0f, -2.0f, 1.0f};", got[9]);
}

// Several lines are several filters, and each format's output of them is
// one valid file of its kind: C that compiles with each filter under names
// of its own, holding each line's own numbers; JSON one document; CMSIS
// arrays and Faust definitions apart. A line alone is written as ever.
TEST(DesignCommandPipes, SeveralLinesAreOneValidFileInEveryFormat)
{
    const std::vector<std::string> three = {"0 0.5 22050 1", "1000 0.9 0 0", "3000 0.5 6000 1"};
    std::string input;
    for (const std::string &l : three)
        input += l + "\n";
    for (const char *format : {"c", "json", "cmsis", "faust", "cmsis-q15", "cmsis-q31"}) {
        Output alone = runDesign({"export", three[0], "--format", format});
        Output piped = runDesign({"export", "--format", format}, three[0] + "\n");
        EXPECT_EQ(0, piped.status) << piped.err;
        EXPECT_EQ(alone.out, piped.out) << format;
    }
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    for (int useDouble : {0, 1}) {
        std::vector<std::string> args = {"export", "--format", "c"};
        if (useDouble)
            args.push_back("--double");
        Output c = runDesign(args, input);
        ASSERT_EQ(0, c.status) << c.err;
        std::string program = c.out + "#include <stdio.h>\n"
                                      "int main(void)\n{\n";
        for (int k = 1; k <= 3; k++)
            for (char v : {'b', 'a'})
                program += "    printf(\"%.17g %.17g %.17g\\n\", (double)" + std::string(1, v) + std::to_string(k) +
                           "[0], (double)" + std::string(1, v) + std::to_string(k) + "[1], (double)" +
                           std::string(1, v) + std::to_string(k) + "[2]);\n";
        program += "    return 0;\n}\n";
        std::ofstream(dir.file("three.src")) << program;
        for (const char *language : {"c", "c++"}) {
            std::string exe = dir.file(std::string("three-") + language);
            std::string cmd = std::string(POLEZO_TEST_COMPILER) + " -x " + language +
                              " -Wall -Wextra -pedantic -Werror -o " + exe + " " + dir.file("three.src") + " 2>&1";
            Output built = runToEnd({"/bin/sh", "-c", cmd});
            ASSERT_EQ(0, built.status) << built.out << "\n" << program;
            Output ran = runToEnd({exe});
            ASSERT_EQ(0, ran.status);
            std::vector<std::string> rows = lines(ran.out);
            ASSERT_EQ(6u, rows.size()) << ran.out;
            // Each filter's numbers are those of its line exported alone.
            for (int k = 0; k < 3; k++) {
                std::vector<std::string> sosArgs = {"export", three[k], "--format", "sos"};
                std::vector<double> sos = numbers(lines(runDesign(sosArgs).out).at(0));
                ASSERT_EQ(6u, sos.size());
                std::vector<double> b = numbers(rows[2 * k]), a = numbers(rows[2 * k + 1]);
                for (int i = 0; i < 3; i++) {
                    EXPECT_EQ(useDouble ? sos[i] : (double)(float)sos[i], b[i]) << language << " " << k;
                    EXPECT_EQ(useDouble ? sos[3 + i] : (double)(float)sos[3 + i], a[i]) << language << " " << k;
                }
            }
        }
    }
    Output json = runDesign({"export", "--format", "json"}, input);
    ASSERT_EQ(0, json.status) << json.err;
    std::ofstream(dir.file("three.json")) << json.out;
    Output parsed = runToEnd({"/bin/sh", "-c",
                              std::string(POLEZO_TEST_PYTHON) + " -m json.tool " + dir.file("three.json") + " 2>&1"});
    EXPECT_EQ(0, parsed.status) << parsed.out << json.out;
    Output counted = runToEnd(
        {POLEZO_TEST_PYTHON, "-c",
         "import json,sys; j=json.load(open(sys.argv[1])); print(len(j), j[2]['line'], j[0]['b'])",
         dir.file("three.json")});
    EXPECT_EQ("3 3000 0.5 6000 1 [1, 2, 1]\n", counted.out) << counted.err;
    // CMSIS's arrays and the fixed-point exports' names stand together in C.
    for (const char *format : {"cmsis", "cmsis-q15", "cmsis-q31"}) {
        Output o = runDesign({"export", "--format", format}, input);
        ASSERT_EQ(0, o.status) << o.err;
        std::ofstream(dir.file("cmsis.c")) << "typedef float float32_t;\n" << o.out << "int main(void)\n{\n    return 0;\n}\n";
        std::string cmd = std::string(POLEZO_TEST_COMPILER) + " -x c -std=c99 -Wall -Wextra -pedantic -Werror -c -o " +
                          dir.file("cmsis.o") + " " + dir.file("cmsis.c") + " 2>&1";
        Output built = runToEnd({"/bin/sh", "-c", cmd});
        EXPECT_EQ(0, built.status) << format << "\n" << built.out << o.out;
    }
    std::vector<std::string> faust = lines(runDesign({"export", "--format", "faust"}, input).out);
    ASSERT_EQ(3u, faust.size());
    for (int k = 0; k < 3; k++)
        EXPECT_TRUE(std::regex_match(faust[k], std::regex("filter" + std::to_string(k + 1) +
                                                          " = fi\\.tf2\\(([^,()]+, ){4}[^,()]+\\); // 44100 Hz")))
            << faust[k];
}

// 1024 samples by default; the step response the running sum of the impulse
// response, to the floats' rounding.
TEST(DesignCommandTime, StepIsTheRunningSumOfTheImpulse)
{
    const char *line = "700 0.99 4500 0.9";
    Output step = runDesign({"step", line});
    Output impulse = runDesign({"impulse", line});
    ASSERT_EQ(0, step.status) << step.err;
    ASSERT_EQ(0, impulse.status) << impulse.err;
    std::vector<std::string> s = lines(step.out), h = lines(impulse.out);
    ASSERT_EQ(1025u, s.size());
    ASSERT_EQ(1025u, h.size());
    EXPECT_EQ("n,y", s[0]);
    EXPECT_EQ("n,y", h[0]);
    double sum = 0;
    for (size_t i = 1; i < s.size(); i++) {
        std::vector<double> sv = numbers(s[i], ','), hv = numbers(h[i], ',');
        ASSERT_EQ(2u, sv.size());
        ASSERT_EQ((double)(i - 1), sv[0]);
        sum += hv[1];
        EXPECT_NEAR(sum, sv[1], 1e-4 * fmax(1, fabs(sum))) << s[i];
    }
}

// 512 rows by default, from 20 Hz to 22050 Hz in equal ratios.
TEST(DesignCommandResponse, DefaultRowsAreLogSpaced)
{
    Output r = runDesign({"response", "1000 0.99 5000 1"});
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> rows = lines(r.out);
    ASSERT_EQ(513u, rows.size());
    EXPECT_EQ("hz,db,phase_deg,group_delay_samples", rows[0]);
    std::vector<double> hz;
    for (size_t i = 1; i < rows.size(); i++) {
        std::vector<double> v = numbers(rows[i], ',');
        ASSERT_EQ(4u, v.size()) << rows[i];
        hz.push_back(v[0]);
    }
    EXPECT_EQ(20, hz.front());
    EXPECT_EQ(22050, hz.back());
    double ratio = pow(22050 / 20.0, 1 / 511.0);
    for (size_t i = 1; i < hz.size(); i++)
        EXPECT_NEAR(ratio, hz[i] / hz[i - 1], 1e-7) << i;
}

// --at: a row for each frequency given, in the order given, in the columns
// asked for; the same figures as the grid's rows at the same frequencies,
// and at 0 Hz and 22050 Hz the gain of the coefficients summed by hand.
TEST(DesignCommandResponse, AtGivenFrequencies)
{
    Output r = runDesign({"response", "1000 0.99 5000 0.5", "--at", "22050,20,0,1000"});
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> rows = lines(r.out);
    ASSERT_EQ(5u, rows.size()) << r.out;
    EXPECT_EQ("hz,db,phase_deg,group_delay_samples", rows[0]);
    Output grid = runDesign({"response", "1000 0.99 5000 0.5", "--points", "2"});
    std::vector<std::string> gridRows = lines(grid.out);
    ASSERT_EQ(3u, gridRows.size()) << grid.out;
    EXPECT_EQ(gridRows[2], rows[1]);
    EXPECT_EQ(gridRows[1], rows[2]);
    // The viewer's coefficients: a1 = 2 r cos w, a2 = -r^2, b1 = -2 rz cos wz,
    // b2 = rz^2, each rounded to float, its angle from its own two-pi.
    const long double twoPi = 6.283185309564L;
    long double a1 = (float)(2 * 0.99f * cos(1000.0f / 44100.0 * twoPi)), a2 = (float)(-0.99f * (double)0.99f);
    long double b1 = (float)(-2 * 0.5f * cos(5000.0f / 44100.0 * twoPi)), b2 = (float)(0.5f * (double)0.5f);
    long double dc = 20 * log10l(fabsl((1 + b1 + b2) / (1 - a1 - a2)));
    long double top = 20 * log10l(fabsl((1 - b1 + b2) / (1 + a1 - a2)));
    std::vector<double> atTop = numbers(rows[1], ','), atDc = numbers(rows[3], ',');
    EXPECT_EQ(22050, atTop[0]);
    EXPECT_NEAR((double)top, atTop[1], 1e-7);
    EXPECT_EQ(0, atDc[0]);
    EXPECT_NEAR((double)dc, atDc[1], 1e-7);
    EXPECT_EQ(1000, numbers(rows[4], ',')[0]);
    Output cols = runDesign({"response", "1000 0.99 5000 0.5", "--at=0", "--columns", "db,hz"});
    EXPECT_EQ("db,hz\n" + rows[3].substr(2, rows[3].find(',', 2) - 2) + ",0\n", cols.out);
}

// Lines from FROM to TO, frequencies in equal ratios, radii in equal steps,
// ending exactly on TO: 0.25 s at 40 lines a second is 11 lines.
TEST(DesignCommandSweep, MovesGeometricallyAndEndsOnTo)
{
    Output r = runDesign({"sweep", "100 0.5 300 0.9", "6400 0.9 300 0.1", "--seconds", "0.25", "--rate", "40"});
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(11u, got.size()) << r.out;
    EXPECT_EQ("100 0.5 300 0.899999976", got.front());
    EXPECT_EQ("6400 0.899999976 300 0.100000001", got.back());
    for (size_t i = 0; i < got.size(); i++) {
        std::vector<double> v = numbers(got[i]);
        ASSERT_EQ(4u, v.size());
        double t = i / 10.0;
        EXPECT_NEAR(100 * pow(64, t), v[0], 1e-4 * v[0]) << got[i];
        EXPECT_NEAR(0.5 + 0.4 * t, v[1], 1e-6) << got[i];
        EXPECT_EQ(300, v[2]);
        EXPECT_NEAR(0.9 - 0.8 * t, v[3], 1e-6) << got[i];
    }
}

// Paced, not printed at once: when the first of a 3-second sweep's 31 lines
// has arrived, most of the rest have not. The sweep is stopped there.
TEST(DesignCommandSweep, IsPacedByTheClock)
{
    Child c;
    std::string error, none;
    ASSERT_TRUE(c.start({POLEZO_DESIGN_PATH, "sweep", "100 0.9 0 0", "200 0.9 0 0", "--seconds", "3", "--rate", "10"},
                        {}, &error, &none))
        << error;
    ASSERT_TRUE(c.waitForStdout(1, Deadline(kExitMs)));
    c.pump(50);
    EXPECT_LT(lines(c.out()).size(), 20u) << c.out();
    EXPECT_TRUE(c.running());
    c.kill();
}

// A rate too low for a line between the ends still lasts the seconds
// given: FROM at once, and TO only after them, not at once.
TEST(DesignCommandSweep, LastsItsSecondsAtALowRate)
{
    Child c;
    std::string error, none;
    ASSERT_TRUE(c.start({POLEZO_DESIGN_PATH, "sweep", "100 0.9 0 0", "200 0.9 0 0", "--seconds", "1", "--rate", "0.1"},
                        {}, &error, &none))
        << error;
    ASSERT_TRUE(c.waitForStdout(1, Deadline(kExitMs)));
    c.pump(50);
    EXPECT_EQ(std::vector<std::string>{"100 0.899999976 0 0"}, lines(c.out()));
    EXPECT_TRUE(c.running()) << "ended before its second";
    int status = -1;
    ASSERT_TRUE(c.waitExit(Deadline(kExitMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> want = {"100 0.899999976 0 0", "200 0.899999976 0 0"};
    EXPECT_EQ(want, lines(c.out()));
}

}  // namespace

namespace {

// A cascade on standard input in the target's arithmetic: each stage's
// integers at the one postShift of the cascade, the gain shared out, then
// the whole; its quantized response beside the ideal.
TEST(DesignCommandTarget, ACascadeInQ15)
{
    Output design = runDesign({"butter", "4", "1000"});
    ASSERT_EQ(0, design.status) << design.err;
    Output info = runDesign({"info", "--arith", "q15"}, design.out);
    ASSERT_EQ(0, info.status) << info.err;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("\ntarget       q15: arm_biquad_cascade_df1_q15, .*\n"
                                                       "postShift    1, .*\nstage 1\npCoeffs      \\{[0-9]+, 0, .*\n"
                                                       "(.*\n)*stage 2\npCoeffs      .*\n(.*\n)*the cascade\n"
                                                       "at 0 Hz      .*\n(.*\n)*noise floor  .*dBFS measured.*\n")))
        << info.out;
    Output response = runDesign({"response", "--arith", "q31", "--points", "3"}, design.out);
    ASSERT_EQ(0, response.status) << response.err;
    std::vector<std::string> rows = lines(response.out);
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("hz,db,phase_deg,group_delay_samples,target_db,target_phase_deg", rows[0]);
    // At 20 Hz the Q31 response is the ideal's to a small fraction of a dB.
    std::vector<double> first = numbers(rows[1], ',');
    EXPECT_NEAR(first[1], first[4], 0.01) << rows[1];
}

}  // namespace
