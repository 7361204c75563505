#include "Commands.h"
// Placeholder until the image loader lands.
int RunPhotoInfo(const QStringList &) { return FailWith("photo-info: not built yet"); }
