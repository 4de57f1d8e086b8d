/*
 * Turns durations, sizes, flags and mirror lists into the text and JSON forms that the records
 * carry. A mirror list has two forms, a single summary line and an array of objects; both arrays
 * start from the same basic object, and the one for used mirrors extends it. The functions keep no
 * state, so they can be called in any order.
 */
#include "stats/StatsText.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/format.hpp>

#include <cstdio>

// Hours are not capped at two digits: 3661 gives "01:01:01" and 360000 gives "100:00:00". The
// largest int still fits the buffer.
std::string DurationText(int seconds) {
    if (seconds < 0) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

// The limits are uneven by one byte: 1048576 is still shown as "1024.00KB", and 1025 is the first
// size in KB. A negative size falls into the byte form.
std::string SizeText(int bytes) {
    char text[32];
    if (bytes >= 1048577) {
        std::snprintf(text, sizeof text, "%.2fMB", bytes / 1048576.0);
    } else if (bytes <= 1024) {
        std::snprintf(text, sizeof text, "%dByte", bytes);
    } else {
        std::snprintf(text, sizeof text, "%.2fKB", bytes / 1024.0);
    }
    return text;
}

// The text is an argument and not part of the format, so percent signs in it are kept as they are.
std::string FailureReasonText(int code, const std::string& text) {
    return (boost::format("%1% - %2%") % code % text).str();
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

std::string LocalTimeText() {
    boost::posix_time::ptime now = boost::posix_time::second_clock::local_time();
    boost::gregorian::date day = now.date();
    boost::posix_time::time_duration time = now.time_of_day();
    char text[64];
    // The date parts are class objects, which cannot go through a variable argument list, hence
    // the casts to int.
    std::snprintf(text, sizeof text, "%d-%02d-%02d_%02d:%02d:%02d", static_cast<int>(day.year()),
                  static_cast<int>(day.month()), static_cast<int>(day.day()),
                  static_cast<int>(time.hours()), static_cast<int>(time.minutes()),
                  static_cast<int>(time.seconds()));
    return text;
}

// One bracketed group per mirror, with no separator between groups; an empty list gives empty
// text.
std::string AllUrlSummary(const std::vector<MirrorReport>& mirrors) {
    std::string text;
    for (const MirrorReport& m : mirrors) {
        text += (boost::format("(domain-%1%,invalid-%2%,ping_time-%3%,ping-%4%,is_full-%5%)") %
                 m.host % (m.valid ? 1 : 0) % m.pingMs % (m.pingOk ? 1 : 0) % (m.notFull ? 0 : 1))
                    .str();
    }
    return text;
}

std::string UsedUrlSummary(const std::vector<MirrorReport>& mirrors) {
    std::string text;
    for (const MirrorReport& m : mirrors) {
        text += (boost::format("(domain-%1%,invalid-%2%,ping_time-%3%,ping-%4%,is_full-%5%,"
                               "download_size-%6%switch_amazon-%7%,switch_amazon_reason-%8%)") %
                 m.host % (m.valid ? 1 : 0) % m.pingMs % (m.pingOk ? 1 : 0) % (m.notFull ? 0 : 1) %
                 (m.kilobytes == 0 ? 1 : 0) % (m.switchReasons.empty() ? 0 : 1) % m.switchReasons)
                    .str();
    }
    return text;
}

namespace {

// Sizes are divided before the cast, so 5368709120 bytes becomes 5242880 KB and fits 32 bits. The
// division drops the remainder: 1536 bytes gives 1.
CJsonObject MirrorObject(const MirrorReport& m) {
    CJsonObject item;
    item.Add("invalid", int32_t(m.valid ? 1 : 0));
    item.Add("domain", m.host);
    item.Add("ping_time", int32_t(m.pingMs));
    item.Add("ping", int32_t(m.pingOk ? 1 : 0));
    item.Add("is_full", int32_t(m.notFull ? 1 : 0));
    item.Add("cfg_file_size_kb", static_cast<int32_t>(m.expectedSize / 1024));
    item.Add("web_file_size_kb", static_cast<int32_t>(m.reportedSize / 1024));
    return item;
}

}  // namespace

CJsonObject AllUrlInfo(const std::vector<MirrorReport>& mirrors) {
    CJsonObject array;
    for (const MirrorReport& m : mirrors) array.Add(MirrorObject(m));
    return array;
}

// The switch flag is derived from the reason list, so any recorded reason makes it "true". It is
// text here, while UsedUrlSummary writes it as 1 or 0.
CJsonObject UsedUrlInfo(const std::vector<MirrorReport>& mirrors) {
    CJsonObject array;
    for (const MirrorReport& m : mirrors) {
        CJsonObject item = MirrorObject(m);
        item.Add("download_file_size_kb", static_cast<int64_t>(m.kilobytes));
        item.Add("switch_amazon", BoolText(!m.switchReasons.empty()));
        item.Add("switch_amazon_reason", m.switchReasons);
        array.Add(item);
    }
    return array;
}
