/*
 * Joins one formula per instrument into a single expression and has the ffmpeg program render it
 * as stereo sound.
 */
#include "GeneratedSong.h"

#include "ChildProgram.h"

namespace testfiles {

bool WriteSong(const QString &rPath, double rSeconds, int rSeed) {
  // One beat every 0.5 s; each instrument a term of the expression.
  const QString kick = "0.5*sin(2*PI*55*t*(1+2*exp(-30*mod(t,0.5))))*exp(-12*mod(t,0.5))";
  // The shifted phase restarts at 0.5 s, 1.5 s and so on, which are the second and fourth beats.
  const QString snare = "0.4*(random(0)*2-1)*exp(-25*mod(t+0.5,1))";
  const QString hihat = "0.12*(random(1)*2-1)*exp(-80*mod(t+0.25,0.5))";
  // The floor steps through 0 to 3, one step every 2 s, each raising the pitch by 5 semitones from
  // 55 Hz.
  const QString bass = "0.2*sin(2*PI*55*pow(2,floor(mod(t/2,4))*5/12)*t)";
  const QString melody =
      QString("0.12*sin(2*PI*%1*pow(2,floor(mod(t*4,8))/12)*t)*(0.6+0.4*sin(PI*0.5*t))")
          .arg(440 + 7 * rSeed);
  // The quotes keep the commas inside the formulas from being read as filter separators.
  const QString source = QString("aevalsrc='%1':s=44100:d=%2")
                             .arg(QStringList{kick, snare, hihat, bass, melody}.join('+'))
                             .arg(rSeconds);
  QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2"};
  if (rPath.endsWith(".mp3"))
    args << "-c:a"
         << "libmp3lame"
         << "-b:a"
         << "128k";
  args << rPath;
  return testapp::RunProgram("ffmpeg", args) == 0;
}

} // namespace testfiles
