// The random input soak as a command:
//   nekoflip_soak [--events N] [--seed S] [--resources DIR] [--start MS] [--trace 1]
// Prints its figures; exits non-zero, with the seed and the event that broke
// a rule, when a check fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input_soak.h"
#include "picture.h"

// Exit status 2 means a bad command line, 1 a failed check or a run that ended early, and 0 a full
// run in which every check held.
int main(int argc, char** argv) {
    soak::SoakOptions options;
    // Set before the options are read, so that --resources can replace it.
    options.resourceDir = ResourceDir();
    // Options are taken as name and value pairs. The bound i + 1 < argc keeps argv[i + 1] a real
    // argument and leaves an unpaired last name unread.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--events") {
            options.events = std::strtoll(value, nullptr, 10);
        } else if (name == "--seed") {
            options.seed = std::strtoull(value, nullptr, 10);
        } else if (name == "--start") {
            options.startTime = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        } else if (name == "--trace") {
            // Only the exact value 1 turns tracing on; any other value turns it off.
            options.trace = std::string(value) == "1";
        } else if (name == "--resources") {
            options.resourceDir = value;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--events N] [--seed S] [--resources DIR] [--start MS] [--trace 1]\n",
                argv[0]);
            return 2;
        }
    }
    // The program name plus whole pairs makes argc odd. With "--seed 7 --trace" argc is 4: the
    // loop reads the seed, stops at i = 3, and the name without a value is rejected here.
    if (argc % 2 == 0) {
        std::fprintf(
            stderr,
            "usage: %s [--events N] [--seed S] [--resources DIR] [--start MS] [--trace 1]\n",
            argv[0]);
        return 2;
    }

    // A steady clock keeps the wall time right even if the system time is changed during a long
    // run. The span includes building the soak object.
    const auto started = std::chrono::steady_clock::now();
    soak::InputSoak soak(options);
    const soak::SoakFigures figures = soak.Run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The figures are printed before the verdict, so a failing run also shows its seed and how far
    // it got. The casts make the arguments match %lld and %llu, since the fixed-width types differ
    // between platforms.
    std::printf(
        "seed %llu: %lld events, %lld clicks on marks, %lld results, %lld pass notices, "
        "%lld Escape presses, %lld boxes that met the reply timer\n",
        static_cast<unsigned long long>(options.seed), static_cast<long long>(figures.events),
        static_cast<long long>(figures.clicksOnMarks), static_cast<long long>(figures.resultBoxes),
        static_cast<long long>(figures.passBoxes), static_cast<long long>(figures.escapePresses),
        static_cast<long long>(figures.boxesWithReply));
    std::printf(
        "%lld frames checked, %lld system paints, %.1f h of game clock, %lld clock wraps "
        "(%lld under a box with a reply pending), %.1f s of wall time\n",
        static_cast<long long>(figures.frames), static_cast<long long>(figures.paints),
        static_cast<double>(figures.fakeMilliseconds) / 3.6e6,
        static_cast<long long>(figures.clockWraps), static_cast<long long>(figures.wrapsUnderBox),
        seconds);
    if (!figures.failure.empty()) {
        std::fprintf(stderr, "FAILED: %s\n", figures.failure.c_str());
        return 1;
    }
    // A run can stop early without a failure text. This keeps it from passing: 9,500 events out of
    // 10,000 asked for still exit with 1.
    if (figures.events < options.events) {
        std::fprintf(stderr, "FAILED: the run stopped after %lld of %lld events\n",
                     static_cast<long long>(figures.events),
                     static_cast<long long>(options.events));
        return 1;
    }
    std::printf("all checks held\n");
    return 0;
}
