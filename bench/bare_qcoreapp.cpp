// The smallest Qt console program: the yardstick bench_startup measures the
// command-line tool's start against.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::puts("usage: bare");
    return 0;
}
