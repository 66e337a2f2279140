// Figures of the device link against ballsim on a pseudo-terminal: the time of one connect
// with the default settings, and the CPU that the stream thread uses at the real line rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "app/log_file.h"
#include "app/settings.h"
#include "bench_ballsim.h"
#include "device/device.h"
#include "device/device_connector.h"
#include "device/measure_thread.h"

namespace {
void BM_ConnectOneBallsimPort(benchmark::State& state) {
    Ballsim ball({});
    tSettings settings;  // default "Timeout", "CheckCount" and "CheckTimeout"
    settings.SetSettingByName(QStringLiteral("Ports"), ball.path);
    tDeviceConnector connector(&settings);
    connector.SetBatteryStep([](tDevice& device) { device.ReadBattery(); });
    for (auto _ : state) {
        tConnection connection;
        const QString failure = connector.ConnectDevice(connection);
        if (!failure.isEmpty()) state.SkipWithError("no device found");
    }
}
BENCHMARK(BM_ConnectOneBallsimPort)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StreamThreadAtTheLineRate(benchmark::State& state) {
    Ballsim ball({});
    tSettings settings;
    settings.SetSettingByName(QStringLiteral("Timeout"), QStringLiteral("0"));
    tDevice device(ball.path, &settings);
    QString error;
    if (!device.Open(error)) {
        state.SkipWithError("cannot open ballsim's terminal");
        return;
    }
    long long bytes = 0;
    long long cpuUs = 0;
    double seconds = 0;
    for (auto _ : state) {
        device.StartMeasure();
        const tMeasureThread& thread = *device.MeasureThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long long cpu0 = thread.CpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            tPacketQueue queue;
            device.TakePackets(queue);
            for (const tPacket& p : queue) bytes += p.Length();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        cpuUs += thread.CpuMicroseconds() - cpu0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device.StopMeasure();
    }
    state.counters["thread_cpu_percent"] = 100.0 * cpuUs / 1e6 / seconds;
    state.counters["bytes_per_second"] = bytes / seconds;
}
BENCHMARK(BM_StreamThreadAtTheLineRate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInQt(argc, argv); }
