/*
 * Asks the X server for the cursor shown at the moment and returns its name, size, hot spot and
 * pixels. The connection is opened on first use and kept; each query goes through connect(), which
 * replaces it after an error. A failure at any step gives no cursor, and the next query tries
 * again.
 */
#include "platform/x11/X11CursorShapeSource.h"

#include "platform/Logger.h"

#include <xcb/xfixes.h>

namespace tavren {

namespace {
constexpr Logger logger("CursorShapeSource");
} // namespace

bool X11CursorShapeSource::connect()
{
    if (connection_ && !xcb_connection_has_error(connection_.get())) {
        return true;
    }
    connection_ = connectToDisplay();
    if (!connection_) {
        return false;
    }
    xcb_connection_t* c = connection_.get();
    // This reply belongs to the connection and must not be freed, unlike the others here, which
    // are held in XcbReply.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    // The server answers cursor questions only after the client has said which version it speaks.
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        fixes && fixes->present ? xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr)
                                : nullptr);
    // Cursor names came with version 2. Dropping the connection makes the next call start over
    // instead of passing the check above.
    if (!version || version->major_version < 2) {
        logger.error("the X fixes extension 2 is not available");
        connection_.reset();
        return false;
    }
    return true;
}

std::optional<CursorImage> X11CursorShapeSource::currentCursor()
{
    if (!connect()) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
        xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    CursorImage image;
    image.width = reply->width;
    image.height = reply->height;
    image.hotspotX = reply->xhot;
    image.hotspotY = reply->yhot;
    const int nameLength = xcb_xfixes_get_cursor_image_and_name_name_length(reply.get());
    // The name in the reply is not null-terminated, so its length must be given.
    image.name.assign(xcb_xfixes_get_cursor_image_and_name_name(reply.get()), static_cast<std::size_t>(nameLength));
    const int pixelCount = xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply.get());
    // Guarantees width times height pixels to whoever reads the image; a 24x24 cursor must bring
    // 576.
    if (pixelCount != image.width * image.height) {
        return std::nullopt;
    }
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get());
    image.pixels.assign(pixels, pixels + pixelCount);
    return image;
}

} // namespace tavren
