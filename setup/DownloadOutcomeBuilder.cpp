/*
 * Copies a downloader's results into one plain outcome for the statistics. The mirror lists are
 * filled first, then the switch records are applied to that outcome, and the totals and error
 * details follow.
 */
#include "setup/DownloadOutcomeBuilder.h"

namespace {

MirrorReport ReportOf(const UrlCfg& cfg) {
    MirrorReport report;
    report.url = cfg.url;
    report.valid = cfg.valid;
    report.pingMs = cfg.pingMs;
    report.host = cfg.host;
    report.notFull = cfg.notFull;
    report.pingOk = cfg.pingOk;
    report.expectedSize = cfg.expectedSize;
    report.reportedSize = cfg.reportedSize;
    return report;
}

}  // namespace

DownloadOutcome BuildDownloadOutcome(IDownloader& downloader, int result) {
    DownloadOutcome outcome;
    for (const UrlCfg& cfg : downloader.GetAllUrlInfo()) outcome.allMirrors.push_back(ReportOf(cfg));
    const std::vector<UrlKilobytes> kilobytes = downloader.GetUrlKilobytes();
    for (const UrlCfg& cfg : downloader.GetUsedUrlInfo()) {
        MirrorReport report = ReportOf(cfg);
        // Kilobytes are matched by host, so used mirrors with the same host get the same figure,
        // and the last matching entry wins. Without a match the report keeps its initial value.
        for (const UrlKilobytes& k : kilobytes)
            if (k.host == cfg.host) report.kilobytes = k.kilobytes;
        outcome.usedMirrors.push_back(report);
    }
    ApplySwitchRecords(outcome, downloader.GetSwitchInfo());
    outcome.cdnKilobytes = downloader.GetCdnKilobytes();
    // Success depends on the passed result alone; the error fields are filled in either case.
    outcome.ok = result == kDownloadFinished;
    outcome.errorCode = static_cast<int>(downloader.GetError());
    outcome.errorText = downloader.GetErrorName();
    outcome.curlError = downloader.GetCurlError();
    outcome.lastFailLink = downloader.GetFailedUrl();
    outcome.repairLink = downloader.GetRepairUrl();
    return outcome;
}
