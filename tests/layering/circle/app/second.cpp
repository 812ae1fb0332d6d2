// The second of two files that include each other.
#include "app/second.h"

#include "app/first.h"
