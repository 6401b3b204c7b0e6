#pragma once

// A stand-in for the cut (ftruncate) of a rewrite in place on a full btrfs,
// which may refuse a cut after it has cut, or refuse every cut. A test sets
// the fault and the count before the rewrite and puts FullDiskCut in its
// FileRewriteOps.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "FileRewrite.h"

namespace OrvaneTest {

// "": every cut cuts; "shortens then fails": the first cut cuts, then answers
// ENOSPC; "refused": every cut answers ENOSPC and cuts nothing.
inline std::string g_CutFault;
inline int g_Cuts = 0;  // cuts asked for

inline int FullDiskCut(int fd, off_t length)
{
    ++g_Cuts;
    if (g_CutFault == "refused" || (g_CutFault == "shortens then fails" && g_Cuts == 1)) {
        if (g_CutFault == "shortens then fails" && ftruncate(fd, length) != 0)
            std::fprintf(stderr, "ftruncate: %s\n", std::strerror(errno));
        errno = ENOSPC;
        return -1;
    }
    return SystemFileRewriteOps().cut(fd, length);
}

}  // namespace OrvaneTest
