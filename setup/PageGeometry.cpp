/*
 * Derives the installation animation's centre, radii and emblem corner from the page size: 622 by
 * 405 gives centre (311, 355), emblem (156, 24), radii 471 and 365.
 */
#include "setup/PageGeometry.h"

#include <cmath>

PageGeometry PageGeometry::Make(int width, int height) {
    PageGeometry g;
    g.width = width;
    g.height = height;
    g.centre = {width / 2, height - 50};
    g.emblem = {g.centre.x - kEmblemSize / 2, (g.centre.y - kEmblemSize) / 2 + 2};
    g.fullRadius = static_cast<int>(
        std::sqrt(double(g.centre.x) * g.centre.x + double(g.centre.y) * g.centre.y));
    double dx = g.centre.x - g.emblem.x, dy = g.centre.y - g.emblem.y;
    g.emblemRadius = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    return g;
}
