// The service's capture folder, worked on only through a handle of the folder
// itself: it must be a real directory (not a symbolic link) owned by the
// service, and every step below it is taken without following links, so no
// path can leave it between the check and the deletion. Any thread; each
// object is used by one thread.
#ifndef VELT_MEDIATOR_CAPTURE_FOLDER_H
#define VELT_MEDIATOR_CAPTURE_FOLDER_H

#include <string>
#include <vector>

class VELTCaptureFolder {
public:
    enum class State {
        Open,
        Missing,  // nothing there (it may be created)
        Refused   // a link, not a directory, or another owner's (logged)
    };
    enum class Removal {
        Removed,
        Outside,  // not an entry below the folder, or a link on the way or at the end
        Failed
    };

    explicit VELTCaptureFolder(const std::string& strDir);
    ~VELTCaptureFolder();
    VELTCaptureFolder(const VELTCaptureFolder&) = delete;
    VELTCaptureFolder& operator=(const VELTCaptureFolder&) = delete;

    State GetState() const { return m_eState; }

    // Names of the folder's own entries.
    std::vector<std::string> Entries() const;

    // Removes the entry strPath names: a path below the folder, spelt from the
    // folder's own path. A file goes, a directory with its contents.
    Removal RemovePath(const std::string& strPath) const;

    // Removes one entry of the folder by name.
    bool Remove(const std::string& strName) const;

private:
    std::string m_strDir;
    int m_nFd = -1;
    State m_eState = State::Missing;
};

#endif
