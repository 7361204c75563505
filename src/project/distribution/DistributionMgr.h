#pragma once
// Spreads the photos of a new project over the music's markers: the user
// only picks photos and their order; every change of the list places all of
// them again, sets the project's start and stop, and gives each new photo a
// random pan-and-zoom and a dissolve once its size is known.

#include "base/lists/IntegerList.h"

#include <QObject>
#include <QString>

class IPhotoGrid;
class tEventC;
class tProjectC;

class tDistributionMgrC : public QObject {
  Q_OBJECT
public:
  // Spacing of the photos when the music has no photo markers, and the
  // shortest span that gets an effect or a transition.
  static constexpr int cPhotoSpacing = 5000;
  static constexpr int cMinimumSpan = 2000;
  // "New Random" among the pan-and-zoom presets.
  static constexpr int cEffectPreset = 4;

  // rGrid may be null (no view); rMarkers is the music's marker list (time →
  // type) and must outlive the manager, as must rProject.
  tDistributionMgrC(tProjectC &rProject, IPhotoGrid *rGrid, const tIntegerListC<int> &rMarkers,
                    int rEndTime, QObject *rParent = nullptr);
  ~tDistributionMgrC() override;

  int MaxPhotos() const;
  // The number of photos in the sequence (held here or in the project).
  int PhotoCount() const;
  // False, with nothing added, when MaxPhotos photos are there already.
  bool AddPhoto(const QString &rPath);
  bool InsertPhoto(int rIndex, const QString &rPath);
  // rTo names the gap the photo lands before: MovePhoto(0, 2) swaps the
  // first two.
  void MovePhoto(int rFrom, int rTo);
  void DeletePhoto(int rIndex);
  void RotatePhoto(int rIndex);
  void Redistribute();
  void BeginUpdate();
  void EndUpdate();
  // Effects and transitions by the spans between the project's photos.
  void ApplyDefaults();

signals:
  void OnRepaint(tDistributionMgrC *rSender);
  void OnChange(tDistributionMgrC *rSender);
  // The photos have their new times and are about to go back to the project.
  void OnDistribute(tDistributionMgrC *rSender);

private:
  tProjectC &fProject;
  IPhotoGrid *fGrid;
  const tIntegerListC<int> &fMarkers;
  tIntegerListC<int> fPhotoMarkers;
  tIntegerListC<tEventC *> fPhotos;
  int fEndTime;
  int fUpdateCount = 0;
  bool fTaken = false;

  void take();
  void update();
  void distribute();
  // The photos five seconds apart, each on the marker at or before its
  // time, or on the next free one; false, with nothing set, when the
  // markers run out before the photos do.
  bool spaceOverMarkers();
  bool addAt(int rIndex, const QString &rPath);
  int markerTime(int rIndex) const;
  void projectRepaint();
  void projectChange();
};
