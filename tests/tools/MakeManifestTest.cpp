/*
 * Runs the make-manifest program on generated files and checks the XML it produces: version, size,
 * name, URLs and MD5 digests. RunTool captures standard output and the exit code, and Parse turns
 * the XML into a property tree whose values are looked up by path. The digests are worked out
 * again here from the same bytes, so the tool is not compared with itself. The last test feeds it
 * input that must be refused.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/HttpProbe.h"
#include "tests/support/ManifestTool.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

const std::string kTool = CV_BINARY_DIR "/tools/make-manifest/make-manifest";

// Standard error is dropped, so the captured output is the manifest alone and an empty output
// really means that nothing was printed there.
CommandRun RunTool(const std::string& arguments) {
    return RunCommand(kTool + " " + arguments + " 2>/dev/null");
}

// Builds repeatable bytes without a random source. The i * 31 part repeats every 256 bytes, and
// the seed part shifts it once per 4096 bytes: with seed 3, byte 0 is 0 and byte 4096 is 3.
std::string Content(size_t size, unsigned seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + seed * (i >> 12)) & 0xff);
    return data;
}

boost::property_tree::ptree Parse(const std::string& xml) {
    std::istringstream in(xml);
    boost::property_tree::ptree tree;
    // Trimming removes the whitespace between elements, which would otherwise appear as text nodes
    // in the tree.
    boost::property_tree::read_xml(in, tree, boost::property_tree::xml_parser::trim_whitespace);
    return tree;
}

TEST(MakeManifest, DigestsMatchTheFileChunkByChunk) {
    TempDir dir;
    // The sizes sit around the 1 MiB chunk boundary: a single byte, one below, exact, one above,
    // and two full chunks followed by a partial one.
    const std::vector<size_t> sizes = {1, 1048575, 1048576, 1048577, 2621440 + 77};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string data = Content(size, static_cast<unsigned>(size));
        WriteFile(dir / "setup.exe", data);
        CommandRun run = RunTool("'" + (dir / "setup.exe") +
                                "' http://127.0.0.2:8000/download/r7/setup.exe "
                                "https://127.0.0.3/download/r7/setup.exe");
        ASSERT_EQ(0, run.exitCode);
        EXPECT_EQ(0u, run.output.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        auto tree = Parse(run.output);
        EXPECT_EQ(1, tree.get<int>("download.<xmlattr>.version"));
        EXPECT_EQ(size, tree.get<size_t>("download.<xmlattr>.size"));
        // The name is the part of the URL path after "/download/", so it keeps the r7 directory.
        EXPECT_EQ("r7/setup.exe", tree.get<std::string>("download.<xmlattr>.name"));
        EXPECT_EQ(2, tree.get<int>("download.url.<xmlattr>.size"));
        EXPECT_EQ("http://127.0.0.2:8000/download/r7/setup.exe",
                  tree.get<std::string>("download.url.item_0.<xmlattr>.value"));
        EXPECT_EQ("https://127.0.0.3/download/r7/setup.exe",
                  tree.get<std::string>("download.url.item_1.<xmlattr>.value"));

        // Rounds up to whole chunks: 1048576 bytes give 1 and 1048577 give 2.
        size_t chunks = (size + 1048575) / 1048576;
        // There is one digest more than there are chunks, because item_0 covers the whole file and
        // chunk k is stored as item_(k + 1).
        ASSERT_EQ(chunks + 1, tree.get<size_t>("download.hash.<xmlattr>.size"));
        EXPECT_EQ(Md5Hex(data), tree.get<std::string>("download.hash.item_0.<xmlattr>.value"));
        for (size_t k = 0; k < chunks; ++k) {
            // substr stops at the end of the data, so the last chunk is hashed at its real,
            // shorter length.
            std::string expected = Md5Hex(data.substr(k * 1048576, 1048576));
            EXPECT_EQ(expected, tree.get<std::string>("download.hash.item_" +
                                                      std::to_string(k + 1) + ".<xmlattr>.value"));
        }
        EXPECT_FALSE(tree.get_child_optional("download.hash.item_" + std::to_string(chunks + 1)));
    }
}

TEST(MakeManifest, OptionsVersionNameAndOutputFile) {
    TempDir dir;
    WriteFile(dir / "pkg.bin", Content(5000, 3));
    std::string urls;
    // Ten URLs must be accepted. The test below shows that eleven are refused, so this is the
    // upper limit.
    for (int i = 0; i < 10; ++i)
        urls += " http://127.0.0." + std::to_string(i + 1) + "/download/p.exe";
    CommandRun run = RunTool("--version 2 --name 'r2/a&b.exe' -o '" + (dir / "m.xml") + "' '" +
                            (dir / "pkg.bin") + "'" + urls);
    ASSERT_EQ(0, run.exitCode);
    // With -o the manifest goes to the file and standard output must stay empty.
    EXPECT_EQ("", run.output);
    auto tree = Parse(ReadFile(dir / "m.xml"));
    EXPECT_EQ(2, tree.get<int>("download.<xmlattr>.version"));
    // The ampersand survives only if the tool escapes it in the XML, since a bare one would not
    // parse.
    EXPECT_EQ("r2/a&b.exe", tree.get<std::string>("download.<xmlattr>.name"));
    EXPECT_EQ(10, tree.get<int>("download.url.<xmlattr>.size"));
    EXPECT_EQ("http://127.0.0.10/download/p.exe",
              tree.get<std::string>("download.url.item_9.<xmlattr>.value"));

    // The helper for other tests runs the same tool.
    std::string xml =
        MakeManifest(dir / "pkg.bin", {"http://127.0.0.1/download/it's.exe"}, {"--version", "0"});
    EXPECT_EQ(0, Parse(xml).get<int>("download.<xmlattr>.version"));
    // The apostrophe in the URL has to pass through the helper's command and the XML unchanged.
    EXPECT_EQ("it's.exe", Parse(xml).get<std::string>("download.<xmlattr>.name"));

    // Without a "/download/" URL the name is the file's own.
    run = RunTool("'" + (dir / "pkg.bin") + "' http://127.0.0.1:9/pkg");
    ASSERT_EQ(0, run.exitCode);
    EXPECT_EQ("pkg.bin", Parse(run.output).get<std::string>("download.<xmlattr>.name"));
}

TEST(MakeManifest, RejectsWhatNoManifestCanCarry) {
    TempDir dir;
    WriteFile(dir / "f.bin", "data");
    WriteFile(dir / "empty.bin", "");
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += " http://127.0.0.1/download/f.exe";
    // Each line has one defect, in this order: no URL, eleven URLs, an ftp URL, a missing file, an
    // empty file, a version that is no number, an unknown option and an output path in a directory
    // that does not exist.
    const std::vector<std::string> lines = {
        "'" + (dir / "f.bin") + "'",
        "'" + (dir / "f.bin") + "'" + eleven,
        "'" + (dir / "f.bin") + "' ftp://127.0.0.1/download/f.exe",
        "'" + (dir / "missing.bin") + "' http://127.0.0.1/download/f.exe",
        "'" + (dir / "empty.bin") + "' http://127.0.0.1/download/f.exe",
        "--version x '" + (dir / "f.bin") + "' http://127.0.0.1/download/f.exe",
        "--colour red '" + (dir / "f.bin") + "' http://127.0.0.1/download/f.exe",
        "-o '" + (dir / "no/such/dir/m.xml") + "' '" + (dir / "f.bin") +
            "' http://127.0.0.1/download/f.exe",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        CommandRun run = RunTool(line);
        EXPECT_NE(0, run.exitCode);
        // A refused command must not leave part of a manifest on standard output, where a caller
        // could take it for a result.
        EXPECT_EQ("", run.output);
    }
}

}  // namespace
