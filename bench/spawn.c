/* Runs one command for a bench and reports on descriptor 3: wall seconds from fork to reap, user +
 * system seconds, peak resident kB and exit status. The command is forked from this small process,
 * not from the bench itself: the kernel counts the memory a child shares with its parent at fork
 * in the child's peak, which would put a large bench's own memory into every figure.
 * Usage: bench_spawn 0|1 COMMAND [ARG ...]  (1 keeps the command's standard output) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int keep = argv[1][0] == '1';
    const double t0 = now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(3);
        if (!keep) {
            const int n = open("/dev/null", O_WRONLY);
            if (n < 0 || dup2(n, 1) < 0)
                _exit(126);
        }
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage u;
    if (pid < 0 || wait4(pid, &status, 0, &u) < 0)
        return 1;
    const double seconds = now() - t0;
    const double cpu = (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    dprintf(3, "%.9f %.6f %ld %d\n", seconds, cpu, u.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
