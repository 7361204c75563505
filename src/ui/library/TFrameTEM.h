#pragma once
// A template's entry on the "Templates" page.

#include "TEntryRow.h"

class TFrameTEM : public TEntryRow {
  Q_OBJECT
public:
  explicit TFrameTEM(QWidget *rParent = nullptr) : TEntryRow("Template", rParent) {}
};
