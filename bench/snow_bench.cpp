// One tick of the snow (325 flakes, ten steps, every dot drawn) on a 1920 x 1080 screen.
#include "accessories/SnowModel.h"

#include <QImage>
#include <benchmark/benchmark.h>

static void BM_SnowTick(benchmark::State &bench)
{
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(Qt::black);
    SnowModel model(1920 * 15, 1080 * 15, 42);
    for (auto _ : bench) {
        model.tick([&](int x, int y, int grey) {
            const int px = x / 15, py = y / 15;
            if (px >= 0 && py >= 0 && px < 1920 && py < 1080)
                screen.setPixel(px, py, qRgb(grey, grey, grey));
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnowTick)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
