// Counting wrappers of the C library's fsync, fdatasync and realpath for this
// program: the program's own code and the Qt libraries it loads call these,
// and forward to the C library's own. Kept apart from the headers that
// declare them (and from their fortified inline forms).
#include "syscounters.h"

#include <dlfcn.h>

namespace {

long g_syncs = 0;
long g_realpaths = 0;

template<typename F>
F counterNext(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

long syscounters::syncs()
{
    return g_syncs;
}

long syscounters::realpaths()
{
    return g_realpaths;
}

extern "C" {

int fsync(int fd)
{
    static const auto next = counterNext<int (*)(int)>("fsync");
    ++g_syncs;
    return next(fd);
}

int fdatasync(int fd)
{
    static const auto next = counterNext<int (*)(int)>("fdatasync");
    ++g_syncs;
    return next(fd);
}

char *realpath(const char *path, char *resolved) noexcept
{
    static const auto next = counterNext<char *(*)(const char *, char *)>("realpath");
    ++g_realpaths;
    return next(path, resolved);
}

char *__realpath_chk(const char *path, char *resolved, unsigned long size) noexcept
{
    static const auto next = counterNext<char *(*)(const char *, char *, unsigned long)>("__realpath_chk");
    ++g_realpaths;
    return next(path, resolved, size);
}

} // extern "C"
