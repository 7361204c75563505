#pragma once
// Writes one video file from 32-bit frames and PCM blocks with FFmpeg:
// ASF (WMV1/WMV2 + WMA 2) in one of the two Windows Media profiles, or MP4
// (H.264 + AAC) when the file name ends in ".mp4" or the profile is an H.264
// one.
//
// The file is written under a temporary name beside the target and renamed
// only by Finish(), so a writer destroyed without finishing (an error, an
// exception in the caller) leaves nothing under the target name. Only a
// missing or regular file is replaced; any other target (a folder, a pipe, a
// device) is refused before anything is written.
//
// Errors are thrown as std::runtime_error with the message to show.

#include "VideoProfile.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class tVideoFrameC;

class tVideoWriterC {
public:
  explicit tVideoWriterC(bool rUseLocal);
  explicit tVideoWriterC(tVideoProfileE rProfile);
  ~tVideoWriterC();
  tVideoWriterC(const tVideoWriterC &) = delete;
  tVideoWriterC &operator=(const tVideoWriterC &) = delete;

  void SetFileName(const QString &rFileName);
  QString FileName() const { return fFileName; }
  // Enables frame indexing (ASF writes its simple index whenever the file is
  // seekable; kept for the caller's sake).
  bool fFrameIndexing = true;

  // Announces the sound's own format (8 or 16 bits, 1-6 channels, any rate);
  // the writer converts it to the profile's audio format. rBlockLength is the
  // usual block length in sample frames (a hint for buffering).
  void StartAudio(int rBitsPerSample, int rChannels, int rSampleRate, int rBlockLength);
  // Announces the pictures' size and rate and opens the file: after this the
  // encoders are open and the header is written. Picture k is shown at
  // k / rFrameRate seconds.
  void StartVideo(int rWidth, int rHeight, int rFrameRate);

  // Interleaved PCM in the format given to StartAudio.
  void PushAudio(const void *rData, int rFrames);
  // The next picture (any QImage; 32-bit formats are taken as they are).
  void PushPicture(const QImage &rPicture);
  // The next picture, already converted by a tPictureConverterC made for
  // OutputWidth() x OutputHeight(). The encoder may keep a reference to the
  // frame's buffer; converting into the frame again is safe.
  void PushFrame(tVideoFrameC &rFrame);

  // Flushes the encoders, writes the trailer and renames the temporary file
  // to the target name. The file is complete only after this returns.
  void Finish();

  // The size and rate of the video stream actually written.
  int OutputWidth() const;
  int OutputHeight() const;

private:
  struct tStateR;
  // Throws unless the target is missing or a regular file.
  void CheckTarget() const;
  void OpenFile();
  void OpenVideo();
  void OpenAudio();
  void EncodeAudioFromFifo(bool rFlush);
  void SendFrame(struct AVCodecContext *rCodec, struct AVStream *rStream, struct AVFrame *rFrame);
  void Abort();

  tVideoProfileE fProfile;
  tContainerE fContainer = eAsf;
  QString fFileName, fTempName;
  QString fTarget; // fFileName, or the file it links to

  std::unique_ptr<tStateR> fState;
};
