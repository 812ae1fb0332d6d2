// The first of two files that include each other.
#include "app/first.h"

#include "app/second.h"
