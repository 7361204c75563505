#pragma once
// Turns rendered 32-bit pictures into what the video encoder takes: planar
// YUV 4:2:0 at the stream's size. Converting is a good share of the work per
// frame, so it runs beside the encoder, one converter per thread.

#include <QImage>
#include <memory>

struct AVFrame;
struct SwsContext;

// One picture in the encoder's format; owns its FFmpeg frame.
class tVideoFrameC {
public:
  tVideoFrameC();
  ~tVideoFrameC();
  tVideoFrameC(const tVideoFrameC &) = delete;
  tVideoFrameC &operator=(const tVideoFrameC &) = delete;

  AVFrame *Get() const { return fFrame.get(); }

private:
  struct tDeleterR {
    void operator()(AVFrame *p) const;
  };
  std::unique_ptr<AVFrame, tDeleterR> fFrame;
};

class tPictureConverterC {
public:
  tPictureConverterC(int rOutWidth, int rOutHeight);
  ~tPictureConverterC();
  tPictureConverterC(const tPictureConverterC &) = delete;
  tPictureConverterC &operator=(const tPictureConverterC &) = delete;

  // Converts rPicture (any QImage; 32-bit formats are taken as they are, a
  // null picture gives black) into rFrame, scaled when its size differs.
  // The frame's buffer is replaced when the encoder still holds it. Errors
  // are thrown as std::runtime_error.
  void Convert(const QImage &rPicture, tVideoFrameC &rFrame);

private:
  struct tDeleterR {
    void operator()(SwsContext *p) const;
  };
  int fOutWidth, fOutHeight;
  std::unique_ptr<SwsContext, tDeleterR> fScaler;
};
