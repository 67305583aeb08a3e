#include "CanvasResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitCanvasResourceFile()
{
    Q_INIT_RESOURCE(canvas);
}

void InitCanvasResources()
{
    static const bool done = (InitCanvasResourceFile(), true);
    Q_UNUSED(done)
}
