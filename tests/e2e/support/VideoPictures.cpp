// The e2e tests look at rendered pictures with the output tests' decoder.
#include "output/support/VideoPictures.cpp"
