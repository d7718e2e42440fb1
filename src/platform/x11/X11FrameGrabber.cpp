/*
 * Grabs frames of one window or of a display area into shared-memory images. The constructor
 * settles the source and creates only the server objects it needs; grab() then takes a pooled
 * image, composes on an off-screen canvas when scaling, a single window or exclusions demand it,
 * and otherwise reads the root window directly. With exclusions, the frame is rebuilt from a
 * remembered desktop and the remaining windows, using per-window applications and pictures cached
 * between frames. The cursor is blended in last, on the client side. The X connection must outlive
 * the grabber.
 */
#include "platform/x11/X11FrameGrabber.h"

#include "platform/Logger.h"
#include "platform/x11/X11ShareableContent.h"

#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace tavren {
namespace {

constexpr Logger logger("ScreenStream");

// Images in flight beyond the stream's queue: the one being grabbed, the latest one a
// recorder keeps, and the one an encoder is reading.
constexpr int extraPooledImages = 3;

// RENDER's 16.16 fixed point: 1.5 becomes 98304.
xcb_render_fixed_t toFixed(double value)
{
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

// Rectangles that do not meet give a zero width or height, but perhaps only one of the two, so
// callers test both where it matters. For 1920..3840 and 1800..2200 across, the result starts at
// 1920 and is 280 wide.
PixelRect intersection(const PixelRect& a, const PixelRect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// A compositor may draw a shadow this far around a window; around our own windows that
// shadow is not the desktop's.
constexpr int shadowMargin = 32;

// The SHAPE extension's input kind, for XFixes' shape requests.
constexpr std::uint8_t inputShape = 2;

// X rectangles have 16-bit fields. Clamping keeps an oversized value at the limit; a plain cast
// would turn a width of 70000 into 4464.
xcb_rectangle_t toRectangle(const PixelRect& r)
{
    const auto clamp16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    const auto clampU16 = [](int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
    return {clamp16(r.x), clamp16(r.y), clampU16(r.width), clampU16(r.height)};
}

} // namespace

// One child of the root window as it was at the start of a frame. The frame is in root coordinates
// and includes the X border.
struct X11FrameGrabber::TopLevel {
    xcb_window_t id = 0;
    xcb_visualid_t visual = 0;
    PixelRect frame;
    bool viewable = false;
};

// Sends the requests for all windows before reading the first reply, so the whole list costs about
// one round trip instead of two per window. The order of the input is kept, which the painting
// relies on.
std::vector<X11FrameGrabber::TopLevel> X11FrameGrabber::describeTopLevels(const std::vector<xcb_window_t>& windows)
{
    xcb_connection_t* c = x_.get();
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
        // A window may close between the listing and the question, and then has no reply.
        // Input-only windows have no pixels to paint.
        if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        // The geometry's position is the outer corner of the border but its size leaves the border
        // out: 800 wide with a border of 2 covers 804.
        const int border = geometry->border_width;
        result.push_back({windows[i], attributes->visual,
                          {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border},
                          attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return result;
}

namespace {

} // namespace

// A window takes precedence over a display when the filter names both. setUpRender() must come
// before the Composite redirections, because it checks for the extension and announces the
// client's version. The pool is made last, so no image memory is set up for a source that turns
// out to be invalid.
X11FrameGrabber::X11FrameGrabber(XConnection& x, const ContentFilter& filter,
                                 const ScreenStreamConfiguration& configuration)
    : x_(x), filter_(filter), configuration_(configuration)
{
    xcb_connection_t* c = x_.get();
    // The upper limit also keeps the sizes within the 16-bit fields they are cast to later.
    if (configuration.width < 1 || configuration.height < 1 || configuration.width > 16384
        || configuration.height > 16384) {
        throw XError("The capture size is out of range");
    }
    // The server expects this version exchange before other XFixes requests; regions need version
    // 2.
    XReply fixes(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    hasCursorImages_ = static_cast<bool>(fixes);
    hasRegions_ = fixes && fixes->major_version >= 2;

    if (filter.windowID) {
        XReply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, *filter.windowID), nullptr));
        if (!geometry) {
            throw XError("The window to record does not exist");
        }
        window_ = *filter.windowID;
        setUpRender();
        // Gives the window storage of its own, so its pixels can be read even where other windows
        // cover it, while the server goes on showing it as usual.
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
            // The source rectangle is relative to the display: x 100 on a display starting at 1920
            // is 2020 on the root. Whatever reaches past the display is cut off.
            region_ = intersection(display->frame,
                                   {display->frame.x + static_cast<int>(std::lround(area->x)),
                                    display->frame.y + static_cast<int>(std::lround(area->y)),
                                    static_cast<int>(std::lround(area->width)),
                                    static_cast<int>(std::lround(area->height))});
        }
        const PixelRect screen{0, 0, x_.screen()->width_in_pixels, x_.screen()->height_in_pixels};
        // The server refuses to read an image that extends beyond the root window, so the region
        // must lie within it.
        region_ = intersection(region_, screen);
        if (region_.width < 1 || region_.height < 1) {
            throw XError("The area to record lies outside the display");
        }
        placement_ = fitPlacement(region_);
        // An unscaled display without exclusions is read straight from the root and needs no
        // canvas.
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
    // A queue depth of 5 gives 8 images; a depth of 0 or less counts as 1 and gives 4.
    pool_ = ShmFramePool::create(x_, configuration.width, configuration.height,
                                 std::max(configuration.queueDepth, 1) + extraPooledImages);
}

// The pool is closed first, while the connection can still carry its detach requests; images held
// elsewhere stay readable and only unmap their memory later. The flags and ids tell which parts
// were set up, so only those are released, and a redirection is undone only if this object made
// it.
X11FrameGrabber::~X11FrameGrabber()
{
    xcb_connection_t* c = x_.get();
    if (pool_) {
        pool_->close();
    }
    for (const auto& [window, picture] : windowPictures_) {
        xcb_render_free_picture(c, picture);
    }
    if (desktop_) {
        xcb_render_free_picture(c, desktopPicture_);
        xcb_render_free_picture(c, plainRootPicture_);
        xcb_free_pixmap(c, desktop_);
        xcb_xfixes_destroy_region(c, uncovered_);
        xcb_xfixes_destroy_region(c, covered_);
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
    // xcb allocates replies with malloc, so this one is released with free.
    std::free(formats_);
}

// Creates the canvas and the picture of the root. The formats must be fetched before either, since
// formatForVisual() searches them for every picture made.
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
    std::tie(canvas_, canvasPicture_) = makePixmapPicture(configuration_.width, configuration_.height);
    rootPicture_ = makeRootPicture();
    renderReady_ = true;
}

// Uses the root's depth and visual, so the canvas and the desktop copy have the same pixel layout
// as the screen. The caller owns both ids.
std::pair<xcb_pixmap_t, xcb_render_picture_t> X11FrameGrabber::makePixmapPicture(int width, int height)
{
    xcb_connection_t* c = x_.get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, x_.screen()->root_depth, pixmap, x_.root(), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, pixmap, formatForVisual(x_.screen()->root_visual), 0, nullptr);
    return {pixmap, picture};
}

xcb_render_picture_t X11FrameGrabber::makeRootPicture()
{
    xcb_connection_t* c = x_.get();
    const xcb_render_picture_t picture = xcb_generate_id(c);
    // Without this mode the windows on top of the root would be missing from what is read.
    const uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_render_create_picture(c, picture, x_.root(), formatForVisual(x_.screen()->root_visual),
                              XCB_RENDER_CP_SUBWINDOW_MODE, &includeInferiors);
    return picture;
}

// Redirects the children of the root so that each has its own storage and a window beneath an
// excluded one can still be read. If the server refuses, composeExclusions_ stays false and frames
// are taken with nothing left out.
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
    setUpDesktop();
}

void X11FrameGrabber::setUpDesktop()
{
    // Without regions desktop_ stays zero, and composeDisplay() paints the windows over plain
    // black.
    if (!hasRegions_) {
        return;
    }
    xcb_connection_t* c = x_.get();
    std::tie(desktop_, desktopPicture_) = makePixmapPicture(region_.width, region_.height);
    const xcb_rectangle_t whole = toRectangle({0, 0, region_.width, region_.height});
    // Starts as opaque black, which remains wherever the desktop has not been seen yet.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, desktopPicture_, {0, 0, 0, 0xffff}, 1, &whole);
    // A second picture of the root, because paint() leaves a scale and a filter on rootPicture_,
    // while the desktop must be copied pixel for pixel.
    plainRootPicture_ = makeRootPicture();
    uncovered_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, uncovered_, 0, nullptr);
    covered_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, covered_, 0, nullptr);
    copyRootBackground();
}

// The root window's own background (a colour or a tile that xsetroot set, say) is what a
// desktop without a compositor shows behind the windows, and no request reads it back:
// a window whose background is its parent's is mapped into an off-screen pixmap of its
// own and copied from. Nothing of it reaches the screen: the window is redirected by
// hand and takes no input. A compositor that redirects every window itself refuses the
// redirection; it paints a desktop of its own, which the frames learn from the screen.
void X11FrameGrabber::copyRootBackground()
{
    xcb_connection_t* c = x_.get();
    const xcb_window_t window = xcb_generate_id(c);
    // Override-redirect keeps a window manager from framing or placing the window.
    const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_.root(), static_cast<int16_t>(region_.x),
                      static_cast<int16_t>(region_.y), static_cast<uint16_t>(region_.width),
                      static_cast<uint16_t>(region_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    // The checked request waits for the server's verdict before the window is mapped; mapped
    // without the redirection, it would appear on the screen.
    XReply<xcb_generic_error_t> refused(xcb_request_check(
        c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_MANUAL)));
    if (!refused) {
        const xcb_xfixes_region_t nothing = xcb_generate_id(c);
        xcb_xfixes_create_region(c, nothing, 0, nullptr);
        // An empty input shape lets clicks pass through to what lies below.
        xcb_xfixes_set_window_shape_region(c, window, inputShape, 0, 0, nothing);
        xcb_xfixes_destroy_region(c, nothing);
        xcb_map_window(c, window);
        const xcb_render_picture_t picture = xcb_generate_id(c);
        xcb_render_create_picture(c, picture, window, formatForVisual(x_.screen()->root_visual), 0, nullptr);
        xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, picture, XCB_NONE, desktopPicture_, 0, 0, 0, 0, 0, 0,
                             static_cast<uint16_t>(region_.width), static_cast<uint16_t>(region_.height));
        xcb_render_free_picture(c, picture);
    }
    // Done in both cases; the redirection ends with the window.
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

// Keeps desktopPicture_ up to date as the desktop without windows. A newly published wallpaper is
// copied whole; after that the live screen is copied wherever no window lies, so the picture fills
// in further as windows move. applications_ must already cover these windows, which
// followTopLevels() sees to.
void X11FrameGrabber::rememberDesktop(const std::vector<TopLevel>& topLevels)
{
    if (!desktop_) {
        return;
    }
    xcb_connection_t* c = x_.get();
    // A wallpaper the desktop publishes is what it shows, also where windows lie.
    xcb_pixmap_t wallpaper = 0;
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        // The first property with a value wins; the second is then ignored.
        if (auto published = x_.cardinalProperty(x_.root(), x_.atom(name), XCB_ATOM_PIXMAP);
            !wallpaper && published && !published->empty()) {
            wallpaper = (*published)[0];
        }
    }
    // Copied only when the pixmap id changes, not on every frame.
    if (wallpaper && wallpaper != publishedWallpaper_) {
        const xcb_render_picture_t picture = xcb_generate_id(c);
        // A wallpaper smaller than the screen is tiled. The source offset below keeps the tiles
        // aligned with the root, not with the region.
        const uint32_t repeat = XCB_RENDER_REPEAT_NORMAL;
        xcb_render_create_picture(c, picture, wallpaper, formatForVisual(x_.screen()->root_visual),
                                  XCB_RENDER_CP_REPEAT, &repeat);
        xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, picture, XCB_NONE, desktopPicture_,
                             static_cast<int16_t>(region_.x), static_cast<int16_t>(region_.y), 0, 0, 0, 0,
                             static_cast<uint16_t>(region_.width), static_cast<uint16_t>(region_.height));
        xcb_render_free_picture(c, picture);
    }
    publishedWallpaper_ = wallpaper;

    // Wherever no window lies, the screen shows the desktop, whoever paints it.
    std::vector<xcb_rectangle_t> windows;
    for (const TopLevel& window : topLevels) {
        if (!window.viewable) {
            continue;
        }
        PixelRect frame = window.frame;
        if (isExcluded(applications_[window.id])) {
            // A frame at (100, 100) of 200x150 grows to (68, 68) and 264x214, so its shadow is not
            // remembered as desktop.
            frame = {frame.x - shadowMargin, frame.y - shadowMargin, frame.width + 2 * shadowMargin,
                     frame.height + 2 * shadowMargin};
        }
        windows.push_back(toRectangle(frame));
    }
    const xcb_rectangle_t region = toRectangle(region_);
    xcb_xfixes_set_region(c, covered_, static_cast<uint32_t>(windows.size()), windows.data());
    xcb_xfixes_set_region(c, uncovered_, 1, &region);
    // Leaves the recorded region minus the windows, still in root coordinates.
    xcb_xfixes_subtract_region(c, uncovered_, covered_, uncovered_);
    // The negative origin moves the clip into the pixmap's coordinates: for a region starting at
    // 1920, root column 1920 becomes column 0.
    xcb_xfixes_set_picture_clip_region(c, desktopPicture_, uncovered_, static_cast<int16_t>(-region_.x),
                                       static_cast<int16_t>(-region_.y));
    xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, plainRootPicture_, XCB_NONE, desktopPicture_,
                         static_cast<int16_t>(region_.x), static_cast<int16_t>(region_.y), 0, 0, 0, 0,
                         static_cast<uint16_t>(region_.width), static_cast<uint16_t>(region_.height));
    // Left in place, the clip would confine the next wallpaper copy to the parts uncovered in this
    // frame.
    xcb_xfixes_set_picture_clip_region(c, desktopPicture_, XCB_NONE, 0, 0);
}

// Walks screens, depths and visuals down to the first match. XCB_NONE means the visual has no
// format, and pictureFor() then makes no picture.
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

// Fits the source into the output without distortion and centres it. A 1920x1200 source in
// 1920x1080 gets scale 0.9, becomes 1728 wide and starts 96 pixels from the left. An empty source
// returns before the divisions.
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

// The name must match exactly, including case; a window that names no application is not excluded.
bool X11FrameGrabber::isExcluded(const std::optional<std::string>& application) const
{
    return application
           && std::find(filter_.excludedApplications.begin(), filter_.excludedApplications.end(), *application)
                  != filter_.excludedApplications.end();
}

// Pictures are cached by window id until followTopLevels() or the destructor frees them. The
// format follows the window's own visual, which can differ from the root's, for example by an
// alpha channel. A failure is not cached, so the window is tried again in the next frame.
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

// Draws a picture covering `frameInRoot` on the canvas at the place and scale given. With scale
// 0.5, no offset and a source at 0, a window at x 101 and 301 wide has its left edge at 50.5:
// drawing starts at column 50 and is 152 wide.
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
    // The extra pixel covers a right or bottom edge pushed on by the fractional start. Outside the
    // picture RENDER supplies transparent pixels, so OVER leaves the canvas alone there.
    const int width = static_cast<int>(std::ceil(frameInRoot.width * s)) + 1;
    const int height = static_cast<int>(std::ceil(frameInRoot.height * s)) + 1;
    // The picture's own pixel that lands on the canvas at (dstX, dstY), before scaling.
    const int srcX = static_cast<int>(std::lround(dstX - left));
    const int srcY = static_cast<int>(std::lround(dstY - top));

    // RENDER's transform leads from destination to source, hence the inverse: at scale 0.5 each
    // canvas pixel steps 2 source pixels.
    const xcb_render_transform_t transform{toFixed(1 / s), 0, 0, 0, toFixed(1 / s), 0, 0, 0, toFixed(1)};
    xcb_render_set_picture_transform(c, picture, transform);
    // At full size, nearest copies the pixels unchanged; bilinear smooths scaled ones.
    const char* filter = s == 1 ? "nearest" : "bilinear";
    xcb_render_set_picture_filter(c, picture, static_cast<uint16_t>(std::strlen(filter)), filter, 0, nullptr);
    const auto clamp16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    const auto clampU16 = [](int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
    // OVER lets translucent windows show what was painted before them.
    xcb_render_composite(c, XCB_RENDER_PICT_OP_OVER, picture, XCB_NONE, canvasPicture_, clamp16(srcX), clamp16(srcY), 0,
                         0, clamp16(dstX), clamp16(dstY), clampU16(width), clampU16(height));
}

// Either paints the whole screen from the root, or, with `leaveOut`, builds it from the remembered
// desktop and each window that is not excluded. Each window covers those painted before it, so the
// list must run from the lowest to the topmost.
void X11FrameGrabber::composeDisplay(const std::vector<TopLevel>& topLevels, bool leaveOut)
{
    xcb_connection_t* c = x_.get();
    const xcb_rectangle_t whole{0, 0, static_cast<uint16_t>(configuration_.width),
                                static_cast<uint16_t>(configuration_.height)};
    // Clears what the previous frame left on the canvas.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, canvasPicture_, {0, 0, 0, 0xffff}, 1, &whole);
    const PixelRect screen{0, 0, x_.screen()->width_in_pixels, x_.screen()->height_in_pixels};
    if (!leaveOut) {
        paint(rootPicture_, screen, placement_);
        return;
    }
    if (desktop_) {
        paint(desktopPicture_, region_, placement_);
    }
    for (const TopLevel& window : topLevels) {
        if (!window.viewable || isExcluded(applications_[window.id])) {
            continue;
        }
        if (intersection(window.frame, region_).width > 0) {
            paint(pictureFor(window.id), window.frame, placement_);
        }
    }
}

// Brings the caches in line with the current list. A window's application is asked for once, when
// it is first listed, and kept until it is gone. This must run before the methods that look
// windows up in applications_, where a missing entry would be added without an application.
void X11FrameGrabber::followTopLevels(const std::vector<xcb_window_t>& topLevels)
{
    // Forget windows that are gone, and their pictures, so reused ids start afresh.
    for (auto it = applications_.begin(); it != applications_.end();) {
        if (std::find(topLevels.begin(), topLevels.end(), it->first) == topLevels.end()) {
            if (auto picture = windowPictures_.find(it->first); picture != windowPictures_.end()) {
                xcb_render_free_picture(x_.get(), picture->second);
                windowPictures_.erase(picture);
            }
            // erase() returns the next entry, which keeps the loop valid while it removes entries.
            it = applications_.erase(it);
        } else {
            ++it;
        }
    }
    for (xcb_window_t window : topLevels) {
        if (!applications_.contains(window)) {
            applications_.emplace(window, windowApplication(x_, window));
        }
    }
}

// Decides whether the frame has to be rebuilt at all. An excluded window that is unmapped or
// outside the region leaves grab() free to use the screen as it is.
bool X11FrameGrabber::excludedWindowVisible(const std::vector<TopLevel>& topLevels)
{
    for (const TopLevel& window : topLevels) {
        if (window.viewable && isExcluded(applications_[window.id])) {
            const PixelRect shown = intersection(window.frame, region_);
            if (shown.width > 0 && shown.height > 0) {
                return true;
            }
        }
    }
    return false;
}

// Asks for size and position on every frame, so a window that is moved or resized stays fitted to
// the output. placement_ is updated as well, for drawCursor() to use afterwards.
void X11FrameGrabber::composeWindow()
{
    xcb_connection_t* c = x_.get();
    const auto geometryCookie = xcb_get_geometry(c, *window_);
    // A window manager may have put the window inside a frame of its own, which makes the
    // geometry's position relative to that frame; translating the corner gives its place on the
    // root.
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

// Blends the cursor into the finished image, since reading the screen does not deliver it. Its
// position is scaled but its picture is not: at scale 0.5 with no offset and a source at 100, a
// pointer at 300 lands on 100, and a hot spot of 4 puts the left edge at 96.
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
        // Rows and, further down, columns outside the image are skipped, so a cursor at the edge
        // is cut off rather than written past the buffer.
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
                // Source 128 with alpha 128 over 200 gives 128 + 100 = 228; adding 127 rounds the
                // division. The limit of 255 stops a sum that is too large from spilling into the
                // next channel.
                blended |= std::min<uint32_t>(255, s + (d * (255 - alpha) + 127) / 255) << shift;
            }
            line[x] = blended;
        }
    }
}

// Takes an image before doing any X work, so a frame with none free costs almost nothing and
// returns null. The returned reference keeps the image out of the pool until its last holder lets
// go.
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
        std::vector<TopLevel> topLevels;
        bool leaveOut = false;
        if (composeExclusions_) {
            const std::vector<xcb_window_t> windows = topLevelWindows(x_);
            followTopLevels(windows);
            topLevels = describeTopLevels(windows);
            // Done even when nothing has to be left out of this frame, so the desktop is already
            // known when an excluded window appears over it.
            rememberDesktop(topLevels);
            leaveOut = excludedWindowVisible(topLevels);
        }
        if (scaled || leaveOut) {
            composeDisplay(topLevels, leaveOut);
        } else {
            // Nothing to scale or hide, so the region is read from the root without passing
            // through the canvas.
            drawable = x_.root();
            read = region_;
        }
    }
    xcb_generic_error_t* error = nullptr;
    // Waiting for the reply matters: only then has the server finished writing the pixels into the
    // shared memory that drawCursor() changes.
    XReply reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, static_cast<int16_t>(read.x), static_cast<int16_t>(read.y),
                          static_cast<uint16_t>(read.width), static_cast<uint16_t>(read.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, image->serverSegment, 0),
        &error));
    XReply<xcb_generic_error_t> failure(error);
    // Errors of unchecked requests, such as painting a window that closed mid-frame, arrive in
    // xcb's event queue and would pile up there.
    x_.discardEvents();
    if (!reply || failure) {
        // A lost connection gives neither reply nor error, and is reported with code 0.
        throw XError("The screen could not be read (X error " + std::to_string(failure ? failure->error_code : 0) + ")");
    }
    if (configuration_.showsCursor && hasCursorImages_) {
        drawCursor(*image, placement_);
    }
    return image;
}

} // namespace tavren
