#pragma once
// Spooler stand-ins for the printer tests: a shell script run as the printer command,
// which notes its process id (also its process group's id, as the printer channel starts
// every spooler in a group of its own), and a look at whether anything of that group
// still runs.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>


namespace telvaran::testing {

// Writes an executable script folder/spooler.sh and returns its path. Its body may call
// `noted`, which leaves the script's process id and its process group's id in folder/PID
// (whole, or not at all).
inline std::string WriteSpoolerScript(const std::string& folder, const std::string& body) {
    const std::string path = folder + "/spooler.sh";
    {
        std::ofstream script(path);
        script << "#!/bin/sh\ncd '" << folder << "' || exit 1\n"
               << "noted() { echo $$ $(cut -d' ' -f5 /proc/$$/stat) > PID.tmp && mv PID.tmp PID; }\n"
               << body << "\n";
    }
    chmod(path.c_str(), 0755);
    return path;
}

// A spooler named lp in folder/bin, found first in PATH while the object lives.
class FakeLp {
public:
    FakeLp(const std::string& folder, const std::string& body) : previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const std::string bin = folder + "/bin";
        mkdir(bin.c_str(), 0755);
        std::ofstream(bin + "/lp") << "#!/bin/sh\n" << body << "\n";
        chmod((bin + "/lp").c_str(), 0755);
        setenv("PATH", (bin + ":" + previousPath_).c_str(), 1);
    }
    ~FakeLp() { setenv("PATH", previousPath_.c_str(), 1); }
    FakeLp(const FakeLp&) = delete;
    FakeLp& operator=(const FakeLp&) = delete;

private:
    std::string previousPath_;
};

// The spooler's process id once it has noted it, else 0.
inline pid_t SpoolerId(const std::string& folder) {
    const std::string text = ReadFile(folder + "/PID");
    return text.empty() ? 0 : static_cast<pid_t>(std::atoi(text.c_str()));
}

// The spooler's process group as it noted it, else 0.
inline pid_t SpoolerGroup(const std::string& folder) {
    const std::string text = ReadFile(folder + "/PID");
    const size_t blank = text.find(' ');
    return blank == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(text.c_str() + blank + 1));
}

// Whether a process of the group still runs. Zombies do not count: a grandchild of the
// test is reaped by whatever adopted it, which need not be soon.
inline bool GroupRuns(pid_t group) {
    DIR* processes = opendir("/proc");
    if (!processes) return false;
    bool runs = false;
    while (dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) continue;
        char state = 0;
        int parent = 0, processGroup = 0;
        if (std::sscanf(stat.c_str() + nameEnd + 2, "%c %d %d", &state, &parent, &processGroup) != 3) continue;
        if (processGroup == group && state != 'Z' && state != 'X') runs = true;
    }
    closedir(processes);
    return runs;
}

// Waits until nothing of the group runs. The bound only keeps a broken build from
// hanging the test; a group that was sent SIGKILL ends long before it.
inline bool AwaitGroupGone(pid_t group) {
    for (int look = 0; look < 30000; ++look) {
        if (!GroupRuns(group)) return true;
        usleep(1000);
    }
    return false;
}

// The spooler that noted itself led a group of its own, and nothing of that group runs now.
inline void ExpectSpoolerStopped(const std::string& folder) {
    const pid_t spooler = SpoolerId(folder);
    ASSERT_NE(spooler, 0) << "the spooler never ran";
    ASSERT_EQ(SpoolerGroup(folder), spooler) << "the spooler was not started in a process group of its own";
    EXPECT_TRUE(AwaitGroupGone(spooler)) << "the spooler's process group still runs";
}

// Waits until the spooler has noted its process id; 0 if it never does.
inline pid_t AwaitSpoolerId(const std::string& folder) {
    for (int look = 0; look < 30000; ++look) {
        if (const pid_t id = SpoolerId(folder)) return id;
        usleep(1000);
    }
    return 0;
}

}  // namespace telvaran::testing
