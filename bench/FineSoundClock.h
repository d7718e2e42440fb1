#pragma once
// The test sound server's null sink plays in blocks of up to two seconds unless some client
// asks for low latency, as a sound card never does; a player following it would keep time
// in jumps. While one of these lives, a low-latency recording of the default output's
// monitor (thrown away) makes the sink keep time finely, like a real output.

#include <QProcess>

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
