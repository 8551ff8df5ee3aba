// Loading a large device catalogue and both product-ID lists.
#include "data/DataManager.h"
#include "data/DeviceCatalogue.h"
#include "data/ProductIdLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <benchmark/benchmark.h>

namespace {
// Benchmarks loading a generated catalogue and both product-ID lists. main writes the fixtures
// into a temporary directory before running Google Benchmark. The benchmark reads them back
// through DataManager on each iteration, then checks that everything was read. g_dir carries the
// directory to the benchmark function, which receives only its State.
QTemporaryDir* g_dir = nullptr;

void writeFixtures(const QString& dir) {
    // The INI holds 200 direct devices with 50 entries each, 10000 in all, and is encoded as
    // GB2312 when written.
    QString ini = QStringLiteral("[SettingFile]\nDirect=http://127.0.0.1/p/direct.png\n[Direct]\nnum=200\n");
    for (int i = 1; i <= 200; ++i) {
        ini += QStringLiteral("[Direct%1]\nname=遥控器%1\nphoto=http://127.0.0.1/p/%1.png\nnum=50\n").arg(i);
        for (int j = 1; j <= 50; ++j)
            ini += QStringLiteral("tips%2=第%2版说明\ndown%2=http://127.0.0.1/d/%1_%2.pdf\nhelp%2=h%2\n"
                                  "bin%2=http://127.0.0.1/fw/tx%1_v%2.bin\nfalsh%2=\n")
                       .arg(i)
                       .arg(j);
    }
    ini += QStringLiteral("[indirect]\nnum=0\n");
    QFile f(dir + QStringLiteral("/OnlineDevice.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(QTextCodec::codecForName("GB2312")->fromUnicode(ini));
    f.close();
    QByteArray tx = "name,pid,fw,exp,imp,hollcat,type\n", rx = "name,id,a,b,c,d,e,f,g\n";
    for (int i = 0; i < 1000; ++i) {
        // The transmitter ID is 0x8E00 + i in lower-case hex padded to four characters: i = 999
        // gives 91e7.
        tx += QStringLiteral("遥控器%1,`%2,1.0,1,1,x,1\n").arg(i).arg(0x8E00 + i, 4, 16).toUtf8();
        rx += QStringLiteral("RX%1,0x%2,t,1,2,3,4,5,6\n").arg(i).arg(i, 0, 16).toUtf8();
    }
    QFile t(dir + QStringLiteral("/Product_ID_List._Sendor.csv"));
    t.open(QIODevice::WriteOnly);
    t.write(tx);
    QFile r(dir + QStringLiteral("/Product_ID_List.csv"));
    r.open(QIODevice::WriteOnly);
    r.write(rx);
}

void BM_LoadCatalogueAndIdLists(benchmark::State& state) {
    DataManager* dm = DataManager::instance();
    for (auto _ : state) {
        dm->reset();
        dm->fileDirectory = g_dir->path() + QStringLiteral("/");
        dm->systemDirectory = g_dir->path() + QStringLiteral("/");
        DeviceCatalogue::loadDeviceCatalogue(dm);
        ProductIdLists::loadReceiverIdList(dm);
        ProductIdLists::loadTransmitterIdList(dm);
        benchmark::DoNotOptimize(dm->directDevices.size());
    }
    // The check expects exactly the counts writeFixtures produced; any shortfall marks the run as
    // an error instead of reporting a time.
    if (dm->directDevices.size() != 200 || dm->directDevices.last().bin.size() != 50 ||
        dm->transmitterIdList.size() != 1000 || dm->receiverIdList.size() != 1000)
        state.SkipWithError("catalogue not read completely");
}
BENCHMARK(BM_LoadCatalogueAndIdLists)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    // The Qt application object exists before the fixtures are written and the benchmarks run.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    writeFixtures(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
