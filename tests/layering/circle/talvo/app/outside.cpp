// A file the circle does not reach, which the check must leave out of it.
#include "talvo/app/first.h"
