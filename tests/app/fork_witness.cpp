// Preloaded into the game program by its start-up test: before every fork the program makes, appends
// the number of threads it has to the file named by ZD_FORK_WITNESS_LOG, one line a fork.

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

void beforeFork() {
    const char* log = getenv("ZD_FORK_WITNESS_LOG");
    if (log == nullptr)
        return;
    int threads = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks))
            threads += task->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    const std::string line = std::to_string(threads) + "\n";
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

__attribute__((constructor)) void watchForks() { pthread_atfork(beforeFork, nullptr, nullptr); }

} // namespace
