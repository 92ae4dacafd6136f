#include "platform/resources.h"

// The table of built-in resources comes with the generated skin; until a
// build links one in, there are none and every lookup fails.
bool findResource(ResourceType, int, const unsigned char**, std::size_t*) { return false; }
