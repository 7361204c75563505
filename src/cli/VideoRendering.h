#pragma once
// Writes a project file's video the way the render command does: progress on
// stderr, one JSON line about the written file on stdout, SIGINT and SIGTERM
// stop it and remove the unfinished file.

#include "ContentArgs.h"

#include <QString>

// rArgs: the project, -o, the profile and the content options. Messages are
// prefixed with rCommand. Returns the exit status.
int RenderProjectVideo(const QString &rCommand, const tContentArgsR &rArgs);
