#pragma once
// Runs fn in a thread of its own, as root under the file-system identity of
// the unprivileged user 65534 ("nobody"), so that permissions apply to it
// (root ignores them); as anybody else it simply runs fn. False when that
// identity cannot be taken (fn has not run then).
#include <functional>
#include <thread>

#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

inline bool runAsOtherUser(const std::function<void()> &fn)
{
    if (::geteuid() != 0) {
        fn();
        return true;
    }
    bool ran = false;
    std::thread t([&] {
        const uid_t nobody = 65534;
        const int oldGid = ::setfsgid(nobody);
        const int oldUid = ::setfsuid(nobody);
        // setfsuid(-1) changes nothing and tells the identity in force.
        if (::setfsuid(uid_t(-1)) == int(nobody) && ::setfsgid(gid_t(-1)) == int(nobody)) {
            fn();
            ran = true;
        }
        ::setfsuid(uid_t(oldUid));
        ::setfsgid(gid_t(oldGid));
    });
    t.join();
    return ran;
}

} // namespace testsupport
