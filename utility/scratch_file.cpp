/*
 * Finds a folder that only the user can write to, makes it if needed, and leaves an empty,
 * user-owned regular file there whose path the parameter-block tools are given; if any check
 * fails, the result is an empty path.
 */
#include "scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tesso {

namespace {

constexpr const char* kScratchName = "/temp.pib";

// A folder that is the user's own and nobody else may write into.
bool IsPrivateFolder(const std::string& path) {
    // lstat rather than stat, so a symbolic link is never taken as the folder itself; a relative
    // path is refused before it is looked at.
    struct stat status {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakeFolder(const std::string& path) {
    // EEXIST counts as success because the folder is usually there already; for the final folder,
    // IsPrivateFolder then checks what it actually is.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string ScratchFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && IsPrivateFolder(runtime))
        return runtime;
    std::string cache;
    if (const char* cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome != nullptr && cacheHome[0] == '/')
        cache = cacheHome;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        cache = std::string(home) + "/.cache";
    else
        return {};
    // The parent cache folder is made if missing but never checked itself; only this folder has to
    // be private.
    const std::string folder = cache + "/tesso-utility";
    if (!MakeFolder(cache) || !MakeFolder(folder) || !IsPrivateFolder(folder))
        return {};
    return folder;
}

}  // namespace

std::string PrepareScratchBlockFile() {
    const std::string folder = ScratchFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + kScratchName;
    // O_NONBLOCK keeps open from hanging if a FIFO sits at this path; the fstat check below then
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return {};
    struct stat status {};
    // A link count of exactly 1 refuses a hard link to some other file, which truncating would
    // otherwise empty.
    const bool isOwnFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
                           status.st_nlink == 1;
    // The mode is set again because an existing file keeps its old mode despite the 0600 given to
    // open. The file is emptied only after every check passes, and the descriptor is closed
    // whatever the outcome, since the tools open the path themselves.
    const bool isReady = isOwnFile && ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, 0) == 0;
    ::close(fd);
    return isReady ? path : std::string();
}

}  // namespace tesso
