#pragma once
// The record of a project's last upload: what was sent, where it went, and
// whether the file arrived. The main window fills it from the project
// before a share and takes it back afterwards.

#include "online/VnConnectTypes.h"

#include <QString>

struct THistoryC {
  QString Category;       // name of the category chosen last time
  bool Succeeded = false; // the last HTTP upload completed
  PostVideoType Video;    // title, description, tags, private flag, music id
  QString VidId;          // the service's id of the last video; empty: never uploaded
};
