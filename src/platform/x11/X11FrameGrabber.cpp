#include "platform/x11/X11FrameGrabber.h"

#include "platform/Logger.h"
#include "platform/x11/X11ShareableContent.h"

#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavren {
namespace {

constexpr Logger logger("ScreenStream");

// Images in flight beyond the stream's queue: the one being grabbed, the latest one a
// recorder keeps, and the one an encoder is reading.
constexpr int extraPooledImages = 3;

xcb_render_fixed_t toFixed(double value)
{
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

PixelRect intersection(const PixelRect& a, const PixelRect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

struct TopLevel {
    xcb_window_t id = 0;
    xcb_visualid_t visual = 0;
    PixelRect frame;
    bool viewable = false;
};

std::vector<TopLevel> describeTopLevels(XConnection& x, const std::vector<xcb_window_t>& windows)
{
    xcb_connection_t* c = x.get();
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (xcb_window_t window : windows) {
        attributeCookies.push_back(xcb_get_window_attributes(c, window));
        geometryCookies.push_back(xcb_get_geometry(c, window));
    }
    std::vector<TopLevel> result;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        XReply attributes(xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
        XReply geometry(xcb_get_geometry_reply(c, geometryCookies[i], nullptr));
        if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        const int border = geometry->border_width;
        result.push_back({windows[i], attributes->visual,
                          {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border},
                          attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return result;
}

} // namespace

X11FrameGrabber::X11FrameGrabber(XConnection& x, const ContentFilter& filter,
                                 const ScreenStreamConfiguration& configuration)
    : x_(x), filter_(filter), configuration_(configuration)
{
    xcb_connection_t* c = x_.get();
    if (configuration.width < 1 || configuration.height < 1 || configuration.width > 16384
        || configuration.height > 16384) {
        throw XError("The capture size is out of range");
    }
    XReply fixes(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    hasCursorImages_ = static_cast<bool>(fixes);

    if (filter.windowID) {
        XReply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, *filter.windowID), nullptr));
        if (!geometry) {
            throw XError("The window to record does not exist");
        }
        window_ = *filter.windowID;
        setUpRender();
        xcb_composite_redirect_window(c, *window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    } else if (filter.displayID) {
        const auto displays = listDisplays(x_);
        auto display = std::find_if(displays.begin(), displays.end(),
                                    [&](const ShareableDisplay& d) { return d.displayID == *filter.displayID; });
        if (display == displays.end()) {
            throw XError("The display to record does not exist");
        }
        region_ = display->frame;
        if (const auto& area = configuration.sourceRect) {
            region_ = intersection(display->frame,
                                   {display->frame.x + static_cast<int>(std::lround(area->x)),
                                    display->frame.y + static_cast<int>(std::lround(area->y)),
                                    static_cast<int>(std::lround(area->width)),
                                    static_cast<int>(std::lround(area->height))});
        }
        const PixelRect screen{0, 0, x_.screen()->width_in_pixels, x_.screen()->height_in_pixels};
        region_ = intersection(region_, screen);
        if (region_.width < 1 || region_.height < 1) {
            throw XError("The area to record lies outside the display");
        }
        placement_ = fitPlacement(region_);
        const bool scaled = region_.width != configuration.width || region_.height != configuration.height;
        if (scaled || !filter.excludedApplications.empty()) {
            setUpRender();
        }
        if (!filter.excludedApplications.empty()) {
            setUpExclusions();
        }
    } else {
        throw XError("Nothing to record was given");
    }
    pool_ = ShmFramePool::create(x_, configuration.width, configuration.height,
                                 std::max(configuration.queueDepth, 1) + extraPooledImages);
}

X11FrameGrabber::~X11FrameGrabber()
{
    xcb_connection_t* c = x_.get();
    if (pool_) {
        pool_->close();
    }
    for (const auto& [window, picture] : windowPictures_) {
        xcb_render_free_picture(c, picture);
    }
    if (renderReady_) {
        xcb_render_free_picture(c, canvasPicture_);
        xcb_render_free_picture(c, rootPicture_);
        xcb_free_pixmap(c, canvas_);
    }
    if (window_) {
        xcb_composite_unredirect_window(c, *window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    if (composeExclusions_) {
        xcb_composite_unredirect_subwindows(c, x_.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    xcb_flush(c);
    std::free(formats_);
}

void X11FrameGrabber::setUpRender()
{
    xcb_connection_t* c = x_.get();
    if (!x_.hasExtension("RENDER") || !x_.hasExtension("Composite")) {
        throw XError("The X server lacks the RENDER or Composite extension");
    }
    XReply composite(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    formats_ = xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    if (!composite || !formats_) {
        throw XError("The X server's RENDER extension does not answer");
    }
    const xcb_render_pictformat_t rootFormat = formatForVisual(x_.screen()->root_visual);
    canvas_ = xcb_generate_id(c);
    xcb_create_pixmap(c, x_.screen()->root_depth, canvas_, x_.root(), static_cast<uint16_t>(configuration_.width),
                      static_cast<uint16_t>(configuration_.height));
    canvasPicture_ = xcb_generate_id(c);
    xcb_render_create_picture(c, canvasPicture_, canvas_, rootFormat, 0, nullptr);
    rootPicture_ = xcb_generate_id(c);
    const uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_render_create_picture(c, rootPicture_, x_.root(), rootFormat, XCB_RENDER_CP_SUBWINDOW_MODE,
                              &includeInferiors);
    renderReady_ = true;
}

void X11FrameGrabber::setUpExclusions()
{
    xcb_connection_t* c = x_.get();
    XReply<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_composite_redirect_subwindows_checked(c, x_.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    if (error) {
        logger.warning("Windows cannot be left out of the recording (X error "
                 + std::to_string(error->error_code) + "); windows of this application may show in it");
        return;
    }
    composeExclusions_ = true;
}

xcb_render_pictformat_t X11FrameGrabber::formatForVisual(xcb_visualid_t visual) const
{
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats_); screens.rem;
         xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == visual) {
                    return visuals.data->format;
                }
            }
        }
    }
    return XCB_NONE;
}

X11FrameGrabber::Placement X11FrameGrabber::fitPlacement(const PixelRect& source) const
{
    Placement placement;
    placement.source = source;
    if (source.width < 1 || source.height < 1) {
        return placement;
    }
    placement.scale = std::min(static_cast<double>(configuration_.width) / source.width,
                               static_cast<double>(configuration_.height) / source.height);
    placement.offsetX = (configuration_.width - source.width * placement.scale) / 2;
    placement.offsetY = (configuration_.height - source.height * placement.scale) / 2;
    return placement;
}

bool X11FrameGrabber::isExcluded(const std::optional<std::string>& application) const
{
    return application
           && std::find(filter_.excludedApplications.begin(), filter_.excludedApplications.end(), *application)
                  != filter_.excludedApplications.end();
}

xcb_render_picture_t X11FrameGrabber::pictureFor(xcb_window_t window)
{
    if (auto found = windowPictures_.find(window); found != windowPictures_.end()) {
        return found->second;
    }
    xcb_connection_t* c = x_.get();
    XReply attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    const xcb_render_pictformat_t format = attributes ? formatForVisual(attributes->visual) : XCB_NONE;
    if (format == XCB_NONE) {
        return XCB_NONE;
    }
    const xcb_render_picture_t picture = xcb_generate_id(c);
    const uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_render_create_picture(c, picture, window, format, XCB_RENDER_CP_SUBWINDOW_MODE, &includeInferiors);
    windowPictures_.emplace(window, picture);
    return picture;
}

void X11FrameGrabber::paint(xcb_render_picture_t picture, const PixelRect& frameInRoot, const Placement& placement)
{
    if (picture == XCB_NONE) {
        return;
    }
    xcb_connection_t* c = x_.get();
    const double s = placement.scale;
    const double left = placement.offsetX + s * (frameInRoot.x - placement.source.x);
    const double top = placement.offsetY + s * (frameInRoot.y - placement.source.y);
    const int dstX = static_cast<int>(std::floor(left));
    const int dstY = static_cast<int>(std::floor(top));
    const int width = static_cast<int>(std::ceil(frameInRoot.width * s)) + 1;
    const int height = static_cast<int>(std::ceil(frameInRoot.height * s)) + 1;
    // The picture's own pixel that lands on the canvas at (dstX, dstY), before scaling.
    const int srcX = static_cast<int>(std::lround(dstX - left));
    const int srcY = static_cast<int>(std::lround(dstY - top));

    const xcb_render_transform_t transform{toFixed(1 / s), 0, 0, 0, toFixed(1 / s), 0, 0, 0, toFixed(1)};
    xcb_render_set_picture_transform(c, picture, transform);
    const char* filter = s == 1 ? "nearest" : "bilinear";
    xcb_render_set_picture_filter(c, picture, static_cast<uint16_t>(std::strlen(filter)), filter, 0, nullptr);
    const auto clamp16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    const auto clampU16 = [](int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
    xcb_render_composite(c, XCB_RENDER_PICT_OP_OVER, picture, XCB_NONE, canvasPicture_, clamp16(srcX), clamp16(srcY), 0,
                         0, clamp16(dstX), clamp16(dstY), clampU16(width), clampU16(height));
}

void X11FrameGrabber::composeDisplay(const std::vector<xcb_window_t>& topLevels, bool leaveOut)
{
    xcb_connection_t* c = x_.get();
    const xcb_rectangle_t whole{0, 0, static_cast<uint16_t>(configuration_.width),
                                static_cast<uint16_t>(configuration_.height)};
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, canvasPicture_, {0, 0, 0, 0xffff}, 1, &whole);
    const PixelRect screen{0, 0, x_.screen()->width_in_pixels, x_.screen()->height_in_pixels};
    if (!leaveOut) {
        paint(rootPicture_, screen, placement_);
        return;
    }
    // The desktop's own background is the wallpaper pixmap a desktop publishes, else black.
    if (auto wallpaper = x_.cardinalProperty(x_.root(), x_.atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP);
        wallpaper && !wallpaper->empty()) {
        const xcb_render_picture_t picture = xcb_generate_id(c);
        xcb_render_create_picture(c, picture, (*wallpaper)[0], formatForVisual(x_.screen()->root_visual), 0, nullptr);
        paint(picture, screen, placement_);
        xcb_render_free_picture(c, picture);
    }
    for (const TopLevel& window : describeTopLevels(x_, topLevels)) {
        if (!window.viewable || isExcluded(applications_[window.id])) {
            continue;
        }
        if (intersection(window.frame, region_).width > 0) {
            paint(pictureFor(window.id), window.frame, placement_);
        }
    }
}

bool X11FrameGrabber::excludedWindowVisible(const std::vector<xcb_window_t>& topLevels)
{
    // Forget windows that are gone, and their pictures, so reused ids start afresh.
    for (auto it = applications_.begin(); it != applications_.end();) {
        if (std::find(topLevels.begin(), topLevels.end(), it->first) == topLevels.end()) {
            if (auto picture = windowPictures_.find(it->first); picture != windowPictures_.end()) {
                xcb_render_free_picture(x_.get(), picture->second);
                windowPictures_.erase(picture);
            }
            it = applications_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<xcb_window_t> excluded;
    for (xcb_window_t window : topLevels) {
        auto known = applications_.find(window);
        if (known == applications_.end()) {
            known = applications_.emplace(window, windowApplication(x_, window)).first;
        }
        if (isExcluded(known->second)) {
            excluded.push_back(window);
        }
    }
    for (const TopLevel& window : describeTopLevels(x_, excluded)) {
        if (window.viewable && intersection(window.frame, region_).width > 0
            && intersection(window.frame, region_).height > 0) {
            return true;
        }
    }
    return false;
}

void X11FrameGrabber::composeWindow()
{
    xcb_connection_t* c = x_.get();
    const auto geometryCookie = xcb_get_geometry(c, *window_);
    const auto translateCookie = xcb_translate_coordinates(c, *window_, x_.root(), 0, 0);
    XReply geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XReply translated(xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    if (!geometry || !translated) {
        throw XError("The recorded window is gone");
    }
    const PixelRect frame{translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    placement_ = fitPlacement(frame);
    const xcb_rectangle_t whole{0, 0, static_cast<uint16_t>(configuration_.width),
                                static_cast<uint16_t>(configuration_.height)};
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, canvasPicture_, {0, 0, 0, 0xffff}, 1, &whole);
    paint(pictureFor(*window_), frame, placement_);
}

void X11FrameGrabber::drawCursor(ShmFramePool::Segment& image, const Placement& placement)
{
    xcb_connection_t* c = x_.get();
    XReply cursor(xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!cursor) {
        return;
    }
    const uint32_t* source = xcb_xfixes_get_cursor_image_cursor_image(cursor.reply);
    const int left = static_cast<int>(std::lround(placement.offsetX + placement.scale * (cursor->x - placement.source.x)))
                     - cursor->xhot;
    const int top = static_cast<int>(std::lround(placement.offsetY + placement.scale * (cursor->y - placement.source.y)))
                    - cursor->yhot;
    for (int row = 0; row < cursor->height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= image.imageHeight) {
            continue;
        }
        auto* line = reinterpret_cast<uint32_t*>(image.data + static_cast<std::size_t>(y) * image.bytesPerRow());
        for (int column = 0; column < cursor->width; ++column) {
            const int x = left + column;
            const uint32_t pixel = source[row * cursor->width + column];
            const uint32_t alpha = pixel >> 24;
            if (x < 0 || x >= image.imageWidth || alpha == 0) {
                continue;
            }
            // Premultiplied source over an opaque destination, channel by channel.
            uint32_t blended = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (pixel >> shift) & 0xff;
                const uint32_t d = (line[x] >> shift) & 0xff;
                blended |= std::min<uint32_t>(255, s + (d * (255 - alpha) + 127) / 255) << shift;
            }
            line[x] = blended;
        }
    }
}

CapturedImageRef X11FrameGrabber::grab()
{
    std::shared_ptr<ShmFramePool::Segment> image = pool_->acquire();
    if (!image) {
        return nullptr;
    }
    xcb_connection_t* c = x_.get();
    xcb_drawable_t drawable = canvas_;
    PixelRect read{0, 0, configuration_.width, configuration_.height};
    if (window_) {
        composeWindow();
    } else {
        const bool scaled = region_.width != configuration_.width || region_.height != configuration_.height;
        const auto topLevels = composeExclusions_ ? topLevelWindows(x_) : std::vector<xcb_window_t>{};
        const bool leaveOut = composeExclusions_ && excludedWindowVisible(topLevels);
        if (scaled || leaveOut) {
            composeDisplay(topLevels, leaveOut);
        } else {
            drawable = x_.root();
            read = region_;
        }
    }
    xcb_generic_error_t* error = nullptr;
    XReply reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, static_cast<int16_t>(read.x), static_cast<int16_t>(read.y),
                          static_cast<uint16_t>(read.width), static_cast<uint16_t>(read.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, image->serverSegment, 0),
        &error));
    XReply<xcb_generic_error_t> failure(error);
    x_.discardEvents();
    if (!reply || failure) {
        throw XError("The screen could not be read (X error " + std::to_string(failure ? failure->error_code : 0) + ")");
    }
    if (configuration_.showsCursor && hasCursorImages_) {
        drawCursor(*image, placement_);
    }
    return image;
}

} // namespace tavren
