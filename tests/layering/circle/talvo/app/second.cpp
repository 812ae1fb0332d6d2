// The second of two files that include each other.
#include "talvo/app/second.h"

#include "talvo/app/first.h"
