// Reading the manifest: every broken manifest ends the download with its error code,
// one failure notification and the status the controller tells apart.
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <memory>

using dltest::ManifestXml;
using dltest::Recorder;

namespace {

// A port that refuses connections: the reader's cases never reach a mirror.
const char* kDeadUrl = "http://127.0.0.1:1/download/setup.exe";

// What one run left behind: end and endB come from the end notification, endCount tells how often
// it came, and status and error are read from the downloader afterwards. A file that was already
// complete gives end 5 with endB 1, a broken manifest gives end 4.
struct Outcome {
    int end = 0;
    int endCount = 0;
    int status = 0;
    int error = 0;
    int endB = 0;
};

// Runs one download from text to its end. Status and error are read only after the end
// notification has come and the downloader has stopped running, so they are final. The recorder is
// declared last and thus destroyed first, another reason why the run must be over before the
// return. A null text is passed on with length 0.
Outcome RunManifest(const char* text, const std::string& output) {
    DownloaderCurl downloader;
    Recorder recorder;
    EXPECT_EQ(downloader.SetCallback(recorder.Callback()), S_OK);
    downloader.StartFromText(text, text ? static_cast<int>(strlen(text)) : 0, output.c_str());
    Outcome outcome;
    outcome.end = recorder.WaitEnd();
    EXPECT_TRUE(dltest::WaitNotRunning(downloader));
    outcome.status = downloader.GetStatus();
    outcome.error = downloader.GetError();
    outcome.endCount = recorder.EndCount();
    outcome.endB = recorder.EndB();
    return outcome;
}

// Changes the first match only. A missing match fails the test, since a case would otherwise run
// with the good manifest; it is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The manifest with the value of hash/item_<index> replaced.
std::string WithDigest(const std::string& text, int index, const std::string& digest) {
    std::string tag = "<item_" + std::to_string(index) + " value=\"";
    // The URL list has item_ tags of its own, so the search starts at the hash element. Should
    // that be missing, the inner find gives npos, the outer one finds nothing from there, and the
    // check below catches both.
    size_t at = text.find(tag, text.find("<hash"));
    EXPECT_NE(at, std::string::npos) << tag;
    if (at == std::string::npos) return text;
    at += tag.size();
    // The old value is cut up to its closing quote, whatever its length, so the new digest may be
    // shorter, longer or empty.
    return text.substr(0, at) + digest + text.substr(text.find('"', at));
}

}  // namespace

TEST(Manifest, BrokenManifestsEndWithTheirErrorCode) {
    testsupport::TempDir dir;
    // The literals in the cases depend on this size: 2 * 1048576 + 17 is 2097169, which starts
    // three chunks, and with the whole file's digest that makes hash size 4, item_0 being the
    // whole and item_1 to item_3 the chunks. With another size the replacements would no longer
    // match.
    std::string content = dltest::MakeContent(2 * 1048576 + 17);
    std::string good = ManifestXml(dltest::SpecFor(content, {kDeadUrl, kDeadUrl, kDeadUrl}));
    // For the last case, which claims twelve mirrors but lists ten. It must get past reading and
    // fail at mirror selection, while a claim of four with three listed is a reading error.
    std::string ten = ManifestXml(dltest::SpecFor(content, std::vector<std::string>(10, kDeadUrl)));
    struct Case {
        const char* name;
        std::string text;
        int error;
        // 3 for the three version cases, 4 for all others; the end notification is 4 in both
        // groups, so only the status separates them.
        int status;
    } cases[] = {
        {"not xml", "<download version=\"1\"", ConfigLoadError, 4},
        {"version missing", Replace(good, "version=\"1\"", ""), ConfigLoadVersionError, 3},
        {"version not a number", Replace(good, "version=\"1\"", "version=\"x\""),
         ConfigLoadVersionError, 3},
        {"version 2", Replace(good, "version=\"1\"", "version=\"2\""), NeedUpdateDownload, 3},
        {"size missing", Replace(good, " size=\"2097169\"", ""), ConfigLoadFileSizeError, 4},
        {"size zero", Replace(good, "size=\"2097169\"", "size=\"0\""), ConfigLoadFileSizeError, 4},
        {"size negative", Replace(good, "size=\"2097169\"", "size=\"-5\""), ConfigLoadFileSizeError,
         4},
        {"size beyond 32 bits", Replace(good, "size=\"2097169\"", "size=\"4294967296\""),
         ConfigLoadFileSizeError, 4},
        {"url size missing", Replace(good, "<url size=\"3\">", "<url>"), ConfigLoadUrlSizeError, 4},
        {"url item missing", Replace(good, "<url size=\"3\">", "<url size=\"4\">"),
         ConfigLoadUrlError, 4},
        {"hash size missing", Replace(good, "<hash size=\"4\">", "<hash>"), ConfigLoadHashSizeError,
         4},
        {"hash item missing", Replace(good, "<item_3", "<extra"), ConfigLoadHashError, 4},
        // The chunk count follows from the size: one digest per started MiB, plus the whole.
        {"one chunk digest too few",
         Replace(Replace(good, "<hash size=\"4\">", "<hash size=\"3\">"), "<item_3", "<extra"),
         ConfigLoadHashSizeError, 4},
        {"one chunk digest too many",
         Replace(Replace(good, "<hash size=\"4\">", "<hash size=\"5\">"), "</hash>",
                 "<item_4 value=\"" + std::string(32, 'A') + "\"/></hash>"),
         ConfigLoadHashSizeError, 4},
        {"two billion digests", Replace(good, "<hash size=\"4\">", "<hash size=\"2000000000\">"),
         ConfigLoadHashSizeError, 4},
        {"whole digest of 31 digits", WithDigest(good, 0, std::string(31, 'A')),
         ConfigLoadHashError, 4},
        {"chunk digest of 33 digits", WithDigest(good, 2, std::string(33, 'A')),
         ConfigLoadHashError, 4},
        {"chunk digest not hexadecimal", WithDigest(good, 3, std::string(31, 'A') + "G"),
         ConfigLoadHashError, 4},
        {"empty digest", WithDigest(good, 1, ""), ConfigLoadHashError, 4},
        // Readable manifests whose mirrors are all dead fail at mirror selection.
        {"twelve mirrors, ten read", Replace(ten, "<url size=\"10\">", "<url size=\"12\">"),
         DownloadCheckUrlError, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = RunManifest(c.text.c_str(), dir / "out.exe");
        EXPECT_EQ(outcome.end, 4);
        EXPECT_EQ(outcome.endCount, 1);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.status, c.status);
    }
    // No text at all gives the same error as text that is not XML.
    Outcome none = RunManifest(nullptr, dir / "out.exe");
    EXPECT_EQ(none.error, ConfigLoadError);
    EXPECT_EQ(none.end, 4);
}

TEST(Manifest, CompleteFileIsNotDownloadedAgain) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(1048576 + 5);
    testsupport::WriteFile(dir / "out.exe", content);
    // The only mirror refuses connections, so a successful end can come only from the file already
    // on disk.
    std::string xml = ManifestXml(dltest::SpecFor(content, {kDeadUrl}));
    Outcome outcome = RunManifest(xml.c_str(), dir / "out.exe");
    EXPECT_EQ(outcome.end, 5);
    // Besides the end code 5, endB is 1 for a file that was reused.
    EXPECT_EQ(outcome.endB, 1);
    EXPECT_EQ(outcome.endCount, 1);
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.error, NoNeedDownload);
    EXPECT_EQ(testsupport::ReadFile(dir / "out.exe"), content);

    // Digests are hexadecimal numbers: written in lower or mixed case they prove the same
    // file, and nothing is fetched.
    dltest::ManifestSpec desc = dltest::SpecFor(content, {kDeadUrl});
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    auto lowerCase = [](std::string& digest) {
        for (auto& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lowerCase(desc.wholeHash);
    for (auto& chunk : desc.chunkHashes) lowerCase(chunk);
    // Raising one digit of an otherwise lower-case digest gives the mixed case; toupper leaves a
    // decimal digit as it is.
    desc.chunkHashes[0][0] = static_cast<char>(std::toupper(desc.chunkHashes[0][0]));
    std::string lower = ManifestXml(desc);
    // out.exe is still the complete file from above, so only the spelling of the digests differs
    // from the first run.
    Outcome reused = RunManifest(lower.c_str(), dir / "out.exe");
    EXPECT_EQ(reused.end, 5);
    EXPECT_EQ(reused.endB, 1);
    EXPECT_EQ(reused.error, NoNeedDownload);
}

TEST(Manifest, ErrorNamesAndCallbackRules) {
    EXPECT_EQ(GetDownloadErrorName(0), "NoError");
    EXPECT_EQ(GetDownloadErrorName(11), "DownloadCheckUrlError");
    EXPECT_EQ(GetDownloadErrorName(21), "CheckHashError");
    // Codes without a name, above the named ones or negative, come back as their decimal number.
    EXPECT_EQ(GetDownloadErrorName(22), "22");
    EXPECT_EQ(GetDownloadErrorName(-1), "-1");

    IDownloader* raw = nullptr;
    ASSERT_TRUE(CreateDownloader(&raw));
    // The factory hands out a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<IDownloader> downloader(raw);
    // An empty callback is refused at once, and the refusal leaves the downloader in its initial
    // state: status 0, not running, no error.
    EXPECT_EQ(downloader->SetCallback(DownloadCallback()), E_POINTER);
    EXPECT_EQ(downloader->GetStatus(), 0);
    EXPECT_FALSE(downloader->IsRunning());
    EXPECT_EQ(downloader->GetErrorName(), "NoError");
}
