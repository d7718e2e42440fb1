#pragma once
// Tells the main thread when microphones or cameras are connected or disconnected:
// PulseAudio reports sources that appear and vanish (monitors of outputs included, which
// listeners filter out when they reload), and the video device nodes in /dev are watched
// for /dev/video* entries that appear or vanish.

#include <QFileSystemWatcher>
#include <QObject>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace tavren {

class PulseConnection;

class CaptureDeviceWatcher : public QObject {
    Q_OBJECT

public:
    // Create on the main thread. Without a sound server only cameras are followed.
    explicit CaptureDeviceWatcher(std::filesystem::path deviceFolder = "/dev", QObject* parent = nullptr);
    ~CaptureDeviceWatcher() override;

signals:
    // One per change noticed; a device that comes and goes quickly may give two.
    void devicesChanged();

private:
    void watchSoundServer();
    void checkVideoDevices();
    std::set<std::string> videoDeviceNodes() const;

    const std::filesystem::path deviceFolder_;
    QFileSystemWatcher folderWatcher_;
    std::set<std::string> videoNodes_;
    std::unique_ptr<PulseConnection> connection_;
};

} // namespace tavren
