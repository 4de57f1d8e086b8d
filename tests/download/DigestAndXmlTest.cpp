// The digest routines and the XML document access under the manifest reader.
#include "download/verify/Md5Digest.h"
#include "download/start/XMLParse.h"
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <cstring>

// The lengths 0, 3, 14 and 80 cover empty input, short input and, with 80 bytes, a text longer
// than one 64-byte MD5 block.
TEST(Md5Digest, KnownDigestsInBothRenderings) {
    struct Case {
        const char* text;
        const char* upper;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5TextOfBuffer(c.text, std::strlen(c.text)), c.upper) << c.text;
        unsigned char digest[kMd5Size];
        Md5OfBuffer(c.text, std::strlen(c.text), digest);
        std::string lower = c.upper;
        // The cast to unsigned char comes first because tolower is undefined for a negative char.
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Md5LowerText(digest), lower);
    }
}

TEST(Md5Digest, FilesWholeAndChunkwiseKeepThePosition) {
    testsupport::TempDir dir;
    // Three full chunks of 1048576 bytes and a tail of 1000, so the chunk list must end with a
    // short fourth digest.
    std::string content = dltest::MakeContent(3 * 1048576 + 1000);
    testsupport::WriteFile(dir / "f.bin", content);
    FILE* file = OpenNarrowPath((dir / "f.bin").c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    // Neither the start nor the end of the file: a digest that began at the current position, or
    // left the file at its end, would fail the checks below.
    _fseeki64(file, 12345, SEEK_SET);

    char text[33] = {};
    // The text needs 32 hex digits and a terminator, 33 bytes in all, so 31 must be refused.
    char small[31];
    EXPECT_FALSE(Md5TextOfOpenFile(file, small, sizeof(small)));
    ASSERT_TRUE(Md5TextOfOpenFile(file, text, sizeof(text)));
    EXPECT_EQ(text, Md5TextOfBuffer(content.data(), content.size()));
    EXPECT_EQ(_ftelli64(file), 12345);

    std::vector<std::string> chunks;
    ASSERT_TRUE(ChunkDigestsOfOpenFile(file, 1048576, &chunks));
    // SpecFor cuts the content by kChunkSize, so this comparison holds only while that constant
    // equals the 1048576 passed above.
    EXPECT_EQ(chunks, dltest::SpecFor(content, {}).chunkHashes);
    EXPECT_EQ(chunks.size(), 4u);
    EXPECT_EQ(_ftelli64(file), 12345);
    fclose(file);

    unsigned char digest[kMd5Size];
    ASSERT_TRUE(Md5OfNamedFile((dir / "f.bin").c_str(), digest));
    EXPECT_EQ(Md5UpperText(digest), text);
    EXPECT_FALSE(Md5OfNamedFile((dir / "missing.bin").c_str(), digest));
}

TEST(XMLParse, AttributesBySentinelReaders) {
    std::shared_ptr<IXMLParse> doc;
    ASSERT_EQ(CreateXMLParse(&doc), S_OK);
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<download version=\" 1 \" size=\"427128760\" neg=\"-9999999\" word=\"abc\" empty=\"\">"
        "<url size=\"1\"><item_3 value=\"https://m/download/a.exe\"/></url>text</download>";
    // Five bytes would end inside the declaration, yet the load must succeed: a length that is too
    // short does not cut the text.
    ASSERT_TRUE(doc->LoadFromMemory(xml, 5));
    int value = 1;
    EXPECT_TRUE(doc->GetInt("download.size", &value));
    EXPECT_EQ(value, 427128760);
    EXPECT_TRUE(doc->GetInt("download.version", &value));
    EXPECT_EQ(value, 1);
    // A well-formed integer, but this value must read as not found, just like a word or a missing
    // attribute.
    EXPECT_FALSE(doc->GetInt("download.neg", &value));
    EXPECT_FALSE(doc->GetInt("download.word", &value));
    EXPECT_FALSE(doc->GetInt("download.missing", &value));
    std::string text;
    EXPECT_TRUE(doc->GetString("download.url.item_3.value", &text));
    EXPECT_EQ(text, "https://m/download/a.exe");
    // An empty attribute counts as found and must overwrite the URL that text still holds.
    EXPECT_TRUE(doc->GetString("download.empty", &text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(doc->GetString("download.url.item_4.value", &text));

    EXPECT_FALSE(doc->LoadFromMemory("<download><unclosed></download>", 0));
    EXPECT_FALSE(doc->LoadFromMemory(nullptr, 0));
    EXPECT_EQ(XMLParse::AttributePath("download.url.size"), "download.url.<xmlattr>.size");
}

namespace {

// The closing tag is fixed, so open must start an element named a; two levels give <a><a></a></a>.
std::string Nested(int levels, const std::string& open = "<a>") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

std::string Repeated(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

}  // namespace

// The reader recurses per level: a deeply nested text used to exhaust the stack.
TEST(XMLParse, DeepNestingIsRefusedWithoutCrashing) {
    const std::string manifest =
        "<download version=\"1\" size=\"5\"><url size=\"1\"><item_0 value=\"http://127.0.0.1/\"/>"
        "</url></download>";
    // The depth limit must lie between 200 and 300 levels. The 300-level case fails to load only
    // if the quoted "/>" is not taken for the end of an empty element.
    struct Case {
        const char* desc;
        std::string text;
        bool loads;
    } cases[] = {
        {"forty thousand levels", Nested(40000), false},
        {"levels with attributes", Nested(40000, "<a b='1'>"), false},
        {"\"/>\" inside a value does not end the tag", Nested(300, "<a v='/>'>"), false},
        {"two hundred levels", Nested(200), true},
        {"many empty siblings", "<r>" + Repeated("<a/>", 5000) + "</r>", true},
        {"elements inside a comment do not count",
         "<!--" + Repeated("<a>", 5000) + "-->" + manifest, true},
        {"elements inside a section do not count",
         "<r><![CDATA[" + Repeated("<a>", 5000) + "]]></r>", true},
    };
    for (const Case& c : cases) {
        // A new document for each case, so that no result depends on an earlier load.
        XMLParse doc;
        EXPECT_EQ(doc.LoadFromMemory(c.text.c_str(), c.text.size()), c.loads) << c.desc;
    }
    XMLParse doc;
    // The temporary string is gone after this statement, so the lookup below also needs the
    // document to keep its own data.
    ASSERT_TRUE(doc.LoadFromMemory(("<!--" + Repeated("<a>", 5000) + "-->" + manifest).c_str(), 0));
    std::string url;
    EXPECT_TRUE(doc.GetString("download.url.item_0.value", &url));
    EXPECT_EQ(url, "http://127.0.0.1/");
}
