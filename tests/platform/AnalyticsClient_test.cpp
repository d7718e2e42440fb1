#include "platform/AnalyticsClient.h"
#include "platform/Date.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/StrictJson.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace tavren;

TEST(LocalAnalyticsClient, AppendsOneJsonLinePerSignal)
{
    test::TempDir dir;
    const auto log = dir / "signals.jsonl";
    writeFile(log, "{\"earlier\":true}\n"); // lines of an earlier run stay
    {
        LocalAnalyticsClient client(log);
        client.configure("0F2C6A4E-1B7D-4C1A-9E3F-5D8B7A6C4E21");
        client.signal("app_launched", {});
        client.signal("project_opened", {{"source", "menu"}});
    } // the destructor delivers what is queued
    std::ifstream in(log);
    std::string line;
    std::vector<Json> lines;
    while (std::getline(in, line)) {
        lines.push_back(json::parse(line));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["event"], "app_launched");
    EXPECT_EQ(lines[1]["parameters"], Json::object());
    EXPECT_EQ(lines[1]["applicationID"], "0F2C6A4E-1B7D-4C1A-9E3F-5D8B7A6C4E21");
    EXPECT_TRUE(parseIso8601(lines[1]["date"].get<std::string>()));
    EXPECT_EQ(lines[2]["event"], "project_opened");
    EXPECT_EQ(lines[2]["parameters"], (Json{{"source", "menu"}}));
}

TEST(LocalAnalyticsClient, SignalReturnsBeforeTheLineIsWritten)
{
    // Writing into a FIFO blocks until someone reads it: a client that wrote on the
    // caller's thread would never get to the read below.
    test::TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LocalAnalyticsClient client(fifo);
    client.configure("id");
    client.signal("settings_opened", {});
    std::ifstream in(fifo);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(json::parse(line)["event"], "settings_opened");
}

TEST(LocalAnalyticsClient, DropsSignalsWithoutLogFileOrBeforeConfiguration)
{
    test::TempDir dir;
    {
        LocalAnalyticsClient client(dir / "signals.jsonl");
        DebugLogCapture log;
        client.signal("app_launched", {});
        EXPECT_TRUE(log.contains("not configured"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "signals.jsonl"));
    LocalAnalyticsClient silent{std::filesystem::path()};
    silent.configure("id");
    silent.signal("app_launched", {}); // nothing to check but that nothing breaks
}
