// The e2e tests probe rendered files with the output tests' probe.
#include "output/support/MediaProbe.cpp"
