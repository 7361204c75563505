/*
 * Turns milliseconds into minutes and seconds, dropping the rest: 83999 gives "1:23".
 */
#include "ui/preview/TimeText.h"

QString TimeText(int rMs) {
  return QString::asprintf("%d:%.2d", rMs / 60000, rMs % 60000 / 1000);
}
