#include "tools/toolLists.h"

std::vector<GrabberEntry> grabberList;
std::vector<EncoderEntry> encoderList;
