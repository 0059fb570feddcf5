// The fuzzers' seeds and every input that once crashed or hung a loader, replayed through the
// real loaders as the fuzz targets call them: each decodes, or fails with its error, and nothing
// else happens (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "texture/texture.h"
#include "veldtest.h"

// Seeds, then kept failures, in a fixed order.
static std::vector<std::string> fuzzInputs(const std::string& target) {
    std::vector<std::string> files;
    for (const char* kind : {"corpus", "regressions"}) {
        std::filesystem::path dir = sourcePath("tests/fixtures/fuzz/" + std::string(kind) + "/" + target);
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzInputs, JpegFilesDecodeOrFailNamingTheFile) {
    std::vector<std::string> files = fuzzInputs("jpeg");
    ASSERT_GE(files.size(), 8u);
    MessageRecorder recorder;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        recorder.errors.clear();
        int w = 0, h = 0;
        uint8_t* rgb = loadJpegPixels(path.c_str(), &w, &h, 2048);  // the fuzz target's limit
        if (rgb) {
            EXPECT_TRUE(recorder.errors.empty());
            EXPECT_TRUE(w >= 1 && h >= 1 && w <= 2048 && h <= 2048) << w << "x" << h;
        } else {
            ASSERT_EQ(recorder.errors.size(), 1u);
            EXPECT_NE(recorder.errors[0].find(path), std::string::npos) << recorder.errors[0];
        }
        free(rgb);
    }
}

TEST(FuzzInputs, Mp3FilesDecodeOrGiveAnError) {
    std::vector<std::string> files = fuzzInputs("mp3");
    ASSERT_GE(files.size(), 6u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::string bytes = readFile(path);
        long frames = -1;
        int error = -1;
        int16_t* pcm = soundDecodeMp3(bytes.data(), bytes.size(), &frames, &error);
        if (pcm) {
            EXPECT_EQ(error, SOUND_ERR_NONE);
            EXPECT_GT(frames, 0);
        } else {
            EXPECT_NE(error, SOUND_ERR_NONE);
            EXPECT_EQ(frames, 0);
        }
        free(pcm);
    }
}
