// The report file channel: the old file is replaced only by a complete report, links keep
// their link, devices and pipes are written as they stand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Channel.h"
#include "platform/HostError.h"
#include "support/OldFiles.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFile;

constexpr char OldReport[] = "last week's report\n\f";

class ReportFileChannelTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // The reports being written, named or not, and where they stand.
    std::vector<fs::path> Temporaries() const {
        std::vector<fs::path> places;
        for (const auto& file : testing::FilesBeingWritten(folder_, ".telvaran-report-")) places.push_back(file.place);
        return places;
    }

    testing::ScratchFolder scratch_;
    const fs::path folder_ = scratch_.path;
};

TEST_F(ReportFileChannelTest, TheOldReportStaysUntilTheNewOneIsClosed) {
    Write("A.PRT", OldReport);
    auto file = OpenReportFile(Path("A.PRT"));
    file->write("new page\n\f");
    EXPECT_EQ(ReadFile(Path("A.PRT")), OldReport) << "replaced before the report was complete";
    const std::vector<fs::path> written = Temporaries();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].parent_path(), folder_) << "the new report is written beside the old one";
    file->close();
    EXPECT_EQ(file->errorCode(), 0);
    EXPECT_EQ(ReadFile(Path("A.PRT")), "new page\n\f");
    EXPECT_TRUE(Temporaries().empty());
}

// Every way a report can end without being complete leaves the old file and no temporary.
TEST_F(ReportFileChannelTest, AReportThatDoesNotCompleteLeavesTheOldFile) {
    const struct {
        const char* what;
        void (*end)(std::unique_ptr<Channel>&);
        int code;
    } endings[] = {
        {"abandoned", [](std::unique_ptr<Channel>& file) { file->abandon(); }, 0},
        {"dropped without close", [](std::unique_ptr<Channel>& file) { file.reset(); }, 0},
        // A file-size limit stands in for a full disk; it works for every user.
        {"a write that fails, then close",
         [](std::unique_ptr<Channel>& file) {
             {
                 const FileSizeLimit limit(1024);
                 file->write(std::string(4096, 'x'));
                 file->write("more\n");
             }
             file->close();
         },
         57},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        Write("A.PRT", OldReport);
        auto file = OpenReportFile(Path("A.PRT"));
        file->write("the first page\n\f");
        ending.end(file);
        if (file) {
            EXPECT_EQ(file->errorCode(), ending.code);
        }
        EXPECT_EQ(ReadFile(Path("A.PRT")), OldReport);
        EXPECT_TRUE(Temporaries().empty());
    }
}

TEST_F(ReportFileChannelTest, ANewReportHasThePermissionsOfAPlainlyCreatedFile) {
    const mode_t previous = ::umask(027);
    auto file = OpenReportFile(Path("NEW.PRT"));
    file->write("page\n\f");
    file->close();
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(Path("NEW.PRT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A replaced report is the old file in all but its text: mode, owner, group and links.
TEST_F(ReportFileChannelTest, AReplacedReportKeepsItsModeOwnerAndLinks) {
    testing::ExpectEveryOldFileKeptAsItWas(folder_, "ACCESS.PRT", OldReport, "new page\n\f", [](const std::string& path) {
        auto file = OpenReportFile(path);
        file->write("new page\n\f");
        file->close();
        return file->errorCode();
    });
}

// The name stays a link; the file it points to (through a chain, relative or absolute,
// or not there yet) is replaced, its temporary beside it.
TEST_F(ReportFileChannelTest, ALinkKeepsItsLinkAndItsTargetIsReplaced) {
    fs::create_directories(folder_ / "keep" / "reports");
    const struct {
        const char* what;
        fs::path linkTo;  // what A.PRT points to
        const char* target;
        bool targetExists;
    } links[] = {
        {"relative link", "keep/reports/LAST.PRT", "keep/reports/LAST.PRT", true},
        {"absolute link", folder_ / "keep/reports/LAST.PRT", "keep/reports/LAST.PRT", true},
        {"chain of links", "keep/B.PRT", "keep/reports/LAST.PRT", true},  // keep/B.PRT -> reports/LAST.PRT
        {"dangling link", "keep/reports/MISSING.PRT", "keep/reports/MISSING.PRT", false},
    };
    fs::create_symlink("reports/LAST.PRT", folder_ / "keep" / "B.PRT");
    for (const auto& link : links) {
        SCOPED_TRACE(link.what);
        fs::remove(folder_ / "A.PRT");
        fs::remove(folder_ / "keep/reports/MISSING.PRT");
        Write("keep/reports/LAST.PRT", OldReport);
        fs::create_symlink(link.linkTo, folder_ / "A.PRT");

        auto file = OpenReportFile(Path("A.PRT"));
        file->write("new page\n\f");
        const std::vector<fs::path> written = Temporaries();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].parent_path(), folder_ / "keep" / "reports");
        file->close();
        EXPECT_EQ(file->errorCode(), 0);
        EXPECT_TRUE(fs::is_symlink(folder_ / "A.PRT"));
        EXPECT_EQ(fs::read_symlink(folder_ / "A.PRT"), link.linkTo);
        EXPECT_TRUE(fs::is_symlink(folder_ / "keep" / "B.PRT"));
        EXPECT_EQ(ReadFile(Path(link.target)), "new page\n\f");
        if (link.targetExists) {
            EXPECT_EQ(ReadFile(Path("keep/reports/LAST.PRT")), "new page\n\f");
        } else {
            EXPECT_EQ(ReadFile(Path("keep/reports/LAST.PRT")), OldReport);
        }
        EXPECT_TRUE(Temporaries().empty());
    }
}

// A named pipe is written as it stands: the reader gets the text as it is written, and
// the pipe is still a pipe afterwards. The reader is opened without waiting, so a channel
// that put a file in the pipe's place fails the test instead of hanging it.
TEST_F(ReportFileChannelTest, ANamedPipeIsWrittenDirectly) {
    ASSERT_EQ(::mkfifo(Path("PIPE.PRT").c_str(), 0600), 0);
    const int reader = ::open(Path("PIPE.PRT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto file = OpenReportFile(Path("PIPE.PRT"));
    file->write("one\n");
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 4) << "the pipe got nothing before close";
    EXPECT_TRUE(Temporaries().empty());
    file->write("two\f");
    file->close();
    EXPECT_EQ(file->errorCode(), 0);
    EXPECT_EQ(::read(reader, got + 4, sizeof got - 4), 4);
    EXPECT_EQ(std::string(got), "one\ntwo\f");
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(::lstat(Path("PIPE.PRT").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A file the user may not write is not replaced by renaming over it either. The
// superuser may write anything, so the test runs as an ordinary user.
TEST_F(ReportFileChannelTest, AnOldReportThatMayNotBeWrittenIsKept) {
    Write("LOCKED.PRT", OldReport);
    fs::permissions(Path("LOCKED.PRT"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        fs::permissions(folder_, fs::perms::all);
        if (::seteuid(65534) != 0) GTEST_SKIP() << "running as root and cannot become an ordinary user";
    }
    auto file = OpenReportFile(Path("LOCKED.PRT"));
    file->write("new page\n\f");
    file->close();
    if (superuser) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(file->errorCode(), errorcode::PermissionDenied);
    EXPECT_EQ(ReadFile(Path("LOCKED.PRT")), OldReport);
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ReportFileChannelTest, AFileToKeepIsRefusedAsExistingAndLeftAlone) {
    Write("E2PROM.HEX", ":dump\r\n");
    fs::create_symlink("E2PROM.HEX", folder_ / "A.PRT");
    auto file = OpenReportFile(Path("A.PRT"), {Path("speech.dat"), Path("E2PROM.HEX")});
    file->write("page\n\f");
    file->close();
    EXPECT_EQ(file->errorCode(), errorcode::FileAlreadyExists);
    EXPECT_EQ(ReadFile(Path("E2PROM.HEX")), ":dump\r\n");
    EXPECT_TRUE(fs::is_symlink(folder_ / "A.PRT"));
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ReportFileChannelTest, SameFileMeansTheSameFileByAnyNameOrTheSamePlaceWhenMissing) {
    fs::create_directories(folder_ / "sub");
    Write("DUMP.HEX", ":dump\r\n");
    Write("OTHER.HEX", ":dump\r\n");
    fs::create_hard_link(folder_ / "DUMP.HEX", folder_ / "HARD.HEX");
    fs::create_symlink("DUMP.HEX", folder_ / "LINK.PRT");
    fs::create_symlink("MISSING.DAT", folder_ / "DANGLING.PRT");
    const struct {
        std::string output, file;
        bool same;
    } cases[] = {
        {Path("DUMP.HEX"), Path("DUMP.HEX"), true},
        {Path("sub/../DUMP.HEX"), Path("./DUMP.HEX"), true},
        {Path("HARD.HEX"), Path("DUMP.HEX"), true},
        {Path("LINK.PRT"), Path("DUMP.HEX"), true},
        {Path("OTHER.HEX"), Path("DUMP.HEX"), false},  // the same bytes are not the same file
        {Path("MISSING.DAT"), Path("sub/../MISSING.DAT"), true},
        {Path("DANGLING.PRT"), Path("MISSING.DAT"), true},
        {Path("MISSING.DAT"), Path("OTHER.DAT"), false},
        {Path("MISSING.DAT"), Path("DUMP.HEX"), false},
        {Path("DUMP.HEX"), "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesSameFile(c.output, c.file), c.same) << c.output << " and " << c.file;
}

}  // namespace
}  // namespace telvaran
