// The karaoke captions of a content: the project's lyrics file read into
// lines, drawn over every frame.

#include "media/KMLParser.h"
#include "render/captions/KaraokeCaptionProducer.h"
#include "render/content/Content.h"
#include "render/content/ContentParts.h"

#include <QDebug>
#include <stdexcept>

namespace content_parts {

void AddCaptions(tContentC &rContent, const tProjectCopyR &rCopy, const tVideoFormatR &rFormat,
                 tContentOptions rOptions, int rStart) {
  if (!(rCopy.fCaptions.fLyrics || (rOptions & eLyrics)) || rCopy.fLyricsFile.isEmpty())
    return;
  tKMLParserC parser;
  // A load that throws ends only this step: the content keeps null captions and BuildContent goes
  // on to the sound.
  try {
    parser.Load(rCopy.fLyricsFile);
  } catch (const std::exception &e) {
    qWarning().noquote() << "karaoke captions left out:" << e.what();
    return;
  }
  tKaraokeLinesC lines = tKaraokeLinesC::FromPrompts(parser);
  if (lines.IsEmpty())
    return;
  tKaraokeStyleR style;
  style.fTop = rCopy.fCaptions.fTop;
  style.fFont = rCopy.fCaptions.fFont;
  // The lines keep the times of the lyrics file while content times begin at 0, so rStart is
  // handed over with them. The frame size is the one set on the content, preview sizes included.
  rContent.SetCaptions(std::make_shared<tKaraokeCaptionProducerC>(
      std::move(lines), std::move(style), rFormat.fWidth, rFormat.fHeight, rStart));
}

} // namespace content_parts
