#pragma once
// The wizard's page-independent flow: which page is shown, what the bottom
// buttons read and allow, and how Next, Back and Cancel end or move. It holds
// no widgets so that every rule can be checked headless; TBuildWizard shows
// what it says and does a page's own work in the leaving/entering hooks.

#include <QString>

#include <functional>

namespace ui {

class tWizardFlowC {
public:
  enum tPageE { eIntro, eMusic, ePhotos, eEffects, ePreview, eShare, eDone, ePageCount };
  // The dialog's results.
  enum tResultE { eNone = 0, eOK = 1, eCancelled = 2, eNoMore = 7 };

  struct tButtonsR {
    bool fBackVisible = true, fBackEnabled = true;
    bool fNextVisible = true, fNextEnabled = true;
    QString fNextCaption, fCancelCaption;
    // The loading label and bar of the photo page, with the bar's range and
    // position.
    bool fLoadingVisible = false;
    int fLoadingMax = 0, fLoadingValue = 0;
    bool operator==(const tButtonsR &) const = default;
  };

  // Leaving a page may refuse (the track could not be downloaded, ...);
  // entering cannot.
  std::function<bool(int rPage, bool rForward)> fOnLeave;
  std::function<void(int rPage)> fOnEnter;
  // Called whenever the buttons may have changed.
  std::function<void()> fOnChange;

  // -1 means the first (0) or the last (6) page.
  void SetRange(int rFirst, int rLast);
  int FirstPage() const { return fFirstPage; }
  int LastPage() const { return fLastPage; }
  bool SinglePage() const { return fFirstPage == fLastPage; }
  // Goes to the first page of the range and enters it.
  void Start();
  int Page() const { return fPage; }

  // The page's own state the buttons depend on.
  void SetDeactivate(bool rChecked);
  bool Deactivate() const { return fDeactivate; }
  void SetTrackSelected(bool rSelected);
  // The photo page: photos of the project not loaded yet, photos in the
  // sequence. A visit's added photos count for the bar until all are loaded.
  void SetPhotos(int rUnloaded, int rCount);
  void AddedPhotos(int rCount) { fAdded += rCount; }

  tButtonsR Buttons() const;

  // The result the dialog ends with, or eNone to stay open.
  tResultE Next();
  void Back();
  tResultE Cancel() const { return SinglePage() ? eOK : eCancelled; }

private:
  void enter(int rPage);
  void changed();

  int fFirstPage = 0, fLastPage = ePageCount - 1, fPage = 0;
  bool fDeactivate = false, fTrackSelected = false;
  int fUnloaded = 0, fPhotoCount = 0, fAdded = 0;
};

} // namespace ui
