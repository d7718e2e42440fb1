/*
 * Puts a plain X window on the screen through its own xcb connection. The constructor sets the
 * title, class, process id and any panel properties before mapping, so that a window manager finds
 * them when the window appears, and then waits for the server. The methods that change the window
 * later only flush their requests; a test that needs them handled calls sync afterwards. pixelAt
 * stands apart and reads colours from a pixel buffer.
 */
#include "support/TestWindow.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace tavren::test {

TestWindow::TestWindow(const Options& options)
    : options_(options)
{
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect doesn't return null on failure, so the error has to be asked for.
    if (xcb_connection_has_error(connection_)) {
        throw std::runtime_error("TestWindow: no X display");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {options.rgb};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<int16_t>(options.x),
                      static_cast<int16_t>(options.y), static_cast<uint16_t>(options.width),
                      static_cast<uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(options.title.size()), options.title.data());
    if (options.application) {
        // WM_CLASS holds two strings, instance then class, each ended by a null byte. For the
        // application "demo" that makes 17 bytes, both terminators included.
        std::string wmClass = "tavren-test";
        wmClass.push_back('\0');
        wmClass += *options.application;
        wmClass.push_back('\0');
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(wmClass.size()), wmClass.data());
    }
    // Each call waits for the server's answer. The 0 asks the server to create a name it doesn't
    // know yet, and the reply is ours to free.
    const auto atom = [this](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    if (options.topPanel > 0) {
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
        // left, right, top, bottom, then the start and end of each edge's stretch.
        const uint32_t strut[12] = {0, 0, static_cast<uint32_t>(options.topPanel), 0, 0, 0, 0, 0,
                                    static_cast<uint32_t>(options.x),
                                    static_cast<uint32_t>(options.x + options.width - 1), 0, 0};
        // A panel at x 0, 1280 wide and 30 tall, reserves 30 rows over columns 0 to 1279; the end
        // column is inclusive, hence the - 1 above.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
    }
    if (options.mapped) {
        map();
    }
    sync();
}

TestWindow::~TestWindow()
{
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

void TestWindow::moveTo(int x, int y)
{
    // xcb reads the values in the order of the mask bits, x before y.
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection_);
}

void TestWindow::fill(std::uint32_t rgb)
{
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXEL, &rgb);
    // A new background pixel doesn't repaint what is already shown; clearing does. Width and
    // height 0 reach to the window's far edges.
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    xcb_flush(connection_);
}

void TestWindow::raise()
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection_);
}

void TestWindow::map()
{
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
}

void TestWindow::unmap()
{
    xcb_unmap_window(connection_, window_);
    xcb_flush(connection_);
}

void TestWindow::sync()
{
    // The server handles a connection's requests in order, so this reply shows that the earlier
    // ones are done. It doesn't wait for the window manager, which is another client.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::uint32_t pixelAt(const std::uint8_t* pixels, std::size_t bytesPerRow, int x, int y)
{
    std::uint32_t value = 0;
    // Copying avoids a misaligned read. On a little-endian machine the bytes 10 20 30 ff load as
    // 0xff302010, and the mask leaves 0x302010.
    std::memcpy(&value, pixels + static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) * 4, 4);
    return value & 0xffffff;
}

} // namespace tavren::test
