#pragma once
// Old files that a replacement must leave as they were in everything but their text:
// their mode, owner and group, an access list, a second hard link, a symbolic link, and a
// folder that may not be written. The report file and the cache run the same table through their writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Files.h"

namespace telvaran::testing {

// The ordinary user the superuser's tests hand files to or act as.
inline constexpr uid_t OtherUser = 65534;
inline constexpr gid_t OtherGroup = 65534;

struct OldFileCase {
    const char* what;
    mode_t mode;
    bool otherOwner;    // owned by OtherUser and OtherGroup, not by the writer (the superuser only)
    bool hardLinked;    // a second name, OTHER, for the same file
    bool symlinked;     // the name is a link to old/FILE
    bool lockedFolder;  // its folder may not be written by the writer, who may write the file
    bool accessList = false;  // OtherUser may also read and write it (setfacl -m u:nobody:rw)
};

inline const OldFileCase OldFileCases[] = {
    {"mode 0600", 0600, false, false, false, false},
    {"mode 0640 with the set-group-ID bit", 02640, false, false, false, false},
    {"another owner and group", 0640, true, false, false, false},
    {"a second hard link", 0600, false, true, false, false},
    {"a symbolic link", 0600, false, false, true, false},
    {"a folder that may not be written", 0644, false, false, false, true},
    // The mode's group bits become the list's mask (rw-); the group itself may only read.
    {"an access list", 0640, false, false, false, false, true},
};

// The access list of a file as the system stores it (version 2, then tag, permissions and
// id per entry, little-endian): the mode's entries and one for OtherUser.
inline std::vector<char> AccessListWithOtherUser(mode_t mode) {
    std::vector<char> list;
    const auto put = [&list](uint32_t value, int bytes) {
        for (int at = 0; at < bytes; ++at) list.push_back(static_cast<char>((value >> (8 * at)) & 0xFF));
    };
    const auto entry = [&put](uint16_t tag, uint16_t permissions, uint32_t id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    constexpr uint32_t NoId = 0xFFFFFFFF;
    put(2, 4);
    entry(0x01, (mode >> 6) & 7, NoId);  // the owner
    entry(0x02, 6, OtherUser);            // OtherUser: rw
    entry(0x04, (mode >> 3) & 7, NoId);  // the group
    entry(0x10, 6, NoId);                 // the mask: rw
    entry(0x20, mode & 7, NoId);          // others
    return list;
}

inline std::vector<char> AccessListOf(const std::filesystem::path& file) {
    std::vector<char> list(256);
    const ssize_t size = ::getxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size());
    list.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return list;
}

// Lays out the old file of each case in a folder of its own under scratch, replaces it by
// replace(path) (0 or the program's error code), and checks that the name holds newText
// and the file is still what it was. The superuser writes into the locked folder as
// OtherUser, for whom the folder's permissions count.
inline void ExpectEveryOldFileKeptAsItWas(const std::filesystem::path& scratch, const std::string& name,
                                          const std::string& oldText, const std::string& newText,
                                          const std::function<int(const std::string&)>& replace) {
    namespace fs = std::filesystem;
    const bool superuser = ::geteuid() == 0;
    fs::permissions(scratch, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    int index = 0;
    for (const OldFileCase& c : OldFileCases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && !superuser) continue;  // only the superuser may give a file away
        const fs::path folder = scratch / ("case" + std::to_string(++index));
        fs::create_directories(folder / "old");
        const fs::path named = folder / name;
        const fs::path file = c.symlinked ? folder / "old" / name : named;
        WriteText(file, oldText);
        if (c.symlinked) fs::create_symlink(fs::path("old") / name, named);
        if (c.hardLinked) fs::create_hard_link(file, folder / "OTHER");
        const bool asOtherUser = c.lockedFolder && superuser;
        const uid_t owner = c.otherOwner || asOtherUser ? OtherUser : ::geteuid();
        const gid_t group = c.otherOwner || asOtherUser ? OtherGroup : ::getegid();
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.accessList) {
            const std::vector<char> list = AccessListWithOtherUser(c.mode);
            ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0)
                << "the scratch folder's file system keeps no access lists";
        }
        const std::vector<char> accessList = AccessListOf(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        if (c.lockedFolder) fs::permissions(folder, readOnly);
        if (asOtherUser) {
            ASSERT_EQ(::seteuid(OtherUser), 0);
        }
        const int code = replace(named.string());
        if (asOtherUser) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        fs::permissions(folder, fs::perms::owner_all);

        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadFile(named), newText);
        EXPECT_EQ(fs::is_symlink(named), c.symlinked) << "the link was replaced by a file";
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        if (!c.accessList) {
            EXPECT_EQ(after.st_mode & 07777, c.mode);
        }
        EXPECT_EQ(AccessListOf(file), accessList) << "the access list was lost or changed";
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        if (c.hardLinked) {
            EXPECT_EQ(ReadFile(folder / "OTHER"), newText) << "the other name keeps the old text";
            EXPECT_EQ(after.st_nlink, 2u);
        }
        if (c.lockedFolder) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".telvaran-")) << entry.path();
    }
}

}  // namespace telvaran::testing
