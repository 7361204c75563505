// The project file: written line by line as tab-indented ISO-8859-1 text
// with CR LF line ends, read back into a DOM document.

#include "Project.h"
#include "XmlText.h"
#include "kinds/KindRegistry.h"
#include "paths/NativePaths.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {
// Ends a save or load by throwing, which is how the errors promised in Project.h reach the caller.
// toStdString gives UTF-8, so a file name with characters outside Latin-1 stays whole in the
// message.
[[noreturn]] void Fail(const QString &rMessage) {
  throw std::runtime_error(rMessage.toStdString());
}

QString Flag(bool r) {
  return r ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the lowest 8 bits of a stored flag count; text that is not an
// integer is false.
bool ReadFlag(const QDomElement &rElement) {
  // By the mask 1, 2 and -1 read as true, while 256 reads as false because its low byte is 0.
  int value = 0;
  return XmlParseInt(rElement.text(), value) && (value & 0xFF) != 0;
}

// A stored path, trimmed (unless its blanks are marked as its own) and
// resolved against the project file's folder. An empty text means no file
// and stays empty.
QString ReadPath(const QDomElement &rElement, const QString &rFolder) {
  const QString text = XmlElementText(rElement);
  return text.isEmpty() ? text : NativeMakeAbsolute(rFolder, text);
}

// Gathers the whole file as one string. The kinds' WriteXml append to the same fOut, so their
// elements land between those written here, and the encoding is left to the end. fRelative and
// fFolder must be set before the first Path.
struct tWriterR {
  QString fOut;
  bool fRelative = false;
  QString fFolder;

  void Line(int rDepth, const QString &rLine) { XmlAppendLine(fOut, rDepth, rLine); }
  void Element(int rDepth, const QString &rName, const QString &rValue) {
    XmlAppendElement(fOut, rDepth, rName, rValue);
  }
  void Element(int rDepth, const QString &rName, int rValue) {
    XmlAppendElement(fOut, rDepth, rName, rValue);
  }
  // fFolder is looked at only when fRelative is set, which is why SnapshotBytes can pass an empty
  // folder.
  void Path(int rDepth, const QString &rName, const QString &rPath) {
    Element(rDepth, rName, fRelative ? NativeMakeRelative(fFolder, rPath) : rPath);
  }
};

// The three paths and the music id are reset first, so a missing element leaves them empty or -1;
// the other fields keep the value they had before the load. When an element is repeated, the last
// one counts. fRelativePaths is set here but not cleared, so reading a snapshot, whose paths stand
// as held, does not switch the setting off.
void ReadContent(tProjectC &rProject, const QDomElement &rContent, const QString &rFolder) {
  rProject.fMusicFile.clear();
  rProject.fLyricsFile.clear();
  rProject.fMapFile.clear();
  rProject.fMusicID = -1;
  for (QDomElement e = rContent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    const QString name = e.tagName();
    if (name == QLatin1String("MusicFile")) {
      rProject.fMusicFile = ReadPath(e, rFolder);
      // A file written with relative paths is saved with them again, so that
      // its folder can still move.
      if (rProject.fMusicFile != XmlElementText(e))
        rProject.fRelativePaths = true;
    } else if (name == QLatin1String("MapFile"))
      rProject.fMapFile = ReadPath(e, rFolder);
    else if (name == QLatin1String("LyricsFile"))
      rProject.fLyricsFile = ReadPath(e, rFolder);
    else if (name == QLatin1String("Start"))
      rProject.fStart = XmlElementInt(e, -1);
    else if (name == QLatin1String("Stop"))
      rProject.fStop = XmlElementInt(e, -1);
    else if (name == QLatin1String("MusicID"))
      rProject.fMusicID = XmlElementInt(e, -1);
    else if (name == QLatin1String("Uploadmusicid"))
      rProject.fUploadMusicID = XmlElementInt(e, -1);
    else if (name == QLatin1String("FadeIn"))
      rProject.fFadeIn = ReadFlag(e);
    else if (name == QLatin1String("FadeOut"))
      rProject.fFadeOut = ReadFlag(e);
    else if (name == QLatin1String("UploadprivateFlag"))
      rProject.fUploadPrivate = ReadFlag(e);
    else if (name == QLatin1String("UploadDescription"))
      rProject.fUploadDescription = XmlElementText(e);
    else if (name == QLatin1String("UploadCategory"))
      rProject.fUploadCategory = XmlElementText(e);
    else if (name == QLatin1String("Uploadtags"))
      rProject.fUploadTags = XmlElementText(e);
    else if (name == QLatin1String("Uploadtitle"))
      rProject.fUploadTitle = XmlElementText(e);
    else if (name == QLatin1String("Uploadvidid"))
      rProject.fUploadVidID = XmlElementText(e);
  }
}

// A kind element: unknown or missing types are ignored; a later element of
// the same family replaces an earlier one.
void ReadKind(tEventC &rEvent, const QDomElement &rElement) {
  const QString name = rElement.tagName();
  if (!rElement.hasAttribute(QStringLiteral("type")))
    return;
  const QString type = rElement.attribute(QStringLiteral("type"));
  if (name == QLatin1String("Effect")) {
    const tEffectClassR *kind = FindEffectClass(type);
    if (!kind || !kind->fCreate)
      return;
    std::unique_ptr<tEffectC> effect = kind->fCreate(0, 0);
    if (!effect)
      return;
    // The effect is filled in before the event gets it: should ReadXml throw, the unique_ptr frees
    // it and the event still has the kind it had. Transition and overlay follow the same order.
    effect->ReadXml(rElement);
    rEvent.SetEffect(std::move(effect));
  } else if (name == QLatin1String("Transition")) {
    const tTransitionClassR *kind = FindTransitionClass(type);
    if (!kind || !kind->fCreate)
      return;
    std::unique_ptr<tTransitionC> transition = kind->fCreate();
    if (!transition)
      return;
    transition->ReadXml(rElement);
    rEvent.SetTransition(std::move(transition));
  } else if (name == QLatin1String("Overlay")) {
    const tOverlayClassR *kind = FindOverlayClass(type);
    if (!kind || !kind->fCreate)
      return;
    std::unique_ptr<tOverlayC> overlay = kind->fCreate();
    if (!overlay)
      return;
    overlay->ReadXml(rElement);
    rEvent.SetOverlay(std::move(overlay));
  }
}

// The lyrics attribute follows the rule of ReadFlag. A position other than "top", or none, means
// bottom. fStored is set even when the attributes are missing, so a file that had the element is
// saved with it again.
void ReadCaptions(tProjectC::tCaptionsR &rCaptions, const QDomElement &rElement) {
  int lyrics = 0;
  rCaptions.fLyrics =
      XmlParseInt(rElement.attribute(QStringLiteral("lyrics")), lyrics) && (lyrics & 0xFF) != 0;
  rCaptions.fTop = rElement.attribute(QStringLiteral("position")) == QLatin1String("top");
  rCaptions.fFont = rElement.attribute(QStringLiteral("font")).trimmed();
  rCaptions.fStored = true;
}

// The events stay owned by the local vector until InsertEvents takes them, so an exception on the
// way frees those already read. Of two events with the same time, the one earlier in the file
// stays and the later one is freed.
void ReadEvents(tProjectC &rProject, const QDomElement &rEvents, const QString &rFolder) {
  std::vector<std::unique_ptr<tEventC>> events;
  for (QDomElement e = rEvents.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() != QLatin1String("Event") && e.tagName() != QLatin1String("Photo"))
      continue;
    auto event = std::make_unique<tEventC>();
    // tDistributionMgrC::ApplyDefaults gives its preset effect and default transition only to
    // events with fNew set; clearing it keeps what the file says from being replaced by them.
    event->fNew = false;
    // Photo is the fallback: a missing or unknown type attribute leaves the event a photo,
    // whichever of the two tag names it has.
    event->fKind = tEventKindE::ePhoto;
    if (e.attribute(QStringLiteral("type")) == QLatin1String("video"))
      event->fKind = tEventKindE::eVideo;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
      const QString name = c.tagName();
      if (name == QLatin1String("Time"))
        event->fTime = XmlElementInt(c, -1);
      else if (name == QLatin1String("Rotate"))
        event->fRotate = XmlElementInt(c, -1);
      else if (name == QLatin1String("File"))
        event->fFileName = ReadPath(c, rFolder);
      else
        ReadKind(*event, c);
    }
    events.push_back(std::move(event));
  }
  // In one go: a file of many events in any order loads in near-linear time.
  rProject.InsertEvents(std::move(events));
}
} // namespace

// Relative paths are taken from the folder of rPath, not of fFileName, so saving into another
// folder writes paths that fit the new place.
QByteArray tProjectC::SaveToBytes(const QString &rPath) const {
  return writeBytes(fRelativePaths, NativeFolderOf(rPath));
}

QByteArray tProjectC::SnapshotBytes() const {
  return writeBytes(false, QString());
}

// Shared by saving and snapshots. The reader finds fields by tag name, so a field added here needs
// a branch in ReadContent with exactly the same spelling and case, or it is lost on the next load.
QByteArray tProjectC::writeBytes(bool rRelative, const QString &rFolder) const {
  tWriterR w;
  w.fRelative = rRelative;
  w.fFolder = rFolder;
  w.Line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
  w.Line(0, QStringLiteral("<CorvestaProject>"));
  w.Line(1, QStringLiteral("<Content>"));
  w.Element(2, QStringLiteral("MusicID"), fMusicID);
  w.Path(2, QStringLiteral("MusicFile"), fMusicFile);
  w.Path(2, QStringLiteral("MapFile"), fMapFile);
  w.Path(2, QStringLiteral("LyricsFile"), fLyricsFile);
  w.Element(2, QStringLiteral("Start"), fStart);
  w.Element(2, QStringLiteral("Stop"), fStop);
  w.Element(2, QStringLiteral("FadeIn"), Flag(fFadeIn));
  w.Element(2, QStringLiteral("FadeOut"), Flag(fFadeOut));
  w.Element(2, QStringLiteral("UploadDescription"), fUploadDescription);
  w.Element(2, QStringLiteral("UploadCategory"), fUploadCategory);
  w.Element(2, QStringLiteral("Uploadmusicid"), fUploadMusicID);
  w.Element(2, QStringLiteral("UploadprivateFlag"), Flag(fUploadPrivate));
  w.Element(2, QStringLiteral("Uploadtags"), fUploadTags);
  w.Element(2, QStringLiteral("Uploadtitle"), fUploadTitle);
  w.Element(2, QStringLiteral("Uploadvidid"), fUploadVidID);
  w.Line(1, QStringLiteral("</Content>"));
  w.Line(1, QStringLiteral("<Events>"));
  {
    // Holds off other threads that take fLock while the list is walked. The mutex is recursive, so
    // a thread already holding it through Lock() can still save.
    std::lock_guard guard(fLock);
    for (int i = 0; i < fEvents.Count(); ++i) {
      const tEventC *event = fEvents.Values(i);
      w.Line(2, event->fKind == tEventKindE::eVideo ? QStringLiteral("<Event type=\"video\">")
                                                    : QStringLiteral("<Event type=\"photo\">"));
      // The time written is the list's key, by which the project looks events up, not the event's
      // own fTime.
      w.Element(3, QStringLiteral("Time"), fEvents.Keys(i));
      w.Element(3, QStringLiteral("Rotate"), event->fRotate);
      w.Path(3, QStringLiteral("File"), event->fFileName);
      // Kinds are written as siblings of Time and File; ReadEvents passes tags it does not know
      // itself to ReadKind, which picks them up there.
      if (event->Effect())
        event->Effect()->WriteXml(w.fOut, 3);
      if (event->Transition())
        event->Transition()->WriteXml(w.fOut, 3);
      if (event->Overlay())
        event->Overlay()->WriteXml(w.fOut, 3);
      w.Line(2, QStringLiteral("</Event>"));
    }
  }
  w.Line(1, QStringLiteral("</Events>"));
  // The font is escaped by hand because this line does not go through XmlAppendElement. The three
  // values go into one arg call, which replaces them in a single pass, so a "%1" inside a font
  // name is left alone.
  if (fCaptions.fStored)
    w.Line(1, QStringLiteral("<Captions lyrics=\"%1\" position=\"%2\" font=\"%3\"/>")
                  .arg(Flag(fCaptions.fLyrics),
                       fCaptions.fTop ? QStringLiteral("top") : QStringLiteral("bottom"),
                       XmlEscape(fCaptions.fFont)));
  w.Line(0, QStringLiteral("</CorvestaProject>"));
  // Encoding the finished text at once also covers what the kinds appended, so the bytes match the
  // declared encoding: U+0141 in a file name, for example, becomes "&#321;".
  return XmlEncodeLatin1(w.fOut);
}

void tProjectC::SaveToFile(const QString &rPath) const {
  // Written beside the target and renamed over it only once complete, so a
  // failed save leaves the previous file as it was.
  const QByteArray bytes = SaveToBytes(rPath);
  QSaveFile file(rPath);
  // Unbuffered, so that a short write (a full disk, a file size limit) is
  // seen here: the buffered path can lose it and commit a cut-off file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    Fail(QStringLiteral("Cannot create file \"%1\". %2").arg(rPath, file.errorString()));
  // Callers pass the error text in before cancelWriting runs, so the message tells of the write
  // that failed. Cancelling keeps the temporary file from replacing the target.
  const auto writeFailed = [&](const QString &rError) {
    file.cancelWriting();
    Fail(QStringLiteral("Cannot write file \"%1\". %2").arg(rPath, rError));
  };
  // A write may take only part of the data: if 6 of 10 bytes are taken, the next call starts at
  // offset 6 with the remaining 4. A result of 0 counts as a failure too, since the loop would
  // otherwise never end.
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0)
      writeFailed(file.errorString());
    done += n;
  }
  if (file.size() != bytes.size())
    writeFailed(QStringLiteral("The file was not written completely."));
  // The target changes only here, so a failure in any step before it leaves the old file in place.
  if (!file.commit())
    Fail(QStringLiteral("Cannot write file \"%1\". %2").arg(rPath, file.errorString()));
}

// fFileName is set before the file is opened, so it holds rPath after a failed load as well.
void tProjectC::LoadFromFile(const QString &rPath) {
  fFileName = rPath;
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    Fail(QStringLiteral("Cannot open file \"%1\". %2").arg(rPath, file.errorString()));
  const QByteArray bytes = file.readAll();
  file.close();
  LoadFromBytes(bytes, NativeFolderOf(rPath));
}

// Parsing and the root check come before the first change to the project, so text that is not a
// project file leaves its fields and events alone. The event list is not emptied here: events
// already in it stay and keep their times against those read, so a caller that wants the file's
// events alone must clear the project first.
void tProjectC::LoadFromBytes(const QByteArray &rBytes, const QString &rFolder) {
  QDomDocument document;
  if (const QString error = XmlParseDocument(rBytes, document); !error.isEmpty())
    Fail(error);

  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("CorvestaProject"))
    Fail(QStringLiteral("expected \"CorvestaProject\" node, not found"));

  // The captions are the file's, or none: a snapshot read back over the
  // project (an undo) must not keep the ones it replaces.
  fCaptions = {};
  // The sections may come in any order, and unknown ones are skipped. Each reader gets the same
  // folder for its paths, so none depends on another having run.
  for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() == QLatin1String("Content"))
      ReadContent(*this, e, rFolder);
    else if (e.tagName() == QLatin1String("Events"))
      ReadEvents(*this, e, rFolder);
    else if (e.tagName() == QLatin1String("Captions"))
      ReadCaptions(fCaptions, e);
  }
}
