// The lyrics parser on arbitrary bytes: it must end in prompts or a thrown
// message, never in a crash or a hang.

#include "FuzzInput.h"
#include "media/KMLParser.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *rData, size_t rSize) {
  static const tFuzzInputC input(QStringLiteral("lyrics.kml"));
  tKMLParserC parser;
  try {
    parser.Load(input.Write(rData, rSize));
  } catch (const std::runtime_error &) {
    // Malformed input is reported this way; prompts read before it stay.
  }
  parser.FinishTimes();
  return 0;
}
