#pragma once
// The explorer's listed library entries: a track (tGroupX) or a template
// (tTemplateX) with its row; Key names the entry's row in the download
// manager once it was cancelled or failed.

#include "online/VnConnectTypes.h"

#include <QPointer>
#include <QString>

class TFrame1;
class TFrameTEM;

struct tGroupX {
  quint8 CancelRequested = 0;
  QString Key;
  QPointer<TFrame1> EntryFrame;
  int CategoryNode = 0; // the catid the track was listed under
  MusicType Track;
  bool Downloaded = false;
};

struct tTemplateX {
  quint8 CancelRequested = 0;
  quint8 Downloaded = 0;
  QString Key;
  QPointer<TFrameTEM> EntryFrame;
  int TemplateId = 0;
  TemplateType Template;
};

// A new GUID as 32 hexadecimal digits.
QString NewEntryKey();
