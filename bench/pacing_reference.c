/* The reference for the link's pacing: replays a list of sleeps (one
 * millisecond count per line on standard input) with plain relative
 * clock_nanosleep calls, and prints the wall time and the CPU time used. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

static double nowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(void) {
    size_t count = 0, capacity = 1024;
    long* sleeps = malloc(capacity * sizeof *sleeps);
    long ms;
    if (!sleeps)
        return 1;
    while (scanf("%ld", &ms) == 1) {
        if (count == capacity) {
            long* grown = realloc(sleeps, 2 * capacity * sizeof *sleeps);
            if (!grown)
                return 1;
            sleeps = grown;
            capacity *= 2;
        }
        sleeps[count++] = ms;
    }
    double start = nowMs();
    for (size_t i = 0; i < count; ++i) {
        struct timespec req = {sleeps[i] / 1000, (sleeps[i] % 1000) * 1000000L}, rem;
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &req, &rem) == EINTR)
            req = rem;
    }
    double wall = nowMs() - start;
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    double cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    printf("%zu %.3f %.3f\n", count, wall, cpu);
    free(sleeps);
    return 0;
}
