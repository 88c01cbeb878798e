/*
 * Works on the capture folder only through a file descriptor opened on the folder itself. The
 * constructor opens the path without following a final link and accepts it only if the effective
 * user owns it; otherwise State records Missing or Refused. Entries, Remove and RemovePath all
 * refuse to act when the folder did not open. Every lookup below the folder goes through openat or
 * fstatat with no-follow flags, and deletion (RemoveAt) descends by descriptor, so renaming a path
 * during the work cannot redirect it outside the folder.
 */
#include "VELTCaptureFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "VELTLog.h"

namespace fs = std::filesystem;

namespace {

// O_NOFOLLOW makes opening a symbolic link fail, and O_DIRECTORY makes opening anything but a
// directory fail.
const int kOpenDir = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Entry names of an open directory; the handle itself stays open.
std::vector<std::string> ListDir(int nFd)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given, and closedir closes it. Working on a
    // duplicate keeps the caller's descriptor open.
    const int nCopy = dup(nFd);
    if (nCopy < 0) {
        return names;
    }
    DIR* dir = fdopendir(nCopy);
    if (dir == nullptr) {
        close(nCopy);
        return names;
    }
    // The "." and ".." entries are dropped, so the caller never removes the folder itself or its
    // parent by name.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

// Removes name below nParent without following links: a link goes itself,
// a directory with everything in it.
bool RemoveAt(int nParent, const std::string& name)
{
    struct stat info;
    if (fstatat(nParent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    // A non-directory, a symbolic link included, is unlinked itself. Because fstatat does not
    // follow the link, its target is untouched.
    if (!S_ISDIR(info.st_mode)) {
        return unlinkat(nParent, name.c_str(), 0) == 0;
    }
    const int nFd = openat(nParent, name.c_str(), kOpenDir);
    if (nFd < 0) {
        return false;
    }
    bool bAll = true;
    // RemoveAt is called before `&& bAll`, so one failing child does not stop the others from
    // being tried. The directory itself is removed only if every child went.
    for (const std::string& child : ListDir(nFd)) {
        bAll = RemoveAt(nFd, child) && bAll;
    }
    close(nFd);
    return bAll && unlinkat(nParent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

VELTCaptureFolder::VELTCaptureFolder(const std::string& strDir) : m_strDir(strDir)
{
    // A trailing "/" would make the system follow a link in the last place.
    std::string strOpened = strDir;
    while (strOpened.size() > 1 && strOpened.back() == '/') {
        strOpened.pop_back();
    }
    // For example, "/data/cap//" is opened as "/data/cap", while "/" stays "/".
    m_nFd = open(strOpened.c_str(), kOpenDir);
    if (m_nFd < 0) {
        // Only a path that does not exist counts as Missing. A link (which fails with O_NOFOLLOW),
        // a file, or a permission error is Refused.
        if (errno == ENOENT) {
            m_eState = State::Missing;
            return;
        }
        VELT_LOGE("capture folder [%s] is not a directory of its own: refused", strDir.c_str());
        m_eState = State::Refused;
        return;
    }
    struct stat info;
    // A folder the service does not own is closed again, so m_nFd stays -1 and every later
    // operation refuses to act.
    if (fstat(m_nFd, &info) != 0 || info.st_uid != geteuid()) {
        VELT_LOGE("capture folder [%s] belongs to another user: refused", strDir.c_str());
        close(m_nFd);
        m_nFd = -1;
        m_eState = State::Refused;
        return;
    }
    m_eState = State::Open;
}

VELTCaptureFolder::~VELTCaptureFolder()
{
    if (m_nFd >= 0) {
        close(m_nFd);
    }
}

std::vector<std::string> VELTCaptureFolder::Entries() const
{
    // A folder that did not open lists as empty.
    return m_nFd >= 0 ? ListDir(m_nFd) : std::vector<std::string>();
}

bool VELTCaptureFolder::Remove(const std::string& strName) const
{
    // The name must be a single entry of the folder: "a/b", "." and ".." are refused before
    // anything on disk is touched.
    return m_nFd >= 0 && strName.find('/') == std::string::npos && strName != "." && strName != ".." &&
           RemoveAt(m_nFd, strName);
}

VELTCaptureFolder::Removal VELTCaptureFolder::RemovePath(const std::string& strPath) const
{
    if (m_nFd < 0) {
        return Removal::Failed;
    }
    // Spelt from the folder's path, "." and ".." taken away without looking at the disk.
    auto normal = [](const std::string& text) {
        fs::path path = fs::path(text).lexically_normal();
        return path.has_filename() ? path : path.parent_path();  // "a/b/" is "a/b"
    };
    const fs::path dir = normal(m_strDir);
    const fs::path target = normal(strPath);
    const fs::path relative = target.lexically_relative(dir);
    // Example: folder "/data/cap/" and path "/data/cap/x/y.jpg" give the relative path "x/y.jpg".
    // "/data/cap/../z" normalises to "/data/z", whose relative path is "../z", so it is Outside.
    // The folder's own path gives ".", also Outside. A relative path compared with an absolute
    // folder gives an empty result, also Outside.
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") {
        return Removal::Outside;
    }
    std::vector<std::string> parts;
    for (const fs::path& part : relative) {
        if (!part.empty()) {
            parts.push_back(part.string());
        }
    }
    if (parts.empty()) {
        return Removal::Outside;
    }
    // Each folder on the way is opened without following a link.
    int nParent = dup(m_nFd);
    // Each step opens the next directory by name under the previous one and closes the previous
    // one. A missing directory or a link on the way makes openat fail and ends the loop with
    // nParent at -1.
    for (size_t i = 0; i + 1 < parts.size() && nParent >= 0; ++i) {
        const int nNext = openat(nParent, parts[i].c_str(), kOpenDir);
        close(nParent);
        nParent = nNext;
    }
    // A path whose directories cannot all be opened is reported as Outside, even when an entry is
    // simply missing.
    if (nParent < 0) {
        return Removal::Outside;
    }
    struct stat info;
    Removal eResult = Removal::Failed;
    if (fstatat(nParent, parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        eResult = Removal::Failed;
    } else if (S_ISLNK(info.st_mode)) {
        eResult = Removal::Outside;
    } else {
        eResult = RemoveAt(nParent, parts.back()) ? Removal::Removed : Removal::Failed;
    }
    close(nParent);
    return eResult;
}
