#pragma once
// Grabs one frame of a display, an area of a display or one window into a pooled
// shared-memory image, on the thread that owns the connection.
//
// A display or area with nothing to leave out is read straight from the root window.
// Leaving windows out, scaling and single windows go through an off-screen picture:
// the top-level windows are redirected with XComposite (automatic, so the screen still
// shows them), and XRender paints the wanted ones in stacking order into it, over what
// the desktop shows behind all windows.

#include "platform/screen/ScreenStream.h"
#include "platform/x11/ShmFramePool.h"
#include "platform/x11/XConnection.h"

#include <xcb/render.h>
#include <xcb/xfixes.h>

#include <map>
#include <memory>
#include <utility>

namespace tavren {

class X11FrameGrabber {
public:
    // Throws XError when the display or window does not exist or cannot be grabbed.
    X11FrameGrabber(XConnection& x, const ContentFilter& filter, const ScreenStreamConfiguration& configuration);
    ~X11FrameGrabber();
    X11FrameGrabber(const X11FrameGrabber&) = delete;
    X11FrameGrabber& operator=(const X11FrameGrabber&) = delete;

    // The next frame, or nothing when every pooled image is still held downstream.
    // Throws XError when the source went away (the recorded window was closed).
    CapturedImageRef grab();

    // Whether frames are composed without the excluded windows (false after a fallback to
    // plain root grabs).
    bool leavesOutExcludedWindows() const { return composeExclusions_; }

private:
    struct TopLevel;
    struct Placement {
        double scale = 1;
        double offsetX = 0;
        double offsetY = 0;
        PixelRect source;     // root pixels shown
    };

    void setUpRender();
    // A pixmap of the root's depth with a picture on it; the root as a picture, inferiors
    // included.
    std::pair<xcb_pixmap_t, xcb_render_picture_t> makePixmapPicture(int width, int height);
    xcb_render_picture_t makeRootPicture();
    void setUpExclusions();
    void setUpDesktop();
    void copyRootBackground();
    // Brings the desktop behind the windows up to date: a newly published wallpaper, and
    // the root's pixels wherever no window lies now.
    void rememberDesktop(const std::vector<TopLevel>& topLevels);
    std::vector<TopLevel> describeTopLevels(const std::vector<xcb_window_t>& windows);
    xcb_render_pictformat_t formatForVisual(xcb_visualid_t visual) const;
    Placement fitPlacement(const PixelRect& source) const;
    bool isExcluded(const std::optional<std::string>& application) const;
    // Learns the application of new top-level windows and forgets the gone ones.
    void followTopLevels(const std::vector<xcb_window_t>& topLevels);
    // Windows of the excluded applications that cover part of the region now.
    bool excludedWindowVisible(const std::vector<TopLevel>& topLevels);
    void composeDisplay(const std::vector<TopLevel>& topLevels, bool leaveOut);
    void composeWindow();
    void paint(xcb_render_picture_t picture, const PixelRect& frameInRoot, const Placement& placement);
    xcb_render_picture_t pictureFor(xcb_window_t window);
    void drawCursor(ShmFramePool::Segment& image, const Placement& placement);

    XConnection& x_;
    ContentFilter filter_;
    ScreenStreamConfiguration configuration_;
    std::shared_ptr<ShmFramePool> pool_;
    PixelRect region_;                 // display or area in root pixels
    std::optional<xcb_window_t> window_;
    Placement placement_;

    bool renderReady_ = false;
    bool composeExclusions_ = false;
    xcb_render_query_pict_formats_reply_t* formats_ = nullptr;
    xcb_pixmap_t canvas_ = 0;
    xcb_render_picture_t canvasPicture_ = 0;
    xcb_render_picture_t rootPicture_ = 0;
    std::map<xcb_window_t, xcb_render_picture_t> windowPictures_;
    std::map<xcb_window_t, std::optional<std::string>> applications_;
    // What the desktop shows behind the windows, in the region's pixels: the root's own
    // background or the published wallpaper, then what the screen showed wherever no
    // window lay, kept where our windows cover it now. Only while windows are left out.
    xcb_pixmap_t desktop_ = 0;
    xcb_render_picture_t desktopPicture_ = 0;
    xcb_render_picture_t plainRootPicture_ = 0;   // the root untransformed, for the desktop
    xcb_xfixes_region_t uncovered_ = 0;
    xcb_xfixes_region_t covered_ = 0;
    xcb_pixmap_t publishedWallpaper_ = 0;
    bool hasRegions_ = false;
    bool hasCursorImages_ = false;
};

} // namespace tavren
