// --format=html from the command line: the page of a sample, to standard output and to
// --output, dated by SOURCE_DATE_EPOCH as the page headers are, the same bytes each run.
#include <gtest/gtest.h>

#include <string>

#include "support/CommandLineRun.h"
#include "support/Files.h"

namespace telvaran {
namespace {

using testing::CliRun;
using testing::Sample;
using testing::Telvaran;

TEST(HtmlPage, IsDatedAsThePagesAndTheSameBytesEachRun) {
    const testing::SourceDateVariable moment(testing::GoldenMoment);
    const CliRun page = Telvaran({"--report", "p", "--format=html", Sample("expanded")});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("<time datetime=\"2026-12-22T10:00:00\">12-22-2026 10:00:00</time>"), std::string::npos);
    EXPECT_NE(page.out.find("<dd>expanded, 512 rows</dd>"), std::string::npos);
    EXPECT_NE(page.out.find("<dd>complete</dd>"), std::string::npos);
    EXPECT_EQ(page.out, Telvaran({"--report", "p", "--format=html", Sample("expanded")}).out);

    // One report, and to a file: the same page as on standard output.
    testing::ScratchFolder folder;
    const std::string file = folder.File("club.html");
    const CliRun written = Telvaran({"--report=eh", "--format=html", "--output=" + file, Sample("standard")});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string text = testing::ReadFile(file);
    EXPECT_EQ(text, Telvaran({"--report=eh", "--format=html", Sample("standard")}).out);
    EXPECT_NE(text.find("<a href=\"#timers\">Timers</a>"), std::string::npos);
    EXPECT_NE(text.find("<a href=\"#scheduler\">"), std::string::npos);
    EXPECT_EQ(text.find("#messages"), std::string::npos);
    EXPECT_NE(text.find("<th scope=\"row\">Initial ID</th><td>600 sec.</td><td class=\"address\">034D</td>"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("</html>\n"));

    // A report named twice gets two sections, each with a place of its own.
    const CliRun twice = Telvaran({"--report=ee", "--format=html", Sample("standard")});
    EXPECT_NE(twice.out.find("<a href=\"#timers\">"), std::string::npos);
    EXPECT_NE(twice.out.find("<a href=\"#timers-2\">"), std::string::npos);
    EXPECT_NE(twice.out.find(" id=\"timers-2\" aria-labelledby=\"timers-2-title\">"), std::string::npos);
}

}  // namespace
}  // namespace telvaran
