// Reading and validating a model file of 100 models of 4 KiB from disk
// (target: below 5 ms).
#include "model/ModelFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// The fixture is built and written once, before the timed loop, so only readFile and its checks
// are measured.
void BM_ReadHundredModelFile(benchmark::State& state) {
    ModelFile f;
    f.productId = 0x8E00;
    for (int k = 0; k < 100; ++k) {
        // Model k is filled with byte k, and its record's offset is k × 4096, which is exactly
        // where the model sits in modelData.
        QByteArray data(4096, char(k));
        f.modelData += data;
        f.records.append({QByteArray("MODEL ") + QByteArray::number(k), quint32(k), 8, quint32(k * 4096), 4096});
    }
    f.systemData = QByteArray(1024, 'S');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hundred.kvdll"));
    if (!f.writeFile(path)) {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    for (auto _ : state) {
        ModelFile in;
        if (ModelFile::readFile(path, &in) != ModelFile::ReadResult::Ok || in.records.size() != 100)
            state.SkipWithError("the fixture was not read");
        // DoNotOptimize keeps the read data in use, so the read cannot be dropped as dead work.
        benchmark::DoNotOptimize(in.modelData.constData());
    }
}
// Results are in microseconds because the target is below 5 ms.
BENCHMARK(BM_ReadHundredModelFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
