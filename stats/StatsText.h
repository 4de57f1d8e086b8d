// Text forms of the statistics records and the mirror members built from MirrorReport.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/CJsonObject.h"
#include "stats/StatsTypes.h"

// "%02d:%02d:%02d" of hours, minutes, seconds; empty for a negative duration.
std::string DurationText(int seconds);
// "1.00MB" from 1048577 bytes up, "1024Byte" up to 1024 bytes, "1.00KB" between.
std::string SizeText(int bytes);
// "%1% - %2%": the number, " - ", the text.
std::string FailureReasonText(int code, const std::string& text);
std::string BoolText(bool value);
// Local date and time as "2026-12-13_14:05:09".
std::string LocalTimeText();

std::string AllUrlSummary(const std::vector<MirrorReport>& mirrors);
std::string UsedUrlSummary(const std::vector<MirrorReport>& mirrors);
// The arrays of all_url_info and used_url_info.
CJsonObject AllUrlInfo(const std::vector<MirrorReport>& mirrors);
CJsonObject UsedUrlInfo(const std::vector<MirrorReport>& mirrors);
