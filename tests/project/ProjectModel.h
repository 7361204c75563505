/*
 * Flattens a project into one JSON object: its own fields plus an array with one object per event
 * in index order, each effect, transition and overlay given by its own settings. The object can
 * then be printed, so that two projects compare as text. A field that is not listed here can
 * differ between two projects without any comparison noticing.
 */
#pragma once

// Everything a project file holds, as one JSON object, for comparing two
// projects field by field (the kinds through their own settings).

#include "project/Event.h"
#include "project/Project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

namespace testproject {
// A null kind becomes JSON null instead of being dropped, so an event without an effect still
// differs from one whose effect has empty settings.
inline QJsonValue KindJson(const tKindC *rKind) {
  return rKind ? QJsonValue(rKind->SettingsJson()) : QJsonValue();
}

inline QJsonObject Model(const tProjectC &rProject) {
  QJsonArray events;
  for (int i = 0; i < rProject.Count(); ++i) {
    const tEventC *e = rProject.EventAt(i);
    events.append(QJsonObject{{"time", e->fTime},
                              {"kind", int(e->fKind)},
                              {"rotate", e->fRotate},
                              {"file", e->fFileName},
                              {"effect", KindJson(e->Effect())},
                              {"transition", KindJson(e->Transition())},
                              {"overlay", KindJson(e->Overlay())}});
  }
  // fFileName and fRelativePaths are left out, so a project read back under another name still
  // compares equal.
  return QJsonObject{{"musicId", rProject.fMusicID},
                     {"musicFile", rProject.fMusicFile},
                     {"mapFile", rProject.fMapFile},
                     {"lyricsFile", rProject.fLyricsFile},
                     {"start", rProject.fStart},
                     {"stop", rProject.fStop},
                     {"fadeIn", rProject.fFadeIn},
                     {"fadeOut", rProject.fFadeOut},
                     {"description", rProject.fUploadDescription},
                     {"category", rProject.fUploadCategory},
                     {"uploadMusicId", rProject.fUploadMusicID},
                     {"private", rProject.fUploadPrivate},
                     {"tags", rProject.fUploadTags},
                     {"title", rProject.fUploadTitle},
                     {"vidId", rProject.fUploadVidID},
                     {"events", events}};
}

// QJsonObject keeps its keys sorted, so equal models give equal text whatever the order of
// insertion.
inline std::string Show(const QJsonObject &rModel) {
  return QJsonDocument(rModel).toJson(QJsonDocument::Indented).toStdString();
}
} // namespace testproject
