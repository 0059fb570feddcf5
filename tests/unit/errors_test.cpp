// The fatal path in a real child process: one stderr line, status 1. With FUCK_VELD set the
// caller goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "core/core.h"
#include "veldtest.h"

static int shutdownCalls = 0;

TEST(FatalError, ChildExitsWithStatusOneAndOneLine) {
    unsetEnv("FUCK_VELD");
    NoDesktop noDesktop;
    EXPECT_EXIT(
        {
            errorShutdownHook = [] {
                fputs("shutdown hook ran\n", stderr);
            };
            fatalError("Error occured while creating a window!");
        },
        ::testing::ExitedWithCode(1), "VELD: Error occured while creating a window!\nshutdown hook ran");
}

// Stderr holding a text exactly, which the simple regular expressions of Windows' GoogleTest
// cannot say for control characters.
class Holds : public testing::MatcherInterface<const std::string&> {
public:
    explicit Holds(std::string text) : text(std::move(text)) {}
    bool MatchAndExplain(const std::string& err, testing::MatchResultListener*) const override {
        std::string lf;  // line ends as LF alone, also where the system writes CR LF
        for (size_t i = 0; i < err.size(); i++)
            if (!(err[i] == '\r' && i + 1 < err.size() && err[i + 1] == '\n')) lf += err[i];
        return lf.find(text) != std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds the expected text"; }

private:
    std::string text;
};

TEST(FatalError, EveryMessageStartsALineOfItsOwnAfterTheStatusLine) {
    unsetEnv("FUCK_VELD");
    NoDesktop noDesktop;
    EXPECT_EXIT(
        {
            showStatusLine("capture: frame 1 ");
            showStatusLine("capture: frame 2 ");
            warning("first");
            warning("second");  // no empty line between messages
            showStatusLine("capture: frame 3 ");
            fatalError("Could not write vop00003.bmp: File too large");
        },
        ::testing::ExitedWithCode(1),
        testing::Matcher<const std::string&>(
            new Holds("\rcapture: frame 1 \rcapture: frame 2 \nVELD: first\nVELD: second\n"
                      "\rcapture: frame 3 \nVELD: Could not write vop00003.bmp: File too large\n")));
}

// Stderr holding "VELD: error opening file: x{7900,7979}\n", checked without a regular expression:
// GoogleTest on Windows has only a simple one, without counted repeats.
class CutLine : public testing::MatcherInterface<const std::string&> {
public:
    bool MatchAndExplain(const std::string& err, testing::MatchResultListener*) const override {
        const std::string start = "VELD: error opening file: ";
        for (size_t at = err.find(start); at != std::string::npos; at = err.find(start, at + 1)) {
            size_t xs = at + start.size(), end = err.find_first_not_of('x', xs);
            if (end != std::string::npos && err[end] == '\n' && end - xs >= 7900 && end - xs <= 7979) return true;
        }
        return false;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds \"VELD: error opening file: x{7900,7979}\\n\""; }
};

TEST(FatalError, FormattedTextIsCutSafely) {
    std::string big(20000, 'x');
    EXPECT_EXIT(fatalErrorf("error opening file: %s", big.c_str()), ::testing::ExitedWithCode(1),
                testing::Matcher<const std::string&>(new CutLine));
}

TEST(FatalError, OverrideReturnsToTheCaller) {
    MessageRecorder rec;
    shutdownCalls = 0;
    errorShutdownHook = [] { shutdownCalls++; };
    fatalErrorf("FMOD init fails: %s", "Unknown error");
    warningf("Error restoring display mode: %s", "DISP_CHANGE_FAILED");
    errorShutdownHook = nullptr;
    EXPECT_EQ(shutdownCalls, 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0], "FMOD init fails: Unknown error");
    ASSERT_EQ(rec.warnings.size(), 1u);
    EXPECT_EQ(rec.warnings[0], "Error restoring display mode: DISP_CHANGE_FAILED");
}
