/*
 * Looks up the retention, icon name and description that belong to an animation style. Each switch
 * names all enumerators and has no default, so a compiler that checks enum switches can point out
 * a newly added style. One case breaks out to the return below the switch, which also answers for
 * a value outside the enum.
 */
#include "models/AnimationStyles.h"

namespace tavren {

double zoomRetention(ScreenAnimationStyle style)
{
    switch (style) {
    case ScreenAnimationStyle::smooth:
        // After 6 steps (0.1 s) 0.7^6, about 12% of the distance, is left; with 0.3 it is under
        // 0.1%.
        return 0.7;
    case ScreenAnimationStyle::focused:
        break;
    }
    return 0.3;
}

std::string_view animationSymbol(ScreenAnimationStyle style)
{
    switch (style) {
    case ScreenAnimationStyle::smooth:
        return "point.topleft.down.to.point.bottomright.curvepath";
    case ScreenAnimationStyle::focused:
        break;
    }
    return "scope";
}

std::string_view animationDescription(ScreenAnimationStyle style)
{
    switch (style) {
    case ScreenAnimationStyle::smooth:
        return "Animation is more fluid. Great for more creative content not focused on reading.";
    case ScreenAnimationStyle::focused:
        break;
    }
    return "Animation follows cursor precisely. Great for tutorials and technical content.";
}

double pointerRetention(CursorAnimationStyle style)
{
    switch (style) {
    case CursorAnimationStyle::smooth:
        // After 10 steps 0.85 leaves about 20% of the distance, 0.5 about 0.1%.
        return 0.85;
    case CursorAnimationStyle::medium:
        return 0.5;
    case CursorAnimationStyle::rapid:
        return 0.2;
    case CursorAnimationStyle::none:
        break;
    }
    return 0.0;
}

std::string_view animationSymbol(CursorAnimationStyle style)
{
    switch (style) {
    case CursorAnimationStyle::smooth:
        return "cursorarrow.motionlines";
    case CursorAnimationStyle::medium:
        return "cursorarrow.motionlines.click";
    case CursorAnimationStyle::rapid:
        return "cursorarrow.click.2";
    case CursorAnimationStyle::none:
        break;
    }
    return "cursorarrow";
}

} // namespace tavren
