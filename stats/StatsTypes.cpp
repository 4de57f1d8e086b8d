/*
 * Marks a download outcome with the mirror switches that happened, matching records to used
 * mirrors by host.
 */
#include "stats/StatsTypes.h"

namespace {

const char* SwitchWord(int kind) {
    switch (kind) {
        case 0:
            return "repair";
        case 1:
            return "timeOut";
        case 2:
            return "fail";
        case 3:
            return "success_new";
        default:
            return nullptr;
    }
}

}  // namespace

void ApplySwitchRecords(DownloadOutcome& outcome, const std::vector<SwitchRecord>& records) {
    for (MirrorReport& mirror : outcome.usedMirrors) {
        for (const SwitchRecord& record : records) {
            const char* word = SwitchWord(record.kind);
            // Kinds outside 0 to 3 have no word and stop here, which keeps the flag index below in
            // range.
            if (record.host != mirror.host || word == nullptr) continue;
            // The substring test works because no reason word contains another.
            if (mirror.switchReasons.find(word) == std::string::npos)
                mirror.switchReasons += std::string(word) + ",";
            // Indexed by kind, so the order must match SwitchWord.
            bool* flags[] = {&outcome.cdnForRepair, &outcome.cdnForTimeout, &outcome.cdnForFail,
                             &outcome.cdnForSplit};
            *flags[record.kind] = true;
        }
    }
}
