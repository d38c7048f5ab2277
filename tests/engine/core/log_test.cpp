/*
 * Checks that a log hands each line with its level to the sink, keeps Korean text unchanged and
 * counts lines per level.
 */
#include "fixtures.h"

using namespace coretest;

TEST(Log, LevelsCountsAndKoreanTextIntact) {
    Log log;
    std::vector<std::pair<LogLevel, std::string>> lines;
    // The text arrives as a view, so it is copied to outlast the call.
    log.SetSink([&](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
    log.Info("씬 준비 완료.");
    log.Warning(Cat("stage ", 3, " has ", 2.5, " trucks"));
    log.Error("Save file not found in /tmp/x/playInfo.fun");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, "씬 준비 완료.");
    EXPECT_EQ(lines[0].first, LogLevel::Info);
    EXPECT_EQ(lines[1].second, "stage 3 has 2.5 trucks");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 1);

    // Without a sink the line goes to standard error as UTF-8.
    Log plain;
    testing::internal::CaptureStderr();
    plain.Info("씬 준비 완료.");
    plain.SetQuiet(true);
    plain.Info("hidden");
    plain.Error("shown");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "info: 씬 준비 완료.\nerror: shown\n");
    // Quiet hides the info line but still counts it.
    EXPECT_EQ(plain.count(LogLevel::Info), 2);
}
