// The close record names the system's language for every locale the system knows,
// not only for the setup's own interface languages.
#include <gtest/gtest.h>

#include "tests/stats/StatsFixture.h"

namespace {

using statstest::ReporterFixture;

TEST_F(ReporterFixture, SystemLanguageIsFilledForLocalesBeyondTheInterfaceLanguages) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {
        {"ko_KR.UTF-8", "Korean"},    {"tr_TR.UTF-8", "Turkish"},  {"th_TH.UTF-8", "Thai"},
        {"el_GR.UTF-8", "Greek"},     {"hy_AM.UTF-8", "Armenian"}, {"sw_KE.UTF-8", "Swahili"},
        {"ast_ES.UTF-8", "Asturian"}, {"nl_NL.UTF-8", "Dutch"},    {"en_US.UTF-8", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        testsupport::ScopedEnv session("LC_ALL", c.locale);
        const size_t before = StatsPosts().size();
        ASSERT_TRUE(MakeReporter()->SendCloseReport(CloseInfo()));
        auto posts = StatsPosts();
        ASSERT_EQ(posts.size(), before + 1);
        CJsonObject install = Member(Document(posts.back()), "install");
        EXPECT_EQ(Text(install, "system_language"), c.language);
    }
}

}  // namespace
