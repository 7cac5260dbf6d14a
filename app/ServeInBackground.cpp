// Serving the clipboard from a child process of its own session, as a daemon does.
#include "app/ServeInBackground.h"

#include "app/CommandSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// The parent returns at once; the child goes on.
bool ServeInBackground() {
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0)
        std::_Exit(kDone); // the connection to the display is the child's now
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(null, fd);
    if (null > STDERR_FILENO)
        close(null);
    return true;
}
