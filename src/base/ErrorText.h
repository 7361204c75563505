#pragma once
// The one place where a system error number becomes words for a person:
// every message about a file says what happened in these words, never as a
// number. FFmpeg's codes are errno values negated, or tags of its own; both
// are read here, so that this header needs no FFmpeg.

#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstring>

// What was being done when the error came: the same number reads
// differently for a file read and for a file made.
enum class tFileActionE { eRead, eWrite };

// Plain words for errno value rErrno, without a full stop: "the folder is
// read-only", "the disk is full"; the system's own text for the rest.
inline QString ErrorText(int rErrno, tFileActionE rAction) {
  const bool write = rAction == tFileActionE::eWrite;
  switch (rErrno) {
  case 0:
    return QStringLiteral("an unexpected error occurred");
  case EROFS:
    return QStringLiteral("the folder is read-only");
  case EACCES:
    // Writing: the folder does not let this user make files in it.
    return write ? QStringLiteral("the folder is read-only")
                 : QStringLiteral("you are not allowed to read it");
  case EPERM:
    return write ? QStringLiteral("you are not allowed to write there")
                 : QStringLiteral("you are not allowed to read it");
  case ENOENT:
    return write ? QStringLiteral("the folder does not exist")
                 : QStringLiteral("the file does not exist");
  case ENOTDIR:
    return QStringLiteral("a part of its path is a file, not a folder");
  case EISDIR:
    return QStringLiteral("it is a folder, not a file");
  case ENOSPC:
#ifdef EDQUOT
  case EDQUOT:
#endif
    return QStringLiteral("the disk is full");
  case ENAMETOOLONG:
    return QStringLiteral("the name is too long");
  case EMFILE:
  case ENFILE:
    return QStringLiteral("too many files are open");
  case ENOMEM:
    return QStringLiteral("there is not enough memory");
  case EIO:
    return write ? QStringLiteral("the disk could not be written")
                 : QStringLiteral("the disk could not be read");
  case EINVAL:
    return QStringLiteral("a setting was not accepted");
  case EEXIST:
    return QStringLiteral("something of that name is in the way");
  case EBUSY:
#ifdef ETXTBSY
  case ETXTBSY:
#endif
    return QStringLiteral("the file is in use");
  default:
    break;
  }
  // The C library's words; an unknown number is given as a number there.
  const QString text = QString::fromLocal8Bit(std::strerror(rErrno));
  if (text.isEmpty() || text.startsWith(QLatin1String("Unknown error")))
    return QStringLiteral("the system reported an unexpected error");
  return text.left(1).toLower() + text.mid(1);
}

namespace errortext_detail {
// FFmpeg's FFERRTAG.
constexpr int Tag(char a, char b, char c, char d) {
  return -int(unsigned(uint8_t(a)) | unsigned(uint8_t(b)) << 8 | unsigned(uint8_t(c)) << 16 |
              unsigned(uint8_t(d)) << 24);
}
} // namespace errortext_detail

// Plain words for an FFmpeg return code (negative).
inline QString MediaErrorText(int rCode, tFileActionE rAction) {
  using errortext_detail::Tag;
  switch (rCode) {
  case Tag('I', 'N', 'D', 'A'): // AVERROR_INVALIDDATA
    return rAction == tFileActionE::eRead ? QStringLiteral("the file is damaged")
                                          : QStringLiteral("the data could not be written");
  case Tag('E', 'O', 'F', ' '): // AVERROR_EOF
    return QStringLiteral("the file ends too soon");
  case Tag(char(0xF8), 'D', 'E', 'C'): // AVERROR_DECODER_NOT_FOUND
  case Tag(char(0xF8), 'D', 'E', 'M'): // AVERROR_DEMUXER_NOT_FOUND
    return QStringLiteral("this kind of file cannot be read here");
  case Tag(char(0xF8), 'E', 'N', 'C'): // AVERROR_ENCODER_NOT_FOUND
  case Tag(char(0xF8), 'M', 'U', 'X'): // AVERROR_MUXER_NOT_FOUND
    return QStringLiteral("this kind of video cannot be made here");
  case Tag('E', 'X', 'I', 'T'): // AVERROR_EXIT
    return QStringLiteral("it took too long");
  case Tag('B', 'U', 'G', '!'):
  case Tag('B', 'U', 'G', ' '):
    return QStringLiteral("an internal error occurred");
  default:
    break;
  }
  // Small negative codes are errno values.
  if (rCode < 0 && rCode > -4096)
    return ErrorText(-rCode, rAction);
  return QStringLiteral("an unexpected error occurred");
}
