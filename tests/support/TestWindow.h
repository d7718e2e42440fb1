#pragma once
// A plain X window of one colour on its own connection, for integration tests that need
// something on the screen: it can move, change colour and name its application.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tavren::test {

class TestWindow {
public:
    struct Options {
        int x = 0;
        int y = 0;
        int width = 100;
        int height = 100;
        std::uint32_t rgb = 0xff0000;
        std::string title = "Test window";
        std::optional<std::string> application{};   // the class part of WM_CLASS
        bool mapped = true;
        // A panel along the screen's top edge this tall, which the window manager keeps
        // out of the free area; 0: an ordinary window.
        int topPanel = 0;
    };

    explicit TestWindow(const Options& options);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    xcb_window_t id() const { return window_; }
    void moveTo(int x, int y);
    void fill(std::uint32_t rgb);
    void raise();
    void map();
    void unmap();
    // Returns once the server has handled everything sent so far.
    void sync();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    Options options_;
};

// Colour of one pixel of a 32-bit BGRX image, as 0xRRGGBB.
std::uint32_t pixelAt(const std::uint8_t* pixels, std::size_t bytesPerRow, int x, int y);

} // namespace tavren::test
