#pragma once
// The test sound server's null sink plays in blocks of up to two seconds unless some client
// asks for low latency, as a sound card never does; a player following it would keep time
// in jumps. While one of these lives, a low-latency recording of the default output's
// monitor (thrown away) makes the sink keep time finely, like a real output.

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

class FineSoundClock {
public:
    FineSoundClock()
    {
        monitor_.setStandardOutputFile(QProcess::nullDevice());
        monitor_.start("parec", {"--latency-msec=10", "--device=@DEFAULT_MONITOR@"});
        monitor_.waitForStarted();
    }
    ~FineSoundClock()
    {
        monitor_.kill();
        monitor_.waitForFinished();
    }
    FineSoundClock(const FineSoundClock&) = delete;
    FineSoundClock& operator=(const FineSoundClock&) = delete;

private:
    QProcess monitor_;
};

// The main function of the playback benchmarks: a widget application (offscreen when there
// is no display) whose sound keeps fine time while the benchmarks run.
inline int runPlaybackBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const FineSoundClock soundClock;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
