/*
 * Pins down the status file's exact text and how it reaches the disk. The first two tests format
 * records in memory, one with an error and zero times, the other with a successful scan. The last
 * two go through writeStatus into a temporary directory and read the result back, covering an
 * existing file and a directory that does not exist.
 */
#include "agent/status_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

TEST(StatusFile, FirstFailedEnrolmentHasZeroTimesAndTheError) {
  StatusRecord status{.Version = "0.4.5",
                      .ServerURL = "https://c.example.com",
                      .ConfigSource = "defaults",
                      .LastError = "enroll: HTTP 401: <nope>"};
  EXPECT_EQ(statusJson(status),
            "{\n"
            "  \"version\": \"0.4.5\",\n"
            "  \"device_id\": \"\",\n"
            "  \"server_url\": \"https://c.example.com\",\n"
            "  \"config_source\": \"defaults\",\n"
            "  \"rules_version\": \"\",\n"
            "  \"last_scan\": \"0001-01-01T00:00:00Z\",\n"
            "  \"last_scan_kind\": \"\",\n"
            "  \"last_report_ok\": false,\n"
            "  \"last_error\": \"enroll: HTTP 401: \\u003cnope\\u003e\",\n"
            "  \"device_confidence\": \"\",\n"
            "  \"open_detections\": 0,\n"
            "  \"updated_at\": \"0001-01-01T00:00:00Z\"\n"
            "}");
}

TEST(StatusFile, AcceptedReportLeavesOutTheErrorAndKeepsTheScanOffset) {
  using namespace std::chrono;
  StatusRecord status;
  // The instant is 12:07:09.25 UTC with an offset of 7200 seconds, so the text must show
  // 14:07:09.25+02:00, with the trailing zero of 250 ms dropped.
  status.LastScan =
      base::TimePoint::fromUtc(sys_days{2026y / 3 / 5} + 12h + 7min + 9s + 250ms, 2 * 3600);
  status.LastScanKind = "full";
  status.LastReportOK = true;
  status.OpenDetection = 4;
  const std::string json = statusJson(status);
  EXPECT_THAT(json, ::testing::Not(::testing::HasSubstr("last_error")));
  EXPECT_THAT(json, ::testing::HasSubstr("\"last_scan\": \"2026-03-05T14:07:09.25+02:00\",\n"
                                         "  \"last_scan_kind\": \"full\",\n"
                                         "  \"last_report_ok\": true,\n"
                                         "  \"device_confidence\": \"\",\n"
                                         "  \"open_detections\": 4,\n"));
}

TEST(StatusFile, WriteReplacesTheFileAndStampsTheTimeInUtc) {
  testsupport::TempDir dir;
  // The old content is far longer than the new record, so a write that failed to cut the file
  // short would leave x characters after the closing brace.
  ASSERT_TRUE(platform::writeFile(dir.path("status.json"), std::string(4096, 'x'), 0600));
  writeStatus(dir.path(), StatusRecord{.Version = "0.4.5"});

  base::Result<std::string> written = platform::readFile(dir.path("status.json"));
  ASSERT_TRUE(written);
  EXPECT_THAT(*written, ::testing::StartsWith("{\n  \"version\": \"0.4.5\","));
  // GoogleTest's regular expressions on Windows have no brackets; plain text checks instead.
  EXPECT_THAT(*written, ::testing::HasSubstr("\"updated_at\": \"20"));
  EXPECT_THAT(*written, ::testing::EndsWith("Z\"\n}"));
}

TEST(StatusFile, UnwritableDirectoryIsIgnored) {
  testsupport::TempDir dir;
  // The call returns nothing, so the test can only show that it comes back normally and that no
  // file appears.
  writeStatus(dir.path("missing/deeper"), StatusRecord{});
  EXPECT_FALSE(platform::readFile(dir.path("missing/deeper/status.json")));
}

}  // namespace
}  // namespace tarnview::agent
