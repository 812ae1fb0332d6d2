// The first of two files that include each other.
#include "talvo/app/first.h"

#include "talvo/app/second.h"
