// The Windows build's resource script under mingw-w64's windres: a rebuild after a file
// that the script includes changed must compile the script again, although the script's
// own text stays the same and windres writes no dependency file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/CommandRun.h"
#include "tests/support/TempDir.h"

using testsupport::CommandRun;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

bool HasWindres() { return RunCommand("command -v i686-w64-mingw32-windres").exitCode == 0; }

std::string Manifest(const std::string& marker) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<download version=\"1\" size=\"1\" "
           "name=\"" +
           marker + ".exe\"/>\n";
}

class ResourceScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasWindres()) GTEST_SKIP() << "mingw-w64 is not installed (scripts/bootstrap)";
        WriteFile(release / "release.list", "xml 501 manifest.xml\nxml 502 manifest.xml\n");
        WriteFile(release / "manifest.xml", Manifest("FirstRelease"));
        CommandRun configure =
            RunCommand("cmake -S " CV_SOURCE_DIR " -B " + build.Path() +
                       " -G Ninja -DCV_WINCHECK=ON -DCMAKE_TOOLCHAIN_FILE=" CV_SOURCE_DIR
                       "/cmake/mingw-i686.cmake -DCV_EXTRA_RESOURCE_LISTS=" +
                       release.Path() + "/release.list 2>&1");
        ASSERT_EQ(configure.exitCode, 0) << configure.output;
    }

    // Builds only the compiled resource script and returns its bytes.
    std::string BuildResources() {
        const std::string object = "CMakeFiles/cv_windows_objects.dir/clipvane.rc.res";
        CommandRun run =
            RunCommand("cmake --build " + build.Path() + " --target " + object + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadFile(build / object);
    }

    TempDir release;
    TempDir build;
};

TEST_F(ResourceScriptTest, ChangedManifestIsCompiledIntoTheRebuild) {
    ASSERT_NE(BuildResources().find("FirstRelease"), std::string::npos);

    WriteFile(release / "manifest.xml", Manifest("SecondRelease"));
    std::string rebuilt = BuildResources();
    EXPECT_NE(rebuilt.find("SecondRelease"), std::string::npos)
        << "the rebuild kept the old manifest";
    EXPECT_EQ(rebuilt.find("FirstRelease"), std::string::npos);
}

}  // namespace
