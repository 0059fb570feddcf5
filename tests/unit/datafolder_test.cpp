// The folders looked at for the data, as paths: the executable's folder from the system, and
// the install folder worked out from it on either system's kind of path. Which folder wins is
// tested on the real binary (tests/scripts/data_lookup.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/core.h"
#include "platform/platform.h"
#include "veldtest.h"

TEST(DataFolder, ExecutableDirHoldsThisProgram) {
    char dir[1024];
    ASSERT_EQ(platformExecutableDir(dir, sizeof dir), 1);
    std::string d = dir;
    EXPECT_TRUE(fileExists(d + "/veld_unit_tests") || fileExists(d + "/veld_unit_tests.exe")) << d;
    char tiny[4];
    EXPECT_EQ(platformExecutableDir(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

TEST(DataFolder, FoldersLookedAtInOrder) {
    struct Case {
        const char* named;
        const char* exeDir;
        std::vector<std::string> tried;
    } cases[] = {
        {nullptr, "/usr/games", {"data", "/usr/games/data", "/usr/share/games/veld/data"}},
        {"", "/opt/veld/games/", {"data", "/opt/veld/games//data", "/opt/veld/share/games/veld/data"}},
        {nullptr, "/games", {"data", "/games/data", "/share/games/veld/data"}},
        {nullptr, "C:\\Program Files\\veld", {"data", "C:\\Program Files\\veld/data", "C:\\Program Files/share/games/veld/data"}},
        {nullptr, "", {"data"}},
        {"/srv/show", "/usr/games", {"/srv/show"}},
    };
    TempDir empty;
    std::string here = currentDir();
    ASSERT_TRUE(changeDir(empty.path));  // no data folder here, so every candidate is tried
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeDir);
        DataSearch search;
        EXPECT_EQ(findDataFolder(c.named, c.exeDir, &search), 0);
        EXPECT_STREQ(search.folder, "");
        std::vector<std::string> tried(search.tried, search.tried + search.triedCount);
        EXPECT_EQ(tried, c.tried);
    }
    ASSERT_TRUE(makeDir(empty.file("data")));
    DataSearch search;
    EXPECT_EQ(findDataFolder(nullptr, "/usr/games", &search), 1);
    EXPECT_STREQ(search.folder, "data");
    ASSERT_TRUE(changeDir(here));
}

// The data folder holds the files the program reads and nothing else, since the install, the
// Windows archive and the scripts take it whole; the manual page names each of them.
TEST(DataFolder, HoldsExactlyTheListedFiles) {
    std::set<std::string> listed(std::begin(DATA_FILES), std::end(DATA_FILES));
    EXPECT_EQ(listed.size(), std::size(DATA_FILES)) << "a name listed twice";
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(sourcePath("data"))) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(present, listed);
    std::string manual = readFile(sourcePath("packaging/veld.6.in"));
    for (const std::string& name : listed) EXPECT_NE(manual.find(name), std::string::npos) << name;
}
