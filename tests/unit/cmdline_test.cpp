// The command line: only a tail of exactly "dw" selects capture mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"

// Builds a C-style argv from the strings and returns what commandTail wrote into a 64-byte buffer,
// so each case sees the tail the way the program receives it.
static std::string tailOf(std::vector<std::string> args) {
    std::vector<char*> argv;
    // args is taken by value, so these writable pointers into its strings stay valid until
    // commandTail returns.
    for (std::string& a : args) argv.push_back(&a[0]);
    char tail[64];
    commandTail((int)argv.size(), argv.data(), tail, sizeof tail);
    return tail;
}

TEST(CommandLine, OnlyExactlyDwSelectsCapture) {
    struct Case {
        std::vector<std::string> argv;
        const char* tail;
        int capture;
    } cases[] = {
        {{"veld", "dw"}, "dw", 1},
        {{"/opt/my games/veld", "dw"}, "dw", 1},  // a program path with blanks is not the tail
        {{"veld"}, "", 0},
        {{"veld", "DW"}, "DW", 0},
        {{"veld", "Dw"}, "Dw", 0},
        {{"veld", "dw "}, "dw ", 0},
        {{"veld", "dw", ""}, "dw ", 0},
        {{"veld", "dw", "x"}, "dw x", 0},
        {{"veld", "dwx"}, "dwx", 0},
        {{"veld", "d"}, "d", 0},
        {{"veld", "d", "w"}, "d w", 0},
        {{"veld", " dw"}, " dw", 0},
    };
    for (const Case& c : cases) {
        std::string tail = tailOf(c.argv);
        EXPECT_EQ(tail, c.tail) << c.argv.back();
        // The check runs on the joined tail, so "dw" followed by an empty argument becomes "dw "
        // and is rejected, like a trailing blank.
        EXPECT_EQ(isCaptureTail(tail.c_str()), c.capture) << "tail \"" << tail << "\"";
    }
}

TEST(CommandLine, LongTailIsCutAndTerminated) {
    // The buffer holds 63 characters plus the terminator, so 200 'a's fill it entirely and the
    // later "dw" never reaches the tail.
    std::string tail = tailOf({"veld", std::string(200, 'a'), "dw"});
    EXPECT_EQ(tail, std::string(63, 'a'));
}

TEST(CommandLine, UsageNamesEverythingTheReadmeDoes) {
    // The text is copied into a std::string so find can report npos for each missing word.
    std::string usage = usageText;
    for (const char* word : {"veld dw", "VELD_SETUP", "WIDTHxHEIGHT", "windowed", "antialias", "16:10",
                             "Pause", "Page Up", "Home", "Esc", "Exit status", "VELD_DATA"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}
