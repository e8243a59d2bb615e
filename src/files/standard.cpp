// SPDX-License-Identifier: GPL-3.0-or-later
// Closed standard descriptors filled with /dev/null.
#include "files/standard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace files {

bool fillStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is the closed one, as the lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened != fd) {
            if (opened >= 0) {
                ::close(opened);
            }
            return false;
        }
    }
    return true;
}

}  // namespace files
