/*
 * Gives each camera shape's box as a width to height ratio, not as a size in pixels.
 */
#include "models/CameraOptions.h"

namespace tavren {

QSizeF cameraShapeProportions(CameraShape shape)
{
    switch (shape) {
    case CameraShape::square:
        return {1, 1};
    case CameraShape::vertical:
        return {9, 16};
    case CameraShape::horizontal:
    case CameraShape::original:
        break;
    }
    return {16, 9};
}

} // namespace tavren
