// --format=html from the command line: the page of a sample, to standard output and to
// --output, dated by SOURCE_DATE_EPOCH as the page headers are, the same bytes each run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_NE(text.find("<th scope=\"row\">Initial ID</th><td>600 sec.</td></tr>"), std::string::npos);
    EXPECT_EQ(text.find("034D"), std::string::npos) << "no address without --addresses";
    EXPECT_TRUE(text.ends_with("</html>\n"));

    // A report named twice gets two sections, each with a place of its own.
    const CliRun twice = Telvaran({"--report=ee", "--format=html", Sample("standard")});
    EXPECT_NE(twice.out.find("<a href=\"#timers\">"), std::string::npos);
    EXPECT_NE(twice.out.find("<a href=\"#timers-2\">"), std::string::npos);
    EXPECT_NE(twice.out.find(" id=\"timers-2\" aria-labelledby=\"timers-2-title\">"), std::string::npos);
}

// Several dumps into a folder: a page each, named by its title or its dump, and an index
// of them all; a dump that does not load is listed without a page and sets the status.
TEST(HtmlPage, SeveralDumpsMakeAFolderOfPagesAndTheirIndex) {
    const testing::SourceDateVariable moment(testing::GoldenMoment);
    testing::ScratchFolder folder;
    const std::string sites = folder.File("sites") + "/";
    const std::string missing = folder.File("gone.hex");
    const std::vector<std::string> arguments = {"--report=e", "--format=html", "--output=" + sites,
                                                "--title=North Hill repeater", Sample("standard"), Sample("expanded"),
                                                missing};
    const CliRun run = Telvaran(arguments);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("gone.hex"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string index = testing::ReadFile(sites + "index.html");
    const std::string north = testing::ReadFile(sites + "north-hill-repeater.html");
    const std::string expanded = testing::ReadFile(sites + "expanded-e2prom.html");
    EXPECT_NE(index.find("<a href=\"north-hill-repeater.html\">North Hill repeater</a>"), std::string::npos);
    EXPECT_NE(index.find("<a href=\"expanded-e2prom.html\">"), std::string::npos);
    EXPECT_NE(index.find("<td>expanded, 512 rows</td><td>complete</td><td>ok</td>"), std::string::npos);
    EXPECT_NE(index.find("gone.hex</th>"), std::string::npos) << "listed, with no link";
    EXPECT_NE(index.find("unreadable: no page"), std::string::npos);
    // Each page is the page of its dump alone, titled, and links back.
    EXPECT_NE(north.find("<h1>North Hill repeater</h1>"), std::string::npos);
    EXPECT_NE(north.find("<a href=\"index.html\">All sites</a>"), std::string::npos);
    EXPECT_NE(expanded.find("<h1>KV-613 settings</h1>"), std::string::npos);
    EXPECT_NE(expanded.find("<dd>expanded, 512 rows</dd>"), std::string::npos);
    const std::string policy = "<meta http-equiv=\"Content-Security-Policy\"";
    for (const std::string* page : {&index, &north, &expanded}) EXPECT_NE(page->find(policy), std::string::npos);

    // The same dumps, the same bytes.
    Telvaran(arguments);
    EXPECT_EQ(testing::ReadFile(sites + "index.html"), index);
    EXPECT_EQ(testing::ReadFile(sites + "north-hill-repeater.html"), north);

    // One dump with a title to standard output; --addresses shows them.
    const CliRun titled = Telvaran({"--report=e", "--format=html", "--title=North Hill", "--addresses", Sample("standard")});
    ASSERT_EQ(titled.status, 0) << titled.err;
    EXPECT_NE(titled.out.find("<title>North Hill: KV-613 settings</title>"), std::string::npos);
    EXPECT_NE(titled.out.find("<th scope=\"row\">Initial ID</th><td>600 sec.</td><td class=\"address\">034D</td>"),
              std::string::npos);
}

}  // namespace
}  // namespace telvaran
