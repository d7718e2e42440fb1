/*
 * Lets the user pick one pixel: sample() grabs the pointer and, if it can, the keyboard, then
 * returns, and readEvents() waits for a click or Escape from the event loop. Each outcome, from a
 * failed connection to a picked colour, goes through finish(), which drops the grabs and the
 * connection before it calls the completion. One pick runs at a time, and its state lives in
 * connection_, notifier_ and done_.
 */
#include "platform/x11/X11ScreenColorSampler.h"

#include "platform/Logger.h"

#include <xcb/xproto.h>

namespace tavren {

namespace {

constexpr Logger logger("ScreenColorSampler");

// The crosshair of the X core cursor font, so the user sees that a click picks.
constexpr std::uint16_t crosshairGlyph = 34;
// Escape on the evdev keyboard map every X server here uses.
constexpr std::uint8_t escapeKeycode = 9;

xcb_cursor_t makeCrosshair(xcb_connection_t* connection)
{
    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(connection);
    // In the cursor font each shape is followed by its mask, hence the glyph plus one. The
    // foreground is black and the background white.
    xcb_create_glyph_cursor(connection, cursor, font, font, crosshairGlyph, crosshairGlyph + 1, 0, 0, 0, 0xffff,
                            0xffff, 0xffff);
    xcb_close_font(connection, font);
    return cursor;
}

} // namespace

std::unique_ptr<ScreenColorSampler> ScreenColorSampler::make()
{
    return std::make_unique<X11ScreenColorSampler>();
}

X11ScreenColorSampler::~X11ScreenColorSampler()
{
    // A pick still pending at destruction ends without its completion being called.
    done_ = nullptr;
    notifier_.reset();
}

void X11ScreenColorSampler::sample(Completion done)
{
    // A new request ends the pending one with no colour, so the earlier caller still hears back
    // before its completion is replaced.
    if (done_) {
        finish(std::nullopt);
    }
    done_ = std::move(done);
    connection_ = connectToDisplay();
    if (!connection_) {
        logger.info("No X display to pick a colour from");
        finish(std::nullopt);
        return;
    }
    xcb_connection_t* connection = connection_.get();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_cursor_t cursor = makeCrosshair(connection);
    XcbReply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor, XCB_CURRENT_TIME),
        nullptr));
    // The server keeps the cursor alive for as long as the grab shows it, so our name for it can
    // go at once.
    xcb_free_cursor(connection, cursor);
    if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) {
        logger.info("The pointer is grabbed by another client");
        finish(std::nullopt);
        return;
    }
    // Without the keyboard Escape cannot cancel; the pick still works with the pointer alone.
    XcbReply<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    (void)keyboard;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Events that arrived with the replies are already queued and raise no notice.
    readEvents();
}

void X11ScreenColorSampler::readEvents()
{
    if (!connection_) {
        return;
    }
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_.get())) {
        XcbReply<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client; masking it off leaves the event
        // code.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event.get());
            // Button 1 picks. Any other button cancels, and that includes the wheel, which X
            // reports as button presses.
            if (press->detail == 1) {
                // The pixel is read while the argument is evaluated, so before finish() closes the
                // connection that pixelAt() needs.
                finish(pixelAt(press->root_x, press->root_y));
            } else {
                finish(std::nullopt);
            }
            return;
        }
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            if (press->detail == escapeKeycode) {
                finish(std::nullopt);
                return;
            }
        }
    }
    // A broken connection also makes the poll return null, so it is told apart here; without this
    // the completion would never be called.
    if (xcb_connection_has_error(connection_.get())) {
        finish(std::nullopt);
    }
}

std::optional<std::uint32_t> X11ScreenColorSampler::pixelAt(int x, int y) const
{
    xcb_connection_t* connection = connection_.get();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y), 1, 1, ~0U),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 3) {
        return std::nullopt;
    }
    // 24- and 32-bit visuals store one pixel as blue, green, red (and padding) on the
    // little-endian machines we run on.
    const std::uint8_t* data = xcb_get_image_data(image.get());
    // The result is 0xRRGGBB: the bytes 0x33, 0x66, 0xCC become 0xCC6633.
    return (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[1]} << 8) | data[0];
}

void X11ScreenColorSampler::finish(std::optional<std::uint32_t> colour)
{
    // The notifier watches the connection's socket, so it goes before the connection does.
    notifier_.reset();
    if (connection_) {
        xcb_ungrab_pointer(connection_.get(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_.get(), XCB_CURRENT_TIME);
        xcb_flush(connection_.get());
        connection_.reset();
    }
    // done_ is emptied before the call, so the completion can start another sample() without that
    // finding a pick still pending, and a repeated finish() calls nothing.
    if (Completion done = std::exchange(done_, nullptr)) {
        done(colour);
    }
}

} // namespace tavren
