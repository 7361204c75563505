#pragma once
// A track's entry on the "My Music" page.

#include "TEntryRow.h"

class TFrame1 : public TEntryRow {
  Q_OBJECT
public:
  explicit TFrame1(QWidget *rParent = nullptr) : TEntryRow("Track", rParent) {}
};
